#pragma once
// A plain yes-or-no question page: an information icon, the question and OK / Cancel, in a framed box
// over the work area.

#include <QString>

#include "gui/views/common/BaseWidget.h"
#include "gui/views/common/IQuestionView.h"

class QLabel;
class QPushButton;

namespace ZorivanLorix {

class PlainQuestionView : public BaseWidget, public IQuestionView {
    Q_OBJECT
public:
    explicit PlainQuestionView(QWidget* parent = nullptr);

    void setQuestionText(const QString& text) override;
    void setOkButtonText(const QString& caption) override;
    void setCancelButtonText(const QString& caption) override;
    void setOperationArgument(const QString& argument) override;
    QWidget* questionWidget() override { return this; }
    QString questionText() const;

Q_SIGNALS:
    void callBackupOperation_signal(QString argument);
    void cancelButton_clicked();

public Q_SLOTS:
    void on_okPushButton_clicked();
    void on_cancelPushButton_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLabel* m_question;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QString m_argument;
    QString m_okCaption;
    QString m_cancelCaption;
};

} // namespace ZorivanLorix

#pragma once
// The one yes-or-no question page of the program (deleting, restoring or updating a backup, deleting a
// file or component, and the like): a question, OK and Cancel with the caller's captions, and the
// operation's argument, which OK hands on so that one slot can act on it.

#include <QString>
#include <memory>

#include "gui/views/common/BaseWidget.h"
#include "gui/views/common/IQuestionView.h"

namespace Ui {
class DeleteBackupView;
}

namespace ZorivanLorix {

class DeleteBackupView : public BaseWidget, public IQuestionView {
    Q_OBJECT
public:
    explicit DeleteBackupView(QWidget* parent = nullptr);
    ~DeleteBackupView() override;

    // Plain or rich text, as the label finds it: names from outside come escaped.
    void setQuestionText(const QString& text) override;
    QString questionText() const;
    void setOkButtonText(const QString& caption) override;
    void setCancelButtonText(const QString& caption) override;
    // Kept until the next caller replaces it.
    void setOperationArgument(const QString& argument) override;
    DeleteBackupView* questionWidget() override { return this; }

Q_SIGNALS:
    void callBackupOperation_signal(QString argument);
    void cancelButton_clicked();

private Q_SLOTS:
    // Its receivers run while the page is still shown; it hides itself after them.
    void on_cancelPushButton_clicked();
    // The page stays: the receivers close it.
    void on_okPushButton_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::DeleteBackupView> m_ui;
    QString m_operationArgument;
};

} // namespace ZorivanLorix

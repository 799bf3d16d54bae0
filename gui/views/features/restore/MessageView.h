#pragma once
// The message page of the device restore: a title, an optional step counter, a text that may hold
// links, and Cancel, Back and Next with the caller's captions. Every caller fills it for its purpose;
// the page reports its buttons and never hides itself.

#include <QString>
#include <memory>

#include "gui/views/common/BaseWidget.h"

namespace Ui {
class MessageView;
}

namespace ZorivanLorix {

class MessageView : public BaseWidget {
    Q_OBJECT
public:
    explicit MessageView(QWidget* parent = nullptr);
    ~MessageView() override;

    void setTitle(const QString& text);
    // Plain or rich text; its links open in the desktop's browser.
    void setText(const QString& text);
    void setStepText(const QString& text);
    void showStepNumber();
    void setNextButtonText(const QString& text);
    void setBackButtonText(const QString& text);
    void setCancelButtonText(const QString& text);
    void showCancelButton();
    // For the life of the view.
    void hideBackButton();

Q_SIGNALS:
    void backSelected();
    void nextSelected();
    void cancelSelected();

private Q_SLOTS:
    void on_backButton_clicked();
    void on_nextButton_clicked();
    void on_cancelButton_clicked();
    void on_textLabelDRP_linkActivated(const QString& link);

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::MessageView> m_ui;
};

} // namespace ZorivanLorix

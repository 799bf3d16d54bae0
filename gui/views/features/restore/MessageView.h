#pragma once
// The message page of the device-restore wizard: a title, an optional step counter, a text that may
// hold links and up to three buttons whose captions the caller sets. It has no texts of its own and
// never hides itself: the caller learns the buttons from its signals.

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
    // Plain or rich text; links in it open in the desktop's browser.
    void setText(const QString& text);
    void setStepText(const QString& text);
    void showStepNumber();
    void setNextButtonText(const QString& text);
    void setBackButtonText(const QString& text);
    void setCancelButtonText(const QString& text);
    void showCancelButton();
    // For the life of the view: nothing shows Back again.
    void hideBackButton();

Q_SIGNALS:
    void backSelected();
    void nextSelected();
    void cancelSelected();

private Q_SLOTS:
    void on_backButton_clicked();
    void on_nextButton_clicked();
    void on_cancelButton_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::MessageView> m_ui;
};

} // namespace ZorivanLorix

#pragma once
// The shared message page: one message with an information, success or error icon, a return button and,
// when asked for, a retry or a next button. It is shown and hidden like a page, not run: the caller
// learns the user's choice from its signals. A link in the message opens in the desktop's browser.

#include <QString>
#include <memory>

#include "gui/views/common/BaseWidget.h"

class QLabel;
class QPushButton;

namespace Ui {
class GeneralConfirmationView;
}

namespace ZorivanLorix {

class GeneralConfirmationView : public BaseWidget {
    Q_OBJECT
public:
    explicit GeneralConfirmationView(QWidget* parent = nullptr);
    ~GeneralConfirmationView() override;

    void setReturnButtonText(const QString& caption);
    void showRetryButton();
    // Takes the retry button's place.
    void showNextButton(const QString& caption);
    void showErrorMessage(const QString& text);
    // Also captions the return button OK.
    void showSuccessMessage(const QString& text);
    void showInformationMessage(const QString& text);
    // Back to the return button alone, captioned Return, and hidden; message and icon stay.
    void closeView();

Q_SIGNALS:
    // Sent while the page is still shown; it is reset and hidden right after.
    void returnButtonClicked_signal();
    // These two are sent after the page was reset and hidden, so a receiver may show it again.
    void retry();
    void nextSelected();

private Q_SLOTS:
    void on_returnButton_clicked();
    void on_retryButton_clicked();
    void on_confirmationMessageLabel_linkActivated(QString link);
    void on_next_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void showMessage(const QString& text, QLabel* icon);

    std::unique_ptr<Ui::GeneralConfirmationView> m_ui;
    QLabel* m_messageLabel;
    QPushButton* m_returnButton;
};

} // namespace ZorivanLorix

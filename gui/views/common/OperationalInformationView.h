#pragma once
// The result page that closes an operation: a title with an optional text at its right, a success or
// warning icon, the message, an optional box with the server's message, the safe-journey line, an
// optional integrity-check result and removal hint, and OK, Back and Retry. Its owner fills, shows and
// closes it; each close resets only what it names (the icons and the back button stay as they were).

#include <QString>
#include <memory>

#include "gui/views/common/BaseWidget.h"

class QLabel;
class QTextEdit;

namespace Ui {
class OperationalInformationView;
}

namespace ZorivanLorix {

class OperationalInformationView : public BaseWidget {
    Q_OBJECT
public:
    explicit OperationalInformationView(QWidget* parent = nullptr);
    ~OperationalInformationView() override;

    void setText(QString text);
    void setTitle(QString text);
    void setOperationCompleteText(QString text);
    // Shown as plain text, whatever the server sent.
    void setServerMessage(QString text);
    void setIntegrityCheckText(QString text);
    void showRemoveDeviceText();
    void hideSafeJourneyText();
    void setButtonText(QString caption);
    void setRetryButtonText(QString caption);
    void showRetryButton();
    void showBackButton();
    void showWarningIcon();
    void hideSuccessIcon();
    void closeView();

Q_SIGNALS:
    void returnButtonClicked_signal();
    void backSelected();
    // The page stays as it is: the receiver closes it if it wants.
    void retry();

private Q_SLOTS:
    void on_pushButton_clicked();
    void on_retryButton_clicked();
    void on_backButton_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void hideServerMessage();

    std::unique_ptr<Ui::OperationalInformationView> m_ui;
    QLabel* m_textLabel;
    QLabel* m_listTop;
    QTextEdit* m_serverMessageLabel;
    QLabel* m_listBottom;
    QLabel* m_operationCompleteLabel;
    QLabel* m_safeJourneyLabel;
};

} // namespace ZorivanLorix

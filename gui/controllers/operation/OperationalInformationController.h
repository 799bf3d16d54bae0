#pragma once
// The page that reports the end of a long operation (an installation, a device restore, a contacts
// import): one operation per thing its owners change on it, and its three buttons passed on. A Retry
// resets and hides the page before the owner hears it, so an owner that shows it again finds it clear.

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace ZorivanLorix {

class OperationalInformationView;

class OperationalInformationController : public QObject {
    Q_OBJECT
public:
    // The page is made in `parent` (which deletes it) and starts hidden.
    explicit OperationalInformationController(QWidget* parent);
    ~OperationalInformationController() override;

    void ShowView();
    void setTitle(const QString& text);
    void setText(const QString& text);
    // Plain text in the read-only box, shown with its frame and the closing lines.
    void setServerMessage(const QString& text);
    void setButtonText(const QString& caption);
    void setRetryButtonText(const QString& caption);
    void showRetryButton();
    void showBackButton();
    void hideSuccessIcon();
    void showWarningIcon();
    void hideSafeJourneyText();
    void setOperationCompleteText(const QString& text);
    void showRemoveDeviceText();
    void setIntegrityCheckText(const QString& text);

    OperationalInformationView* view() const;

Q_SIGNALS:
    void returnButton_clicked();
    void retry();
    void backSelected();

public Q_SLOTS:
    void returnButtonClicked_slot();
    // Resets the page (no server message, Return captioned OK, no retry button or hints) and hides it.
    void HideView();

private:
    // The parent may be gone first at the end.
    QPointer<OperationalInformationView> m_view;
};

} // namespace ZorivanLorix

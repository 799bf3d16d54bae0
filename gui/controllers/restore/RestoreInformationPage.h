#pragma once
// The result page of the device restore (its instructions, its finish and its failure pages): an
// operational information page in the work area, driven with the operations and signals that the
// program's operational information controller has, so the restore step can use that controller in its
// place without other changes.

#include <QObject>
#include <QString>

class QWidget;

namespace ZorivanLorix {

class OperationalInformationView;

class RestoreInformationPage : public QObject {
    Q_OBJECT
public:
    // Makes its page in `parentWidget`, reset and hidden.
    explicit RestoreInformationPage(QWidget* parentWidget);
    ~RestoreInformationPage() override;

    void setTitle(const QString& text);
    void setText(const QString& text);
    void setOperationCompleteText(const QString& text);
    void setServerMessage(const QString& text);
    void setButtonText(const QString& caption);
    void setRetryButtonText(const QString& caption);
    void setIntegrityCheckText(const QString& text);
    void showBackButton();
    void showRetryButton();
    void showRemoveDeviceText();
    void showWarningIcon();
    void hideSuccessIcon();
    void hideSafeJourneyText();

    OperationalInformationView* view() const { return m_view; }

public Q_SLOTS:
    // Raises and shows the page.
    void ShowView();
    // Resets and hides it.
    void HideView();

Q_SIGNALS:
    void returnButton_clicked();
    void retry();
    void backSelected();

private:
    OperationalInformationView* m_view;
};

} // namespace ZorivanLorix

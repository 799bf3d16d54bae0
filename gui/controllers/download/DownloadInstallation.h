#pragma once
// The installation of a chosen content item: its package addresses and the selected-download page, the
// map version check and the upgrade of the registration, the integrity question, the installation
// through the back end, its report to the server, the result page and the retries (with new addresses
// when the old ones expired, and only on the device the installation started on). The content list
// that names the items is the list controller's; the rules of these steps are in DownloadStepRules.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <memory>

#include "gui/controllers/ControllerPeers.h"
#include "gui/controllers/download/InstallationResultPage.h"
#include "gui/core/DeviceRecords.h"
#include "gui/core/IQueryManager.h"
#include "gui/core/ServerRecords.h"

class QWidget;

namespace ZorivanLorix {

class DeleteBackupView;
class GeneralConfirmationView;
class IntegrityCheckPopUp;
class IWorkArea;
class OperationalInformationView;
class SelectDownloadView;

class DownloadInstallation : public QObject {
    Q_OBJECT
public:
    // The result page, the map-version question and the reconnect message are made in the work area;
    // the list outlives the installation.
    DownloadInstallation(IWorkArea& work, QWidget* workArea, const ContentListResult& contentList,
                         IntegrityCheckPopUp* integrityCheckPopUp);
    ~DownloadInstallation() override;

    // Takes the download controller's peers, filled, and connects the selected-download page's Next and
    // the own pages.
    void init(const ControllerPeers& peers, SelectDownloadView* selectDownloadView);

    // The packages of the last address answer, as the installation takes them.
    const QVector<DownloadPackage_T>& packages() const { return m_packages; }
    bool integrityCheck() const { return m_integrityCheck; }
    OperationalInformationView* resultPage() const;
    GeneralConfirmationView* confirmationView() const;
    DeleteBackupView* questionView() const;

Q_SIGNALS:
    void showWelcomeWidget_signal();
    // The result page of a device upgrade was left: the device is to be removed safely.
    void removeDevice_signal();
    void hideInfoView();
    void checkMapVersionRetrySignal();

public Q_SLOTS:
    // The addresses of the item's packages; the selected-download page follows.
    void RequestContentUrl_slot(QString itemId, QVector<QString> packageIds);
    void RequestContentUrlFinish_slot();
    void selectDownloadViewNext_slot();
    void checkMapVersionFinish_slot();
    void UpgradeProductSlot();
    void UpgradeProductFinishSlot();
    void CallInstallPackageFromRetrySlot();
    void ClientNotificationSlot(int exitCode);
    void downloadFinish_slot();
    void HideViews();

private:
    template <class Result>
    bool callQueryGetter(void (IQueryManager::*getter)(Result&), Result& result, int& choice);
    const ContentItem* findItem(const QString& id) const;
    void fillSelectedDownloadPage(const ContentItem& item);
    void startInstallation(bool upgrade);
    QString buildPendingActionDocument() const;
    // False after a failure; choice is the error dialog's answer when one was shown.
    bool installResultOk(int& choice);
    void showResult(InstallationResultPage::Outcome outcome);
    // Reads the current device again after an installation, as long as the user asks to retry.
    void updateCurrentDevice();
    // A device error clears the registration with the device; when the device the installation started
    // on is back, its registration is chosen again so the retry and its report name it.
    void restoreInstallationRegistration();

    const ContentListResult& m_contentList;
    ControllerPeers m_peers;
    // The window owns the page; it may go first at the end.
    QPointer<SelectDownloadView> m_selectDownloadView;
    std::unique_ptr<InstallationResultPage> m_resultPage;
    QPointer<DeleteBackupView> m_questionView;
    QPointer<GeneralConfirmationView> m_confirmationView;
    IntegrityCheckPopUp* m_integrityCheckPopUp;
    QString m_contentItemId;
    QVector<QString> m_urlPackageIds;
    // The ids the last address query asked for; the client event names them.
    QVector<QString> m_downloadPackageIds;
    QVector<DownloadPackage_T> m_packages;
    QString m_packageName;
    bool m_deviceUpgrade = false;
    bool m_integrityCheck = false;
    bool m_smallDownload = false;
    bool m_renewUrlsBeforeRetry = false;
    // The device the last installation started on; a retry waits for it.
    GETINFORESPONSEFORDRIVE_T m_installationDevice;
    // The registration the installation started with, and the device's registrations then.
    RegistrationRecord m_installationRegistration;
    QList<RegistrationRecord> m_installationRegistrations;
    // The device is being read again after a failed installation; a retry waits for its end, since
    // the back end runs one command at a time.
    bool m_deviceUpdateRunning = false;
    bool m_retryAfterDeviceUpdate = false;
};

} // namespace ZorivanLorix

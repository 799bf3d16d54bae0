#pragma once
// The download of maps, services and device software: the content the account server offers for the
// selected registration, shown as the purchased and the free list, the pick of an item (and of its
// optional packages on the product group page), and the item a start file names; then the space check
// while packages are picked, the package addresses, the map version check and the upgrade of the
// registration, the installation through the back end, its report to the server, the result page and
// the retries. The rules of these steps are in DownloadStepRules.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

#include "gui/controllers/download/DownloadStepRules.h"
#include "gui/controllers/download/InstallationResultPage.h"
#include "gui/core/IQueryManager.h"
#include "gui/core/ServerRecords.h"

class QListWidget;
class QListWidgetItem;
class QWidget;

namespace ZorivanLorix {

class DeleteBackupView;
class DownloadComponentView;
class DownloadContentView;
class GeneralConfirmationView;
class ICommandManager;
class IntegrityCheckPopUp;
class IDeviceManager;
class ISettingsManager;
class IStatusProgress;
class OperationalInformationView;
class ProductGroupSelectionView;
class SelectDownloadView;
class StartFileReader;

class DownloadContentController : public QObject {
    Q_OBJECT
public:
    // The lists and the selected-download page are found in the work area by their object names;
    // the integrity question is kept for the installation.
    DownloadContentController(QWidget* workArea, ProductGroupSelectionView* groupView,
                              IntegrityCheckPopUp* integrityCheckPopUp);
    ~DownloadContentController() override;

    // The back end, the settings and the progress monitor the controller works with; init fetches the
    // program's own for those left null.
    struct Peers {
        ICommandManager* commands = nullptr;
        ISettingsManager* settings = nullptr;
        IStatusProgress* progress = nullptr;
    };
    // Fetches the managers and connects the pages. The start file is the program's one unless another
    // is given.
    void init(StartFileReader* startFile = nullptr);
    void init(StartFileReader* startFile, const Peers& peers);

    // The start for a start file: its item is chosen from the answer without the lists.
    void requestContentList();

    // Runs a result getter of the query manager. On a server or connection failure the error dialog
    // is shown, its choice goes to `choice` (Cancel also leads to the welcome page) and false comes back.
    template <class Result>
    bool callQueryGetter(void (IQueryManager::*getter)(Result&), Result& result, int& choice) {
        return runQueryGetter([this, getter, &result]() { (m_queryManager->*getter)(result); }, choice);
    }

    const ContentListResult& contentList() const { return m_contentList; }
    QString contentItemId() const { return m_contentItemId; }
    bool startedFromStartFile() const { return m_startedFromStartFile; }
    // The item of contentItemId in the kept list, or null.
    const ContentItem* currentItem() const;
    // The packages of the last address answer, as the installation takes them.
    const QVector<DownloadPackage_T>& packages() const { return m_packages; }
    bool integrityCheck() const { return m_integrityCheck; }
    OperationalInformationView* resultPage() const;
    GeneralConfirmationView* confirmationView() const;
    DeleteBackupView* questionView() const;

Q_SIGNALS:
    void showWelcomeWidget_signal();
    void hideInfoView();
    void checkMapVersionRetrySignal();

public Q_SLOTS:
    void RunDownloadProcess();
    void GetContentListFinish_slot();
    void CallCheckSize_slot(QString itemId, QVector<QString> packageNames);
    void CheckSizeFinish_slot();
    void RequestContentUrl_slot(QString itemId, QVector<QString> packageIds);
    void RequestContentUrlFinish_slot();
    void selectDownloadViewBack_slot();
    void selectDownloadViewNext_slot();
    void downloadFinish_slot();
    void deviceDisconnected_slot(ZorivanLorix::DownloadComponentView* row);
    void checkMapVersionFinish_slot();
    void UpgradeProductFinishSlot();
    void UpgradeProductSlot();
    void CallInstallPackageFromRetrySlot();
    void HideViews();
    void ClientNotificationSlot(int exitCode);
    void ProductGroupHidden();

private:
    bool runQueryGetter(const std::function<void()>& get, int& choice);
    void startContentListQuery();
    void buildDownloadLists();
    // The list item of an item; its row widget is made once the item comes into view (long lists
    // would otherwise take seconds to fill).
    void addListItem(QListWidget* list, int itemIndex, bool purchased);
    void makeVisibleRows(QListWidget* list);
    void makeRow(QListWidgetItem* listItem);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void handleStartFileItem();
    const ContentItem* findItem(const QString& id) const;
    // The space check's answer from the segment; raises the back end's failure.
    void readCheckSizeAnswer();
    bool checkSizeAnswerOk(int& choice);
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

    QWidget* m_parentWidget;
    IQueryManager* m_queryManager = nullptr;
    IDeviceManager* m_deviceManager = nullptr;
    IStatusProgress* m_statusProgress = nullptr;
    ICommandManager* m_commandManager = nullptr;
    ISettingsManager* m_settingsManager = nullptr;
    // The window owns the pages; it may go first at the end.
    QPointer<DownloadContentView> m_downloadContentView;
    QPointer<ProductGroupSelectionView> m_productGroupSelectionView;
    QPointer<SelectDownloadView> m_selectDownloadView;
    // The result page, the map-version question and the reconnect message: the controller's own, made
    // in the work area.
    std::unique_ptr<InstallationResultPage> m_resultPage;
    QPointer<DeleteBackupView> m_questionView;
    QPointer<GeneralConfirmationView> m_confirmationView;
    ContentListResult m_contentList;
    CheckSizeAnswer m_checkSizeAnswer;
    QVector<DownloadPackage_T> m_packages;
    QString m_packageName;
    bool m_deviceUpgrade = false;
    // The device the last installation started on; a retry waits for it.
    GETINFORESPONSEFORDRIVE_T m_installationDevice;
    // The registration the installation started with, and the device's registrations then.
    RegistrationRecord m_installationRegistration;
    QList<RegistrationRecord> m_installationRegistrations;
    // The device is being read again after a failed installation; a retry waits for its end, since
    // the back end runs one command at a time.
    bool m_deviceUpdateRunning = false;
    bool m_retryAfterDeviceUpdate = false;
    QString m_contentItemId;
    QString m_checkSizeItemId;
    QVector<QString> m_checkSizePackageNames;
    QVector<QString> m_urlPackageIds;
    // The ids the last address query asked for; the client event names them.
    QVector<QString> m_downloadPackageIds;
    bool m_renewUrlsBeforeRetry = false;
    bool m_startedFromStartFile = false;
    bool m_integrityCheck = false;
    QString m_clientTypeFilter;
    QString m_contentItemVersion;
    // The size patterns of the rows, translated once per fill.
    QString m_megabytePattern;
    QString m_kilobytePattern;
    IntegrityCheckPopUp* m_integrityCheckPopUp;
    bool m_smallDownload = false;
    StartFileReader* m_startFile = nullptr;
};

} // namespace ZorivanLorix

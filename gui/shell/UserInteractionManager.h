#pragma once
// The user-interaction manager: builds the main window and its parts, starts the managers, makes the
// segment, wires menus and pages, shows the first page and owns all of it until the program ends.
// The page, flow and button-state work lives in helpers of this folder; this class is their facade.

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <boost/shared_ptr.hpp>
#include <memory>

#include "gui/core/IUserInteractionManager.h"
#include "gui/core/ServerQueryType.h"
#include "gui/core/ServerRecords.h"
#include "gui/shell/ShellViews.h"
#include "gui/shell/WorkflowController.h"

class QTranslator;

namespace ZorivanLorix {

class BannerService;
class ICommandManager;
class IGuiLogger;
class IQueryManager;
class ISettingsManager;
class IStatusProgress;
class LorixMainWindow;
class LorixSplash;
class SharedMemoryChannelOwner;
struct BackendStatusRecord;

class UserInteractionManager : public QObject, public IUserInteractionManager, public IWorkflowHost {
    Q_OBJECT
public:
    // The first call keeps the work-folder name (also the segment's name), the translators, the splash
    // and the start file's path, decoded as the system encodes file names; later calls get the same
    // manager whatever they pass.
    static UserInteractionManager* instance(QMap<QString, QTranslator*>* translators = nullptr,
                                            LorixSplash* splash = nullptr,
                                            const QString& workFolderName = QString(),
                                            const char* startFile = nullptr);
    // Ends the manager made by instance (the segment is removed, the work folder stays).
    static void destroy();

    ~UserInteractionManager() override;

    bool init() override;
    QString getWorkFolderName() const override;
    void setExitRequested() override;
    void setBackupDisabled(bool disabled) override;
    void setLogoutDisabled(bool disabled) override;
    void setGroupSelectionStopFlag(int flag) override;
    int getGroupSelectionStopFlag();
    void getGroupSelectionStopFlag(int& out);
    void resetDeviceInformation() override;
    void showSavedBanner() override;
    void setBannerRequested(bool requested) override;
    void deselectMenuEntry() override;
    QString startFilePath() const;
    QWidget* workArea() const override;
    // Disables not yet ended by an enable (the busy state of long operations).
    int disabledButtonsCount() const { return m_disableCount; }

    // The work-area reset: open dialogs are aborted and what exists of the pages is hidden.
    void hideAllPages();
    // The texts come translated.
    void setHeaderTitle(const QString& title);
    void setInfoText(const QString& text) override;
    void showSuccessMessage(const QString& text);
    // Ends every outstanding disable at once (the exit flow).
    void forceEnableAllButtons();
    void enableRegisterNewDeviceAction() override;
    void disableRegisterNewDeviceAction() override;
    void enableFileManagerAction() override;
    void disableFileManagerAction() override;
    void enableRemoveDeviceAction() override;
    void applyStyleSheet();

    // The start road: the saved sign-in, the device as the start finds it, the panel.
    void initialLogin() override;
    void runMainStartWorkflow() override;
    void checkPendingActionFile();
    int runLoginDialog() override;
    // The back end's last status into status; false after its failure was shown (the choice in result).
    bool checkBackendStatus(BackendStatusRecord& status, int& result);

    // The program's own update, the server site and the device software (the start road and the menus).
    // 0: no update offered, go on; 1: the offer is shown or the start went on elsewhere; 5: the user quit.
    int checkProgramVersionSync() override;
    void resolveSiteSync() override;
    void checkDeviceSoftwareVersion() override;

    // The pages the workflow controller opens once its gate lets the user through.
    void openManual() override;
    void showShopPage() override;
    void showBackupPage() override;
    void showDownloadPage() override;
    void showKmlPage() override;
    void showCsvPage() override;
    void showContactsImportPage() override;
    void showMySystemPage() override;
    void showUpdateRegistrationPage() override;
    void showRegisterNewDevicePage() override;
    void importWebFile() override;
    void importStartFile() override;

    // Makes the menu roads reach controller instead of the workflow controller (tests).
    void attachWorkflowController(QObject* controller);

    LorixMainWindow* mainWindow() const { return m_window; }
    WorkflowController* workflowController() const { return m_workflowController; }
    const ShellViews& views() const { return m_views; }
    bool startUpFailed() const { return m_startUpFailed; }

Q_SIGNALS:
    void menuButtonPressed();
    void softwareUpdateFinish();
    void guiStateChanged();
    void currentActionFinished();

public Q_SLOTS:
    void slot_showWelcomeWidget() override;
    void slotShowWelcomeWidgetWithoutBannerRequest() override;
    void slot_resolveSiteRequestFinish();
    int slot_CheckSoftwareUpToDateFinish();
    void slot_FeedbackFromUserFinish();
    void slot_backupRestoreHandler();
    void slot_kmlFilesHandler();
    void slot_downloadContentHandler();
    void slot_updateSoftwareHandler();
    void slot_mySystemHandler();
    void slot_settingsWidgetHandler();
    void slot_driveSelectionHandler() override;
    void slot_copyrightClickHandler();
    void slot_feedbackClickHandler(bool openedAtStart);
    void slot_shopHandler();
    void slot_exitHandler();
    void slot_manualOpenHandler();
    void getFilesSlot();
    void slot_hideSettingsWidget();
    void slot_hideMySystemWidget();
    void slot_disableAllButtons() override;
    void slot_enableAllButtons() override;
    void slot_InstallLorixFinish();
    void slot_checkSoftwareUpToDate_fromMenu();
    void slot_CheckSoftwareUpToDateFinish_fromMenu();
    void slot_displayGroupSelectionShowMessage();
    void slot_displayGroupSelectionHideMessage();
    void slot_ResizeWorkArea();
    void slot_DecreaseWorkArea();
    void slot_showFeedback();
    void slot_BetaScreenExit();
    void slot_updateDeviceRegistration();
    void slot_doNotAskOnExitChecked();
    void slot_createBackupFromDownload();
    void slot_registerNewDevice();
    // Without the argument the save counts as a later one.
    void slot_handleSettingsChanged(bool firstStart = false);
    void RefreshDeviceInformation() override;
    void CallInstallLorixCommand();
    void ChangeLayoutDirection();
    void SetBanner() override;
    void slot_initialLoginFinish();
    void slot_noDeviceSelectedHandler();
    void RunBannerService() override;
    void ShowUpdateSoftwareSlot() override;
    void UpdateLorixNotification(int exitCode);
    void ImportContacts();
    void Logout() override;
    void ShowLogin() override;
    void ShowCustomShopPage() override;
    void ShowCustomDownload() override;
    void FactoryDeviceRestore() override;
    void RunWeb2Pnd();

private:
    UserInteractionManager(QMap<QString, QTranslator*>* translators, LorixSplash* splash,
                           const QString& startFile);
    void buildViews();
    void createManagers();
    void createControllers();
    void connectSignals();
    void showFirstPage();
    // The critical-error end of a start whose managers or controllers failed: never returns.
    [[noreturn]] void endStartUpWithCriticalError();
    void showMainWindow();
    // The device-dependent actions (KML, manual, file manager) as the current device allows them.
    void updateDeviceActions();
    // The POI manager needs device software of at least the version it came with.
    void updateFileManagerAction();

    // Page switching.
    void showWelcomePage(bool askForBanner);
    // The reset of the menu handlers: the work area emptied down to the welcome page.
    void resetToWelcomePage();
    void setControlsEnabled(bool enabled);
    void connectReturnToWelcome();
    void disconnectReturnToWelcome();
    // Calls the Run slot of that name on the workflow controller (or the one a test attached).
    void runWorkflow(const char* slot);
    void runInitialWorkflow();

    // The update flows.
    // Reads the last answer with the query manager's getter; false when it failed, with `result` the
    // user's choice in the error dialog (0 for an unshown lost connection). An answer that never came
    // (the query was refused) counts as a lost connection.
    template <class Record>
    bool tryServerGetter(void (IQueryManager::*getter)(Record&), Record& out, int& result,
                         bool showConnectionLost, bool checkCritical);
    void showProgramUpdateOffer(const SoftwareFileInfo& offer);
    // Starts the query and, when it was sent, waits for its answer; remembers whether it was sent.
    void waitForQuery(ServerQueryType type);
    QMap<QString, QTranslator*>* m_translators;
    LorixSplash* m_splash;
    QString m_startFile;
    int m_disableCount = 0;
    int m_groupSelectionStopFlag = 1;
    QMutex m_groupSelectionMutex;
    bool m_startUpFailed = false;
    bool m_exitRequested = false;
    // Set with the first banner (or the banner service's first answer): the welcome page stops asking.
    bool m_bannerShown = false;
    bool m_settingsAfterLanguage = false;
    QString m_appliedStyleSheet;
    int m_loginWebViewLeft = 294;
    int m_rightToLeftApplied = 0;
    QRect m_decreasedWorkArea;
    QRect m_resizedWorkArea;
    // Whether the last query of the shell's flows was sent (a refused one has no answer to read).
    bool m_querySent = false;
    // The first banner picture, kept for the welcome page of later devices.
    std::unique_ptr<QPixmap> m_bannerPicture;
    QString m_bannerLink;

    LorixMainWindow* m_window = nullptr; // deleted by the destructor
    ShellViews m_views;

    IStatusProgress* m_statusProgress = nullptr;
    ISettingsManager* m_settingsManager = nullptr;
    ICommandManager* m_commandManager = nullptr;
    IQueryManager* m_queryManager = nullptr;
    boost::shared_ptr<IGuiLogger> m_logger;

    std::unique_ptr<BannerService> m_bannerService;
    WorkflowController* m_workflowController = nullptr; // a child of the manager
    QObject* m_workflowTarget = nullptr;                  // a test's stand-in for it
    std::unique_ptr<SharedMemoryChannelOwner> m_segmentOwner;
};

} // namespace ZorivanLorix

#pragma once
// The user-interaction manager: builds the main window and its parts, starts the managers, makes the
// segment, wires menus and pages, shows the first page and owns all of it until the program ends.
// It is a facade: the work area and the busy state (PageSwitcher), the menu roads with the features'
// entries (MenuTable), the wiring
// (SignalWiring), the start road (StartRoad), the update flows (UpdateFlows) and the banner (BannerFlow)
// are helpers of this folder, each behind its own host interface.

#include <QMap>
#include <QString>
#include <boost/shared_ptr.hpp>
#include <memory>

#include "gui/core/IUserInteractionManager.h"
#include "gui/shell/AccountFlows.h"
#include "gui/shell/BannerFlow.h"
#include "gui/shell/DeviceFlows.h"
#include "gui/shell/IAccountFlowsHost.h"
#include "gui/shell/IBannerFlowHost.h"
#include "gui/shell/IDeviceFlowsHost.h"
#include "gui/shell/IPageSwitcherHost.h"
#include "gui/shell/ISignalWiringHost.h"
#include "gui/shell/IStartRoadHost.h"
#include "gui/shell/IUpdateFlowsHost.h"
#include "gui/shell/IWorkflowHost.h"
#include "gui/shell/MenuTable.h"
#include "gui/shell/PageSwitcher.h"
#include "gui/shell/ShellViews.h"
#include "gui/shell/StartRoad.h"
#include "gui/shell/UpdateFlows.h"
#include "gui/shell/WorkflowController.h"

class QTranslator;

namespace ZorivanLorix {

class ICommandManager;
class IGuiLogger;
class IQueryManager;
class ISettingsManager;
class IStatusProgress;
class LorixMainWindow;
class LorixSplash;
class SharedMemoryChannelOwner;
struct BackendStatusRecord;
struct GETINFORESPONSEFORDRIVE_T;

class UserInteractionManager : public ISignalWiringHost,
                               public IUserInteractionManager,
                               public IWorkflowHost,
                               private IPageSwitcherHost,
                               private IStartRoadHost,
                               private IUpdateFlowsHost,
                               private IBannerFlowHost,
                               private IAccountFlowsHost,
                               private IDeviceFlowsHost {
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
    int getGroupSelectionStopFlag() override;
    void getGroupSelectionStopFlag(int& out);
    void resetDeviceInformation() override;
    void showSavedBanner() override;
    void setBannerRequested(bool requested) override;
    void deselectMenuEntry() override;
    QString startFilePath() const;
    QWidget* workArea() const override;
    // Disables not yet ended by an enable (the busy state of long operations).
    int disabledButtonsCount() const { return m_pages->disabledButtonsCount(); }

    // The work-area reset: open dialogs are aborted and what exists of the pages is hidden.
    void hideAllPages() override;
    // The texts come translated.
    void setHeaderTitle(const QString& title) override;
    void setInfoText(const QString& text) override;
    void showSuccessMessage(const QString& text) override;
    // Ends every outstanding disable at once (the exit flow).
    void forceEnableAllButtons() override;
    void enableRegisterNewDeviceAction() override;
    void disableRegisterNewDeviceAction() override;
    void enableFileManagerAction() override;
    void disableFileManagerAction() override;
    void enableRemoveDeviceAction() override;
    void applyStyleSheet() override;

    // The start road: the saved sign-in, the device as the start finds it, the panel.
    void initialLogin() override;
    void runMainStartWorkflow() override;
    void checkPendingActionFile();
    int runLoginDialog() override;
    // The back end's last status into status; false after its failure was shown (the choice in result).
    bool checkBackendStatus(BackendStatusRecord& status, int& result) override;

    // The program's own update, the server site and the device software (the start road and the menus).
    // 0: no update offered, go on; 1: the offer is shown or the start went on elsewhere; 5: the user quit.
    int checkProgramVersionSync() override;
    void resolveSiteSync() override;

    // The pages the workflow controller opens once its gate lets the user through.
    void openManual() { m_menus.openPage(MenuChoice::Manual); }
    void showContactsImportPage() { m_menus.openPage(MenuChoice::ImportContacts); }
    // The pages of features with their own entry, opened without their gate.
    void showMySystemPage() { m_menus.openPage(MenuChoice::MySystem); }
    void showBackupPage() { m_menus.openPage(MenuChoice::BackupRestore); }

    // The current device chosen again: 6 when the user gave up, 2 never (Retry repeats inside).
    int runDeviceInitializer() { return m_deviceFlows->runDeviceInitializer(); }
    int runRegistrationInitializer() { return m_deviceFlows->runRegistrationInitializer(); }
    void setCurrentDevice(const GETINFORESPONSEFORDRIVE_T& device);

    LorixMainWindow* mainWindow() const { return m_window; }
    WorkflowController* workflowController() const { return m_workflowController; }
    const ShellViews& views() const { return m_pages->views(); }
    // Feature pages register here.
    PageSwitcher& pageSwitcher() { return *m_pages; }
    MenuTable& menuTable() { return m_menus; }
    MenuTable* choices() override { return &m_menus; }
    bool startUpFailed() const { return m_startUpFailed; }
    CommandManager* commandManager() const override;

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
    void slot_backupRestoreHandler() { m_menus.choose(MenuChoice::BackupRestore); }
    void slot_kmlFilesHandler();
    void slot_mySystemHandler() { m_menus.choose(MenuChoice::MySystem); }
    void slot_hideMySystemWidget() { resetToWelcomePage(); }
    void slot_downloadContentHandler() { m_menus.choose(MenuChoice::DownloadContent); }
    void slot_updateSoftwareHandler() { m_menus.choose(MenuChoice::UpdateSoftware); }
    void slot_settingsWidgetHandler() { m_menus.choose(MenuChoice::Settings); }
    void slot_driveSelectionHandler() override;
    void slot_copyrightClickHandler() { m_menus.choose(MenuChoice::About); }
    void slot_shopHandler() { m_menus.choose(MenuChoice::Shop); }
    void slot_exitHandler() { m_menus.choose(MenuChoice::Exit); }
    void slot_manualOpenHandler() { m_menus.choose(MenuChoice::Manual); }
    void getFilesSlot();
    void slot_hideSettingsWidget() { resetToWelcomePage(); }
    void slot_disableAllButtons() override;
    void slot_enableAllButtons() override;
    void slot_InstallLorixFinish();
    void slot_checkSoftwareUpToDate_fromMenu() override;
    void slot_CheckSoftwareUpToDateFinish_fromMenu();
    void slot_ResizeWorkArea();
    void slot_DecreaseWorkArea();
    void slot_showFeedback() { m_menus.choose(MenuChoice::Feedback); }
    void slot_updateDeviceRegistration() { m_menus.choose(MenuChoice::UpdateDeviceRegistration); }
    void slot_createBackupFromDownload() { m_menus.choose(MenuChoice::BackupFromDownload); }
    void slot_registerNewDevice() { m_menus.choose(MenuChoice::RegisterNewDevice); }
    // A settings save beyond the page (the page returns to the welcome page itself after a later one);
    // without the argument the save counts as a later one.
    void slot_handleSettingsChanged(bool firstStart = false);
    void RefreshDeviceInformation() override;
    void CallInstallLorixCommand() override;
    void ChangeLayoutDirection() override;
    void SetBanner() override;
    void slot_initialLoginFinish();
    void slot_noDeviceSelectedHandler() override;
    void slot_loginHandler() override { m_accountFlows->loginHandler(); }
    // Nothing in the window leads to slot_handleDriveChange, slot_handleDeviceChange,
    // ShowDeviceConnectionView, ShowDeviceRestore or ChooseBackupType yet: they are slots for whoever
    // connects them.
    void slot_handleDriveChange() { m_deviceFlows->handleDriveChange(); }
    void slot_handleDeviceChange() { m_deviceFlows->handleDeviceChange(); }
    void ShowDeviceConnectionView() { m_deviceFlows->showDeviceConnectionView(); }
    void RemoveDeviceSlot() override { m_deviceFlows->removeDevice(); }
    void RemoveDeviceFinishSlot(int exitCode) { m_deviceFlows->removeDeviceFinished(exitCode); }
    void RunDeviceRestore() { m_menus.openPage(MenuChoice::DeviceRestoreSteps); }
    void ShowDeviceRestore();
    void ChooseBackupType() { m_deviceFlows->chooseBackupType(); }
    void RunBannerService() override;
    // The device-software offer, from the answer the last device read brought.
    void ShowUpdateSoftwareSlot() { m_menus.showSoftwareOffer(); }
    void UpdateLorixNotification(int exitCode);
    void ImportContacts() { m_menus.choose(MenuChoice::ImportContacts); }
    void Logout() override;
    void ShowLogin() override;
    void FactoryDeviceRestore() override { m_menus.choose(MenuChoice::DeviceRestore); }
    void RunWeb2Pnd();
    // The device-restore workflow from its first step, once signed in (the menu's factory reset, until
    // the restore introduction page leads there).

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
    void showWelcomePage(bool askForBanner);
    void runInitialWorkflow();

    // What the helpers ask of the facade.
    UserSettingsRecord userSettings() override;
    QString styleSheetName(const QString& style) override;
    void resetToWelcomePage() override;
    int loginWebViewLeft() const override;
    void runSoftwareUpdate() override;
    void showDeviceBanner(const MediaRecord& banner) override;
    void showMainWindow() override;
    void connectReturnToWelcome() override;
    void quitStart() override;
    void updateFileManagerAction();
    void bannerSettled() override;
    bool settingsOpening();
    void loginSequenceFinished() override { Q_EMIT currentActionFinished(); }
    void updateDeviceActions() override { m_startRoad->updateDeviceActions(); }
    bool endsWithDeviceChoice(int result) override { return m_startRoad->endsWithDeviceChoice(result); }

    QMap<QString, QTranslator*>* m_translators;
    LorixSplash* m_splash;
    QString m_startFile;
    bool m_startUpFailed = false;
    bool m_exitRequested = false;
    // The first page is the language choice of a first start: the settings page follows it.
    bool m_settingsAfterLanguage = false;

    LorixMainWindow* m_window = nullptr; // deleted by the destructor
    std::unique_ptr<PageSwitcher> m_pages;
    std::unique_ptr<StartRoad> m_startRoad;
    std::unique_ptr<UpdateFlows> m_updates;
    std::unique_ptr<BannerFlow> m_banner;
    std::unique_ptr<AccountFlows> m_accountFlows;
    std::unique_ptr<DeviceFlows> m_deviceFlows;
    MenuTable m_menus{*m_pages};

    IStatusProgress* m_statusProgress = nullptr;
    ISettingsManager* m_settingsManager = nullptr;
    ICommandManager* m_commandManager = nullptr;
    IQueryManager* m_queryManager = nullptr;
    boost::shared_ptr<IGuiLogger> m_logger;

    WorkflowController* m_workflowController = nullptr; // a child of the manager
    std::unique_ptr<SharedMemoryChannelOwner> m_segmentOwner;
};

} // namespace ZorivanLorix

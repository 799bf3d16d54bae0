#pragma once
// The user-interaction manager: builds the main window and its parts, starts the managers, makes the
// segment, wires the window's signals, shows the first page and owns all of it until the program ends.
// The work is its helpers' in this folder: the work area and the busy state (PageSwitcher), the menu
// table with the features' entries (MenuTable) and the gates in front of them (WorkflowController), the
// wiring (SignalWiring), the start road (StartRoad), the update flows (UpdateFlows), the banner
// (BannerFlow), the account flows (AccountFlows) and the device flows (DeviceFlows). Those that use the
// work area reach it through IWorkArea; what they ask of the manager beyond it goes through each one's host
// interface (I...Host.h), and the menu table's roads into the shell are functions the manager gives it.

#include <QMap>
#include <QString>
#include <boost/shared_ptr.hpp>
#include <memory>

#include "gui/core/ISettingsManager.h"
#include "gui/core/IUserInteractionManager.h"
#include "gui/core/ProgramPeers.h"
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
#include "gui/shell/OrderlyEnd.h"
#include "gui/shell/PageSwitcher.h"
#include "gui/shell/ShellViews.h"
#include "gui/shell/StartRoad.h"
#include "gui/shell/UpdateFlows.h"
#include "gui/shell/WorkflowController.h"
#include "gui/views/common/LorixMainWindow.h"

class QTranslator;

namespace ZorivanLorix {

class ErrorWindows;
class ICommandManager;
class IGuiLogger;
class IQueryManager;
class IStatusProgress;
class LorixSplash;
class SharedMemoryChannelOwner;
struct BackendStatusRecord;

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

    // The start: false when start-up failed or the program is being closed meanwhile.
    bool init();
    // The display is gone (main hears of it): the back end's run ends as on a signal, without a window or
    // an event loop, and the segment goes; the caller then finishes the log and ends the process.
    void endWithoutDisplay();
    QString getWorkFolderName() const override;
    void setExitRequested() override { m_exitRequested = true; }
    void setBackupDisabled(bool disabled) override { m_pages->setBackupDisabled(disabled); }
    void setLogoutDisabled(bool disabled) override { m_window->setLogoutActionDisabled(disabled); }
    void setGroupSelectionStopFlag(int flag) override { m_pages->setGroupSelectionStopFlag(flag); }
    int getGroupSelectionStopFlag() override;
    void resetDeviceInformation() override { m_startRoad->resetDeviceInformation(); }
    void showSavedBanner() override { m_banner->showSavedBanner(); }
    void setBannerRequested(bool requested) override { m_banner->setBannerRequested(requested); }
    // The work-area reset: open dialogs are aborted and what exists of the pages is hidden.
    void hideAllPages() { m_pages->hideAllPages(); }
    // The texts come translated.
    void setHeaderTitle(const QString& title) { m_pages->setHeaderTitle(title); }
    void enableRegisterNewDeviceAction() override { m_window->enableRegisterNewDeviceAction(); }
    void disableRegisterNewDeviceAction() override { m_window->disableRegisterNewDeviceAction(); }
    void enableFileManagerAction() override { m_window->enableFileManagerAction(); }
    void disableFileManagerAction() override { m_window->disableFileManagerAction(); }
    void enableRemoveDeviceAction() override { m_window->enableRemoveDeviceAction(); }

    // The start road: the saved sign-in, the device as the start finds it, the panel.
    void initialLogin() override { m_startRoad->initialLogin(); }
    void runMainStartWorkflow() override { m_startRoad->runMainStartWorkflow(); }
    int runLoginDialog() override { return m_startRoad->runLoginDialog(); }
    // The back end's last status into status; false after its failure was shown (the choice in result).
    bool checkBackendStatus(BackendStatusRecord& status, int& result) override {
        return m_startRoad->checkBackendStatus(status, result);
    }

    // The program's own update, the server site and the device software (the start road and the menus).
    // 0: no update offered, go on; 1: the offer is shown or the start went on elsewhere; 5: the user quit.
    int checkProgramVersionSync() override { return m_updates->checkProgramVersionSync(); }
    void resolveSiteSync() override { m_updates->resolveSiteSync(); }

    MenuTable* choices() override { return &m_menus; }
    IWorkArea* pages() override { return m_pages.get(); }
    CommandManager* commandManager() const override;

Q_SIGNALS:
    void guiStateChanged();
    void currentActionFinished();

public Q_SLOTS:
    // The user's requests among these (drive choice, the program's update and its install, sign-in) run in
    // the flow of server requests that the wiring began for them.
    void slot_driveSelectionHandler() override { m_deviceFlows->driveSelection(); }
    void slot_checkSoftwareUpToDate_fromMenu() override { m_updates->checkProgramVersionFromMenu(); }
    // A settings save beyond the page (the page returns to the welcome page itself after a later one);
    // without the argument the save counts as a later one.
    void slot_handleSettingsChanged(bool firstStart = false);
    void RefreshDeviceInformation() override { m_startRoad->refreshDeviceInformation(); }
    void CallInstallLorixCommand() override { m_updates->installProgramUpdate(); }
    void ChangeLayoutDirection() override { m_pages->changeLayoutDirection(); }
    void slot_noDeviceSelectedHandler() override { m_startRoad->noDeviceSelected(); }
    void slot_loginHandler() override { m_accountFlows->loginHandler(); }
    void RemoveDeviceSlot() override { m_deviceFlows->removeDevice(); }
    void RunBannerService() override { m_banner->runBannerService(); }
    void Logout() override { m_accountFlows->logout(); }
    void ShowLogin() { m_accountFlows->showLogin(); }
    void FactoryDeviceRestore() override { m_menus.choose(MenuChoice::DeviceRestore); }
    // The system asks the program to end (EndSignals): it ends through its normal end (OrderlyEnd).
    void endOnSignal(int signalNumber) { m_end->end(signalNumber); }

private:
    // Tests look at the window, its views and the busy count through it.
    friend class ShellProbe;

    UserInteractionManager(QMap<QString, QTranslator*>* translators, LorixSplash* splash,
                           const QString& startFile);
    void buildViews();
    void createManagers();
    void createControllers();
    void connectSignals();
    // The managers createManagers made, as the shell's helpers are given them.
    ProgramPeers managers() const;
    void showFirstPage();
    // The critical-error end of a start whose managers or controllers failed: never returns.
    [[noreturn]] void endStartUpWithCriticalError();
    // The first start's pages done: the start goes on where they interrupted it.
    void continueFirstStart();

    // What the helpers ask of the facade.
    UserSettingsRecord userSettings() override { return m_settingsManager->getUserSettings(); }
    QString styleSheetName(const QString& style) override { return m_settingsManager->getStyleSheets(style); }
    void requestBannerIfNone() override;
    int loginWebViewLeft() const override { return m_pages->loginWebViewLeft(); }
    void runSoftwareUpdate() override { m_menus.enter(MenuChoice::UpdateSoftware); }
    void showDeviceBanner(const MediaRecord& banner) override { m_banner->showDeviceBanner(banner); }
    void showMainWindow() override;
    void quitStart() override { m_startUpFailed = true; }
    void updateFileManagerAction() { m_startRoad->updateFileManagerAction(); }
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
    // The program's count of error windows on screen, registered while the manager lives.
    std::unique_ptr<ErrorWindows> m_errorWindows;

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
    std::unique_ptr<OrderlyEnd> m_end;
};

} // namespace ZorivanLorix

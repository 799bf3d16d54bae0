#pragma once
// The user-interaction manager: builds the main window and its parts, starts the managers, makes the
// segment, wires menus and pages, shows the first page and owns all of it until the program ends.
// The page, flow and button-state work lives in helpers of this folder; this class is their facade.

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <boost/shared_ptr.hpp>
#include <memory>

#include "gui/core/IUserInteractionManager.h"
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
    void resetDeviceInformation() override;
    void showSavedBanner() override;
    void setBannerRequested(bool requested) override;
    void deselectMenuEntry() override;
    QString startFilePath() const;
    QWidget* workArea() const override;
    // Disables not yet ended by an enable (the busy state of long operations).
    int disabledButtonsCount() const { return m_disableCount; }

    // The work-area reset: what exists of the pages is hidden.
    void hideAllPages();
    void setInfoText(const QString& text) override;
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

    // What the gates and the start call that other parts of the shell finish.
    int checkProgramVersionSync() override;
    void resolveSiteSync() override;
    void checkDeviceSoftwareVersion() override;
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
    void slot_disableAllButtons() override;
    void slot_enableAllButtons() override;
    void RefreshDeviceInformation() override;
    void ChangeLayoutDirection();
    void ShowLogin() override;
    void Logout() override;
    void RunBannerService() override;
    void SetBanner() override;
    void slot_driveSelectionHandler() override;
    void slot_initialLoginFinish();
    void slot_noDeviceSelectedHandler();
    void ShowUpdateSoftwareSlot() override;
    void ShowCustomShopPage() override;
    void ShowCustomDownload() override;
    void FactoryDeviceRestore() override;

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
    // Records that an operation finished elsewhere was asked for; the welcome page stays.
    void recordStandIn(const char* operation);

    QMap<QString, QTranslator*>* m_translators;
    LorixSplash* m_splash;
    QString m_startFile;
    int m_disableCount = 0;
    int m_groupSelectionStopFlag = 1;
    QMutex m_groupSelectionMutex;
    bool m_startUpFailed = false;
    bool m_exitRequested = false;
    bool m_bannerShown = false;
    bool m_bannerRequested = false;
    bool m_settingsAfterLanguage = false;
    QString m_appliedStyleSheet;
    int m_loginWebViewLeft = 294;
    int m_rightToLeftApplied = 0;

    LorixMainWindow* m_window = nullptr; // deleted by the destructor
    ShellViews m_views;

    IStatusProgress* m_statusProgress = nullptr;
    ISettingsManager* m_settingsManager = nullptr;
    ICommandManager* m_commandManager = nullptr;
    IQueryManager* m_queryManager = nullptr;
    boost::shared_ptr<IGuiLogger> m_logger;

    std::unique_ptr<BannerService> m_bannerService;
    WorkflowController* m_workflowController = nullptr; // a child of the manager
    std::unique_ptr<SharedMemoryChannelOwner> m_segmentOwner;
};

} // namespace ZorivanLorix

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

class UserInteractionManager : public QObject, public IUserInteractionManager {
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

    LorixMainWindow* mainWindow() const { return m_window; }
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
    std::unique_ptr<SharedMemoryChannelOwner> m_segmentOwner;
};

} // namespace ZorivanLorix

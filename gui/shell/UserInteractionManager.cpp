#include "gui/shell/UserInteractionManager.h"

#include <QApplication>
#include <QFile>
#include <QMutexLocker>
#include <QTranslator>
#include <cstdio>

#include "gui/backend/CommandManager.h"
#include "gui/backend/SharedMemoryChannelOwner.h"
#include "gui/backend/StatusProgress.h"
#include "gui/controllers/ExceptionHandler.h"
#include "gui/controllers/device/DeviceHelperFactory.h"
#include "gui/controllers/device/DeviceManager.h"
#include "gui/core/Constants.h"
#include "gui/core/CriticalError.h"
#include "gui/core/FeatureFlags.h"
#include "gui/core/GuiEventListner.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/ProgramEnvironment.h"
#include "gui/core/SettingsManager.h"
#include "gui/errors/ErrorCatalogueSettings.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/NotifyGuiEvents.h"
#include "gui/server/AccountManager.h"
#include "gui/server/BannerService.h"
#include "gui/server/QueryManager.h"
#include "gui/shell/LorixSplash.h"
#include "gui/shell/StandInCalls.h"
#include "gui/views/common/GeneralInfoView.h"
#include "gui/views/common/LorixMainHeaderView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/common/ProgressView.h"
#include "gui/views/common/WaitView.h"
#include "gui/views/common/WelcomeView.h"

namespace ZorivanLorix {

namespace {
UserInteractionManager* theManager = nullptr;

// The error catalogue's links and direction follow the settings store once it is loaded.
class StoreCatalogueSettings : public ErrorCatalogueSettings {
public:
    QString makerSiteHost() const override {
        const QString host = SettingsManager::instance()->getServerUrls().makerBaseUrl;
        return host.isEmpty() ? ErrorCatalogueSettings::makerSiteHost() : host;
    }
    bool isRightToLeft() const override {
        return SettingsManager::instance()->getUserSettings().languageCode == kRightToLeftLanguageCode;
    }
};

QString& theWorkFolderName() {
    static QString name;
    return name;
}
} // namespace

UserInteractionManager* UserInteractionManager::instance(QMap<QString, QTranslator*>* translators,
                                                         LorixSplash* splash, const QString& workFolderName,
                                                         const char* startFile) {
    if (!theManager) {
        theWorkFolderName() = workFolderName;
        // The core's services end the program through the error layer's critical exception.
        setCriticalErrorRaiser(
            [](const QString& code) { throw createCriticalApplicationException(code, false); });
        // The argument is the file's name as the system stores it, not Latin-1 text.
        theManager = new UserInteractionManager(translators, splash,
                                                startFile ? QFile::decodeName(startFile) : QString());
    }
    return theManager;
}

void UserInteractionManager::destroy() {
    delete theManager;
}

UserInteractionManager::UserInteractionManager(QMap<QString, QTranslator*>* translators, LorixSplash* splash,
                                               const QString& startFile)
    : QObject(nullptr), m_translators(translators), m_splash(splash), m_startFile(startFile) {
    m_window = new LorixMainWindow(nullptr);
    m_window->hide();
    setGroupSelectionStopFlag(1);
    theManager = this;
    IUserInteractionManager::registerInstance(this);
}

UserInteractionManager::~UserInteractionManager() {
    FeatureFlags::release();
    GetInfoRequestFlag::release();
    // Nothing that is still delivered during the shutdown reaches this object any more.
    if (m_views.menu)
        m_views.menu->disconnect(this);
    if (m_views.welcome)
        m_views.welcome->disconnect(this);
    if (m_statusProgress)
        m_statusProgress->disconnect(this);
    // The managers are program-wide singletons that others still reach through their instance
    // functions, so they are cut off from the shell but live on until the process ends.
    const std::initializer_list<QObject*> managers = {m_commandManager, m_queryManager, m_settingsManager};
    for (QObject* manager : managers) {
        if (manager)
            manager->disconnect(this);
    }
    m_window->disconnect();
    m_window->deleteLater();
    m_segmentOwner.reset();
    m_bannerShown = false;
    if (theManager == this) {
        theManager = nullptr;
        IUserInteractionManager::registerInstance(nullptr);
    }
}

bool UserInteractionManager::init() {
    ExceptionHandler::registerCatchFunctions();
    // The sign-in below the workflow runs the device machines through the factory it finds registered.
    DeviceHelperFactory::instance();
    buildViews();
    createManagers();
    // After a failed start of the managers there is nothing the controllers could work with.
    if (!m_startUpFailed)
        createControllers();
    connectSignals();
    hideAllPages();
    showFirstPage();
    SettingsManager::clearFolder(m_settingsManager->getGeneralSettings().systemWorkFolder);
    return !m_startUpFailed && !m_exitRequested;
}

void UserInteractionManager::buildViews() {
    m_views.build(*m_window, m_splash);
}

void UserInteractionManager::createManagers() {
    // The store is made first: everything below reaches it. The monitor registers itself before any
    // manager that reaches it is initialised.
    m_settingsManager = SettingsManager::instance(theWorkFolderName(), m_startFile);
    StatusProgress* monitor = StatusProgress::instance();
    monitor->init(m_views.progress, m_views.waitView);
    m_statusProgress = monitor;
    m_window->attachSettingsManager();
    CommandManager* commandManager = CommandManager::instance();
    m_commandManager = commandManager;
    // Registers itself: the query manager's init takes it from there.
    DeviceManager* deviceManager = DeviceManager::instance();
    QueryManager* queryManager = QueryManager::instance();
    m_queryManager = queryManager;
    m_logger = GuiLogger::instance();
    commandManager->init();
    deviceManager->init();
    // Every query that carries the account takes it from the one account manager.
    queryManager->init(IDeviceManager::registered(), AccountManager::instance());
    AccountManager::instance()->init();
    try {
        // From here on the store owns the translators.
        m_settingsManager->init(m_translators);
    } catch (const boost::shared_ptr<CriticalApplicationException>&) {
        // Shown by the first page, once the window can carry the dialog.
        m_startUpFailed = true;
        return;
    }
    ErrorCatalogueSettings::setCurrent(boost::shared_ptr<ErrorCatalogueSettings>(new StoreCatalogueSettings));
    m_logger->start();
    showSplashStep(m_splash, 2);
}

void UserInteractionManager::createControllers() {
    try {
        m_workflowController = new WorkflowController(this);
        m_workflowController->init(this);
        m_bannerService.reset(new BannerService(nullptr));
        m_segmentOwner.reset(new SharedMemoryChannelOwner(theWorkFolderName()));
        showSplashStep(m_splash, 3);
        FeatureFlags::set(false, false, false, false);
        GetInfoRequestFlag::set(false);
    } catch (const boost::shared_ptr<CriticalApplicationException>&) {
        m_startUpFailed = true;
    }
}

void UserInteractionManager::showFirstPage() {
    showSplashStep(m_splash, 4);
    m_appliedStyleSheet.clear();
    // A store that failed to load has no sheet to give, and asking it would raise again.
    if (!m_startUpFailed)
        applyStyleSheet();
    const QString hint =
        QCoreApplication::translate("ZorivanLorix::UserInteractionManager", "1312||Select the function you want.");
    m_views.generalInfo->setText(hint);
    m_views.generalInfo->show();
    m_views.welcome->show();
    setInfoText(hint);
    m_views.header->setTitle(QCoreApplication::translate("ZorivanLorix::UserInteractionManager", "1313||Welcome"));
    showSplashStep(m_splash, 5);
    const UserSettingsRecord settings = m_settingsManager->getUserSettings();
    if (m_startUpFailed)
        endStartUpWithCriticalError();

    m_views.plainBackground->setGeometry(294, 1, 723, 653);
    m_views.shopWebView->setGeometry(294, -6, 723, 659);
    m_loginWebViewLeft = 294;
    m_rightToLeftApplied = 0;
    ChangeLayoutDirection();
    if (settings.firstStart) {
        m_settingsAfterLanguage = true;
        // The language choice of a first start; its page comes as a placeholder for now.
        if (m_views.languageSelection) {
            m_views.languageSelection->raise();
            m_views.languageSelection->show();
        }
        showMainWindow();
        return;
    }
    slot_enableAllButtons();
    // The window opens with the answer of the update check, the first step of this workflow.
    runInitialWorkflow();
}

void UserInteractionManager::endStartUpWithCriticalError() {
    // For whoever started the program from a terminal: the window may never come up far enough.
    std::fprintf(stderr, "Critical error at start-up: CG2008\n");
    NotifyGuiEvents notification;
    notification.notifyGuiEvent(CG2008, QStringLiteral("Critical exception at initialization!"));
    const boost::shared_ptr<CriticalApplicationException> error = createCriticalApplicationException(CG2008, true);
    showMainWindow();
    handleCriticalException(error);
}

void UserInteractionManager::showMainWindow() {
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    if (m_splash)
        m_splash->hide();
}

QString UserInteractionManager::getWorkFolderName() const {
    return theWorkFolderName();
}

QWidget* UserInteractionManager::workArea() const {
    return m_views.workArea;
}

QString UserInteractionManager::startFilePath() const {
    return m_startFile;
}

void UserInteractionManager::ShowLogin() {
    recordStandInCall(QStringLiteral("UserInteractionManager::ShowLogin"));
}
void UserInteractionManager::Logout() {}
void UserInteractionManager::slot_driveSelectionHandler() {}

} // namespace ZorivanLorix

#include "gui/shell/UserInteractionManager.h"

#include <QApplication>
#include <QTranslator>
#include <cstdio>

#include "gui/backend/Command.h"
#include "gui/backend/CommandManager.h"
#include "gui/backend/SharedMemoryChannelOwner.h"
#include "gui/backend/StatusProgress.h"
#include "gui/controllers/device/DeviceHelperFactory.h"
#include "gui/controllers/device/DeviceManager.h"
#include "gui/controllers/dialogs/DialogControllerFactory.h"
#include "gui/controllers/errors/ErrorWindows.h"
#include "gui/controllers/errors/ExceptionHandler.h"
#include "gui/core/Constants.h"
#include "gui/core/CriticalError.h"
#include "gui/core/DiskName.h"
#include "gui/core/FeatureFlags.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/SettingsManager.h"
#include "gui/core/StartFileReader.h"
#include "gui/errors/ErrorCatalogueSettings.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/NotifyGuiEvents.h"
#include "gui/server/AccountManager.h"
#include "gui/server/BannerService.h"
#include "gui/server/PictureWorker.h"
#include "gui/server/QueryManager.h"
#include "gui/shell/LorixSplash.h"
#include "gui/shell/ShellTexts.h"
#include "gui/shell/SignalWiring.h"
#include "gui/shell/UserRequest.h"
#include "gui/views/common/BetaWelcomeView.h"
#include "gui/views/common/FeedBackView.h"
#include "gui/views/common/GeneralInfoView.h"
#include "gui/views/common/InformationView.h"
#include "gui/views/common/LorixMainHeaderView.h"
#include "gui/views/common/LorixMainMenu.h"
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
        // The argument is the file's name as the system stores it, kept byte for byte when it is not
        // UTF-8 (see DiskName.h), so the file can still be opened.
        theManager = new UserInteractionManager(translators, splash,
                                                startFile ? diskNameText(QByteArray(startFile)) : QString());
    }
    return theManager;
}

void UserInteractionManager::destroy() {
    delete theManager;
}

UserInteractionManager::UserInteractionManager(QMap<QString, QTranslator*>* translators, LorixSplash* splash,
                                               const QString& startFile)
    : ISignalWiringHost(nullptr), m_translators(translators), m_splash(splash), m_startFile(startFile),
      m_errorWindows(new ErrorWindows), m_window(new LorixMainWindow(nullptr)),
      m_pages(new PageSwitcher(*this, *m_window)) {
    m_window->hide();
    m_startRoad.reset(new StartRoad(*this, *m_pages, *m_window, m_pages->views()));
    m_updates.reset(new UpdateFlows(*this, *m_pages, *m_window, m_pages->views()));
    m_banner.reset(new BannerFlow(*this, m_pages->views()));
    m_accountFlows.reset(new AccountFlows(*this, *m_pages, *m_window, m_pages->views()));
    m_deviceFlows.reset(new DeviceFlows(*this, *m_pages, *m_window, m_pages->views()));
    setGroupSelectionStopFlag(1);
    OrderlyEnd::BackendRun backend;
    backend.running = &Command::isBackendBusy;
    backend.abort = [this]() {
        if (auto* monitor = qobject_cast<StatusProgress*>(m_statusProgress))
            monitor->abortOperation();
    };
    backend.kill = &Command::killRunningBackend;
    backend.abortWithoutDisplay = [this]() {
        if (auto* monitor = qobject_cast<StatusProgress*>(m_statusProgress))
            monitor->requestAbort();
    };
    backend.waitWithoutEvents = &Command::waitForRunningBackend;
    m_end.reset(new OrderlyEnd(backend, [this]() {
        setExitRequested();
        // The flows stop at the step under way and no back end starts: what still runs of them ends
        // with the event loops.
        IStatusProgress::instance()->setExitWaiting(true);
        setProgramEnding(true);
    }));
    theManager = this;
    IUserInteractionManager::registerInstance(this);
}

UserInteractionManager::~UserInteractionManager() {
    FeatureFlags::release();
    GetInfoRequestFlag::release();
    // Nothing that is still delivered during the shutdown reaches this object any more.
    const ShellViews& shellViews = m_pages->views();
    if (shellViews.menu)
        shellViews.menu->disconnect(this);
    if (shellViews.welcome)
        shellViews.welcome->disconnect(this);
    if (m_statusProgress) {
        m_statusProgress->disconnect(this);
        // The monitor outlives this shell; the views it was given go with the window.
        if (auto* monitor = dynamic_cast<StatusProgress*>(m_statusProgress))
            monitor->releaseViews();
    }
    // The managers are program-wide singletons that others still reach through their instance
    // functions, so they are cut off from the shell but live on until the process ends.
    if (auto* commands = dynamic_cast<CommandManager*>(m_commandManager))
        commands->setWorkArea(nullptr);
    DeviceManager::instance()->setWorkArea(nullptr);
    const std::initializer_list<QObject*> managers = {m_commandManager, m_queryManager, m_settingsManager};
    for (QObject* manager : managers) {
        if (manager)
            manager->disconnect(this);
    }
    m_window->disconnect();
    m_window->deleteLater();
    m_segmentOwner.reset();
    if (theManager == this) {
        theManager = nullptr;
        IUserInteractionManager::registerInstance(nullptr);
        ExceptionHandler::registerCatchFunctions(nullptr);
    }
}

void UserInteractionManager::endWithoutDisplay() {
    m_end->endWithoutDisplay();
    m_segmentOwner.reset();
}

bool UserInteractionManager::init() {
    // The picture decoder starts beside the window, so that the start's banner does not wait for it.
    PictureWorker::prepare();
    ExceptionHandler::registerCatchFunctions(m_pages.get());
    // The sign-in below the workflow runs the device machines through the factory it finds registered;
    // the device workflow and the error handling make their dialogs through the registered maker.
    DeviceHelperFactory::instance();
    DialogControllerFactory::instance();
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
    m_pages->build(m_splash);
    m_pages->followErrorWindows(*m_errorWindows);
}

void UserInteractionManager::createManagers() {
    // The store is made first: everything below reaches it. The monitor registers itself before any
    // manager that reaches it is initialised.
    m_settingsManager = SettingsManager::instance(theWorkFolderName(), m_startFile);
    StatusProgress* monitor = StatusProgress::instance();
    monitor->init(m_pages->views().progress, m_pages->views().waitView);
    monitor->setWorkArea(m_pages.get());
    m_statusProgress = monitor;
    // However the program ends through the window's close (the exit flow, the update's Quit, the
    // installer's start), the start-up reports it.
    connect(m_window, &LorixMainWindow::closing, this, &UserInteractionManager::setExitRequested);
    CommandManager* commandManager = CommandManager::instance();
    m_commandManager = commandManager;
    commandManager->setWorkArea(m_pages.get());
    // The end on a signal waits for the back end's run to end, whichever command it is.
    connect(commandManager, &CommandManager::backendRunFinished, m_end.get(), &OrderlyEnd::backendRunEnded);
    // Registers itself: the query manager's init takes it from there.
    DeviceManager* deviceManager = DeviceManager::instance();
    deviceManager->setWorkArea(m_pages.get());
    QueryManager* queryManager = QueryManager::instance();
    m_queryManager = queryManager;
    m_logger = GuiLogger::instance();
    commandManager->init();
    deviceManager->init();
    // Every query that carries the account takes it from the one account manager.
    queryManager->init(IDeviceManager::registered(), AccountManager::instance());
    AccountManager::instance()->init();
    m_startRoad->init(managers());
    m_updates->init(managers());
    m_deviceFlows->init(managers());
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

ProgramPeers UserInteractionManager::managers() const {
    ProgramPeers own;
    own.commands = m_commandManager;
    own.progress = m_statusProgress;
    own.settings = m_settingsManager;
    own.devices = IDeviceManager::registered();
    own.queries = m_queryManager;
    own.accounts = AccountManager::instance();
    return own;
}

void UserInteractionManager::connectSignals() {
    SignalWiring wiring(*this, *m_window, m_pages->views(), qobject_cast<StatusProgress*>(m_statusProgress),
                        qobject_cast<SettingsManager*>(m_settingsManager));
    wiring.connectAll();
}

void UserInteractionManager::createControllers() {
    try {
        m_workflowController = new WorkflowController(this);
        m_workflowController->init(this, m_pages.get(), managers());
        m_menus.attach(m_workflowController);
        m_menus.shellRoads().login = [this]() { return runLoginDialog(); };
        m_menus.shellRoads().removeDevice = [this]() { RemoveDeviceSlot(); };
        m_menus.shellRoads().banner = [this]() { RunBannerService(); };
        m_menus.shellRoads().refreshDevice = [this]() { RefreshDeviceInformation(); };
        m_menus.shellRoads().updateDeviceActions = [this]() { updateFileManagerAction(); };
        m_menus.shellRoads().settingsOpening = [this]() { return settingsOpening(); };
        m_menus.shellRoads().settingsSaved = [this](bool firstStart) {
            slot_handleSettingsChanged(firstStart);
        };
        m_menus.createPages(*m_pages);
        m_accountFlows->attachShop(m_menus.page(MenuChoice::ShopInBackground), managers());
        m_banner->init(new BannerService(nullptr));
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
    m_pages->forgetAppliedStyleSheet();
    // A store that failed to load has no sheet to give, and asking it would raise again.
    if (!m_startUpFailed)
        m_pages->applyStyleSheet();
    const QString hint = QCoreApplication::translate("ZorivanLorix::UserInteractionManager",
                                                     "1312||Select the function you want.");
    const ShellViews& shellViews = m_pages->views();
    shellViews.generalInfo->setText(hint);
    shellViews.generalInfo->show();
    shellViews.welcome->show();
    m_pages->setInfoText(hint);
    shellViews.beta->openedAtStart = true;
    shellViews.feedback->openedAtStart = true;
    shellViews.header->setTitle(
        QCoreApplication::translate("ZorivanLorix::UserInteractionManager", "1313||Welcome"));
    showSplashStep(m_splash, 5);
    const UserSettingsRecord settings = m_settingsManager->getUserSettings();
    if (m_startUpFailed)
        endStartUpWithCriticalError();

    m_pages->placeFirstPage();
    ChangeLayoutDirection();
    if (settings.firstStart) {
        m_settingsAfterLanguage = true;
        UserRequest::run([this]() { m_menus.openPage(MenuChoice::Language); });
        showMainWindow();
        return;
    }
    m_pages->enableAllButtons();
    // The window opens with the answer of the update check, the first step of this workflow.
    m_menus.startWorkflow();
}

void UserInteractionManager::endStartUpWithCriticalError() {
    // For whoever started the program from a terminal: the window may never come up far enough.
    std::fprintf(stderr, "Critical error at start-up: CG2008\n");
    NotifyGuiEvents notification;
    notification.notifyGuiEvent(CG2008, QStringLiteral("Critical exception at initialization!"));
    const boost::shared_ptr<CriticalApplicationException> error =
        createCriticalApplicationException(CG2008, true);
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

CommandManager* UserInteractionManager::commandManager() const {
    return qobject_cast<CommandManager*>(m_commandManager);
}

// ---- the first start's settings and the welcome page ----

void UserInteractionManager::bannerSettled() {
    // The language choice of a first start goes on to the settings once the banner is in place.
    if (m_settingsAfterLanguage)
        m_menus.choose(MenuChoice::Settings);
}

bool UserInteractionManager::settingsOpening() {
    Q_EMIT guiStateChanged();
    const bool afterLanguage = m_settingsAfterLanguage;
    m_settingsAfterLanguage = false;
    // Leaving the first start's settings page any other way than by its Save would leave the start
    // half-done (no sign-in, no device).
    if (afterLanguage)
        m_pages->holdForFirstStart();
    return afterLanguage;
}

void UserInteractionManager::requestBannerIfNone() {
    if (!m_banner->bannerShown())
        RunBannerService();
}

int UserInteractionManager::getGroupSelectionStopFlag() {
    return m_pages->getGroupSelectionStopFlag();
}

void UserInteractionManager::slot_handleSettingsChanged(bool firstStart) {
    RefreshDeviceInformation();
    ChangeLayoutDirection();
    // The user's Save asked for the rest of the first start: a request of its own.
    if (firstStart)
        UserRequest::run([this]() { continueFirstStart(); });
    IAccountManager* accounts = AccountManager::instance();
    QString email;
    if (accounts->isLoggedIn() && accounts->getEmail(email) && !email.isEmpty())
        m_pages->views().information->setAccountButtonText(email);
}

void UserInteractionManager::continueFirstStart() {
    m_pages->releaseFirstStartHold();
    setHeaderTitle(QString());
    m_pages->disconnectReturnToWelcome();
    setHeaderTitle(shellText(kWelcomeTitleKey));
    m_pages->setInfoText(shellText(kSelectFunctionKey));
    ShowLogin();
    if (StartFileReader::instance(QString())->getAction() != StartFileReader::Main)
        m_menus.run(&WorkflowController::RunCustomStartWorkflow);
}

} // namespace ZorivanLorix

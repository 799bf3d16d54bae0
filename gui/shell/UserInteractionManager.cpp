#include "gui/shell/UserInteractionManager.h"

#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QMainWindow>
#include <QScreen>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

#include "gui/backend/SharedMemoryChannelOwner.h"
#include "gui/backend/StatusProgress.h"
#include "gui/controllers/ExceptionHandler.h"
#include "gui/core/Constants.h"
#include "gui/core/CriticalError.h"
#include "gui/core/FeatureFlags.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/ProgramEnvironment.h"
#include "gui/core/SettingsManager.h"
#include "gui/errors/ErrorCatalogueSettings.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/shell/LorixSplash.h"
#include "gui/views/common/ProgressView.h"
#include "gui/views/common/WaitView.h"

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
        IUserInteractionManager::registerInstance(theManager);
        SettingsManager::instance(workFolderName, theManager->m_startFile);
    }
    return theManager;
}

void UserInteractionManager::destroy() {
    delete theManager;
}

UserInteractionManager::UserInteractionManager(QMap<QString, QTranslator*>* translators, LorixSplash* splash,
                                               const QString& startFile)
    : m_translators(translators), m_splash(splash), m_startFile(startFile) {}

UserInteractionManager::~UserInteractionManager() {
    m_segmentOwner.reset();
    FeatureFlags::release();
    GetInfoRequestFlag::release();
    if (theManager == this) {
        theManager = nullptr;
        IUserInteractionManager::registerInstance(nullptr);
    }
}

void UserInteractionManager::showSplashStep(int step) {
    if (m_splash)
        m_splash->setSplashPixmap(QPixmap(QStringLiteral(":/Images/startup/splash_screen%1.png").arg(step)));
}

bool UserInteractionManager::init() {
    try {
        m_window.reset(new QMainWindow);
        m_window->setObjectName(QStringLiteral("LorixMainWindow"));
        m_window->setWindowTitle(kGuiBaseName);
        m_window->setWindowIcon(QIcon(QStringLiteral(":/Images/lorix.png")));
        m_window->resize(1000, 700);
        // Until the shell builds the real window, the central area holds the work area with the wait
        // overlay over it, and the progress page in the work area.
        auto* central = new QWidget(m_window.get());
        auto* grid = new QGridLayout(central);
        grid->setContentsMargins(0, 0, 0, 0);
        m_workArea = new QWidget(central);
        m_workArea->setObjectName(QStringLiteral("workArea"));
        grid->addWidget(m_workArea, 0, 0);
        auto* waitView = new WaitView(central);
        waitView->setObjectName(QStringLiteral("waitView"));
        grid->addWidget(waitView, 0, 0);
        waitView->hide();
        auto* progressView = new ProgressView(m_workArea);
        progressView->hide();
        m_window->setCentralWidget(central);
        // The monitor registers itself before any manager that reaches it is initialised.
        StatusProgress* monitor = StatusProgress::instance();
        monitor->init(progressView, waitView);
        connect(monitor, &IStatusProgress::disableLorixMainWindowsButtons_signal, this,
                &UserInteractionManager::slot_disableAllButtons);
        connect(monitor, &IStatusProgress::enableLorixMainWindowsButtons_signal, this,
                &UserInteractionManager::slot_enableAllButtons);
        ExceptionHandler::registerCatchFunctions();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            m_window->move(screen->availableGeometry().center() - m_window->rect().center());
        showSplashStep(1);

        // From here on the store owns the translators.
        SettingsManager::instance()->init(m_translators);
        ErrorCatalogueSettings::setCurrent(
            boost::shared_ptr<ErrorCatalogueSettings>(new StoreCatalogueSettings));
        GuiLogger::instance()->start();
        showSplashStep(2);

        m_segmentOwner.reset(new SharedMemoryChannelOwner(theWorkFolderName()));
        showSplashStep(3);
        FeatureFlags::set(false, false, false, false);
        GetInfoRequestFlag::set(false);

        showSplashStep(4);
        showSplashStep(5);
        if (m_exitRequested)
            return false;
        m_window->show();
        if (m_splash)
            m_splash->finish(m_window.get());
        SettingsManager::clearFolder(SettingsManager::instance()->getGeneralSettings().systemWorkFolder);
        return true;
    } catch (const boost::shared_ptr<CriticalApplicationException>& error) {
        // The program cannot go on: end at once, without the orderly clean-up.
        std::fprintf(stderr, "%s\n", qPrintable(error->getErrorCode()->code));
        std::exit(1);
    }
}

QString UserInteractionManager::getWorkFolderName() const {
    return theWorkFolderName();
}

QWidget* UserInteractionManager::workArea() const {
    return m_workArea;
}

QString UserInteractionManager::startFilePath() const {
    return m_startFile;
}

void UserInteractionManager::setExitRequested() {
    m_exitRequested = true;
}

void UserInteractionManager::setBackupDisabled(bool) {}
void UserInteractionManager::setLogoutDisabled(bool) {}
void UserInteractionManager::setGroupSelectionStopFlag(int) {}
void UserInteractionManager::resetDeviceInformation() {}
void UserInteractionManager::showSavedBanner() {}
void UserInteractionManager::deselectMenuEntry() {}
void UserInteractionManager::slotShowWelcomeWidgetWithoutBannerRequest() {}
void UserInteractionManager::slot_showWelcomeWidget() {}
// Counted: an enable only counts down while more disables are outstanding, and the last one enables
// everything, so nested operations keep the window busy until the outermost ends.
void UserInteractionManager::slot_disableAllButtons() {
    ++m_disableCount;
}

void UserInteractionManager::slot_enableAllButtons() {
    if (m_disableCount > 0)
        --m_disableCount;
}
void UserInteractionManager::RefreshDeviceInformation() {}
void UserInteractionManager::ShowLogin() {}
void UserInteractionManager::Logout() {}
void UserInteractionManager::RunBannerService() {}
void UserInteractionManager::SetBanner() {}

} // namespace ZorivanLorix

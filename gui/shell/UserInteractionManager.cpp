#include "gui/shell/UserInteractionManager.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QMainWindow>
#include <QScreen>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

#include "gui/backend/SharedMemoryChannelOwner.h"
#include "gui/core/Constants.h"
#include "gui/core/CriticalError.h"
#include "gui/core/FeatureFlags.h"
#include "gui/core/GuiLogger.h"
#include "gui/controllers/ExceptionHandler.h"
#include "gui/core/ProgramEnvironment.h"
#include "gui/core/SettingsManager.h"
#include "gui/errors/ErrorCatalogueSettings.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/shell/LorixSplash.h"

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
        // Until the shell builds the real window, its central widget is the work area.
        m_workArea = new QWidget(m_window.get());
        m_workArea->setObjectName(QStringLiteral("workArea"));
        m_window->setCentralWidget(m_workArea);
        ExceptionHandler::registerCatchFunctions();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            m_window->move(screen->availableGeometry().center() - m_window->rect().center());
        showSplashStep(1);

        // From here on the store owns the translators.
        SettingsManager::instance()->init(m_translators);
        ErrorCatalogueSettings::setCurrent(boost::shared_ptr<ErrorCatalogueSettings>(new StoreCatalogueSettings));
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
void UserInteractionManager::setBannerRequested(bool requested) {
    m_bannerRequested = requested;
}
void UserInteractionManager::deselectMenuEntry() {}
void UserInteractionManager::slotShowWelcomeWidgetWithoutBannerRequest() {}
void UserInteractionManager::slot_showWelcomeWidget() {}
void UserInteractionManager::slot_disableAllButtons() {}
void UserInteractionManager::slot_enableAllButtons() {}
void UserInteractionManager::RefreshDeviceInformation() {}
void UserInteractionManager::ShowLogin() {}
void UserInteractionManager::Logout() {}
void UserInteractionManager::RunBannerService() {}
void UserInteractionManager::SetBanner() {}

} // namespace ZorivanLorix

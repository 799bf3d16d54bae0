// The welcome page's banner, the feedback and beta screens, and the way out of the program.
#include <QEventLoop>

#include "gui/core/ISettingsManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"
#include "gui/server/BannerService.h"
#include "gui/shell/ShellTexts.h"
#include "gui/shell/StandInCalls.h"
#include "gui/shell/UserInteractionManager.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/common/WelcomeView.h"

namespace ZorivanLorix {

void UserInteractionManager::RunBannerService() {
    if (!m_bannerService)
        return;
    QEventLoop loop;
    bool saved = false;
    const QMetaObject::Connection connection =
        connect(m_bannerService.get(), &BannerService::pixmapSaved, &loop, [&saved, &loop]() {
            saved = true;
            loop.quit();
        });
    m_bannerService->requestBanner();
    if (!saved)
        loop.exec();
    disconnect(connection);
    SetBanner();
}

void UserInteractionManager::SetBanner() {
    const QPixmap* picture = m_bannerService ? m_bannerService->getBannerPixmap() : nullptr;
    // A download that failed leaves a pixmap without a picture: the welcome page then asks again.
    if (picture && picture->isNull())
        picture = nullptr;
    if (picture && !m_bannerPicture) {
        m_bannerPicture.reset(new QPixmap(*picture));
        m_bannerLink = m_bannerService->getBannerLink();
    }
    if (picture) {
        m_bannerShown = true;
        m_views.welcome->setBanner(*picture, m_bannerService->getBannerLink());
    }
    // The language choice of a first start goes on to the settings once the banner is in place.
    if (m_settingsAfterLanguage)
        slot_settingsWidgetHandler();
}

void UserInteractionManager::showSavedBanner() {
    if (!m_bannerPicture)
        return;
    m_bannerShown = true;
    m_views.welcome->setBanner(*m_bannerPicture, m_bannerLink);
}

void UserInteractionManager::setBannerRequested(bool requested) {
    m_bannerShown = requested;
}

void UserInteractionManager::slot_showFeedback() {
    resetToWelcomePage();
    setHeaderTitle(shellText(kFeedbackTitleKey));
    recordStandInCall(QStringLiteral("FeedbackController::ShowView(opened at start: false)"));
}

void UserInteractionManager::slot_feedbackClickHandler(bool openedAtStart) {
    setHeaderTitle(shellText(kFeedbackTitleKey));
    recordStandInCall(QStringLiteral("FeedbackController::ShowView(opened at start: %1)")
                          .arg(openedAtStart ? QStringLiteral("true") : QStringLiteral("false")));
}

void UserInteractionManager::slot_BetaScreenExit() {
    slot_enableAllButtons();
    runInitialWorkflow();
}

void UserInteractionManager::slot_exitHandler() {
    // Never in the middle of a server exchange: its answer would reach a program being torn down.
    if (m_statusProgress->isNetworkOperationRunning())
        return;
    const bool askOnExit = m_settingsManager->getUserSettings().askOnExit;
    // The exit questions are not part of the program yet: the stand-in leaves as if the user agreed.
    recordStandInCall(QStringLiteral("ExitController::startExit(%1)")
                          .arg(askOnExit ? QStringLiteral("true") : QStringLiteral("false")));
    m_window->close();
}

void UserInteractionManager::slot_doNotAskOnExitChecked() {
    try {
        UserSettingsRecord settings = m_settingsManager->getUserSettings();
        settings.askOnExit = false;
        m_settingsManager->setUserSettings(settings);
    } catch (const boost::shared_ptr<CriticalApplicationException>& error) {
        handleCriticalException(error);
    }
}

void UserInteractionManager::setExitRequested() {
    m_exitRequested = true;
}

} // namespace ZorivanLorix

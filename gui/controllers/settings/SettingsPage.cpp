/*
 * Puts the settings page on the work area and links its controller to the rest of the window.
 * Construction initialises the controller and connects its signals; open() then asks the shell
 * whether this is the first start and passes the answer to the controller. The same flag comes
 * back with the controller's saved signal and decides in saved() whether the window returns to the
 * welcome page.
 */
#include "gui/controllers/settings/SettingsPage.h"

#include "gui/controllers/PageViews.h"
#include "gui/core/IMenuRoads.h"
#include "gui/core/IWorkArea.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/WelcomeView.h"
#include "gui/views/features/language/LanguageSelectionView.h"
#include "gui/views/features/settings/SettingsView.h"

namespace ZorivanLorix {

SettingsPage::SettingsPage(IWorkArea& work, const Views& views, Roads roads)
    : SettingsPage(work, views, std::move(roads), ControllerPeers()) {}

SettingsPage::SettingsPage(IWorkArea& work, const Views& views, Roads roads, const ControllerPeers& managers)
    : m_work(work), m_views(views), m_roads(std::move(roads)),
      m_controller(new SettingsController(managers)) {
    // Runs before the connections because it ends the start when a required view is missing, and
    // views.page is used as a sender just below.
    m_controller->init(views.page, views.languageSelection);
    SettingsController* controller = m_controller.get();
    // The controller is the context object of these connections, so they end with it. It is the
    // last declared member and is destroyed first, while the references and roads the lambdas
    // reach through this still exist.
    QObject::connect(views.page, &SettingsView::quitButtonClicked, controller,
                     [this]() { m_work.resetToWelcomePage(); });
    QObject::connect(controller, &SettingsController::disableLorixMainWindowsButtons_signal, controller,
                     [this]() { m_work.disableAllButtons(); });
    QObject::connect(controller, &SettingsController::enableLorixMainWindowsButtons_signal, controller,
                     [this]() { m_work.enableAllButtons(); });
    QObject::connect(controller, &SettingsController::signal_settingsSaved, controller,
                     [this](bool firstStart) { saved(firstStart); });
}

SettingsPage::~SettingsPage() = default;

void SettingsPage::open() {
    m_work.setHeaderTitle(
        pageText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1333||Settings")));
    // Without an opening road the visit counts as a later one.
    const bool firstStart = m_roads.opening && m_roads.opening();
    m_controller->ShowView(firstStart);
    m_work.setInfoText(
        pageText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager",
                                   "1428||Connect your ZORIVAN device to your computer with a USB "
                                   "cable. Alternatively you can insert the "
                                   "memory card with the ZORIVAN software into the card reader of "
                                   "your computer. Then select the drive in "
                                   "question.")));
}

void SettingsPage::saved(bool firstStart) {
    // The shell's part runs for both kinds of save, so it must stay ahead of the first-start
    // return.
    if (m_roads.saved)
        m_roads.saved(firstStart);
    // The first start goes on in the shell, which sets its own page.
    if (firstStart)
        return;
    // Menu and welcome view are optional; the title and info text are set even without them.
    if (m_views.menu)
        m_views.menu->DeselectMenuEntry();
    if (m_views.welcome) {
        m_views.welcome->raise();
        m_views.welcome->show();
    }
    m_work.setHeaderTitle(
        pageText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1313||Welcome")));
    m_work.setInfoText(pageText(
        QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1312||Select the function you want.")));
}

std::unique_ptr<IFeaturePage> SettingsPage::make(IWorkArea& work, const PageViews& views, IMenuRoads& table) {
    Views own;
    own.page = views.settings;
    own.languageSelection = views.languageSelection;
    own.menu = views.menu;
    own.welcome = views.welcome;
    Roads roads;
    // Both roads hold the table by reference, so it must outlive the page.
    roads.opening = [&table]() { return table.settingsOpening(); };
    roads.saved = [&table](bool firstStart) { table.settingsSaved(firstStart); };
    return std::make_unique<SettingsPage>(work, own, roads);
}

} // namespace ZorivanLorix

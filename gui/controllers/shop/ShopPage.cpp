/*
 * Wraps a ShopController and a web view the window owns as one feature page with three ways in.
 * The plain opening and the start file's opening both prepare the view and then ask the controller
 * for a different page. The background opening skips that preparation and blocks in a local event
 * loop until the controller reports the end of loading. When the controller asks for the welcome
 * widget, the request goes on to the work area.
 */
#include "gui/controllers/shop/ShopPage.h"

#include <QEventLoop>
#include <QWebEngineView>

#include "gui/controllers/PageViews.h"
#include "gui/controllers/shop/ShopController.h"
#include "gui/core/IMenuRoads.h"
#include "gui/core/IWorkArea.h"
#include "gui/views/common/LorixMainMenu.h"

namespace ZorivanLorix {

ShopPage::ShopPage(IWorkArea& work, QWebEngineView& view, Roads roads)
    : ShopPage(work, view, std::move(roads), ControllerPeers()) {}

ShopPage::ShopPage(IWorkArea& work, QWebEngineView& view, Roads roads, const ControllerPeers& managers)
    : m_work(work), m_view(view), m_roads(std::move(roads)),
      m_controller(new ShopController(work, managers)) {
    m_controller->init(&m_view);
    QObject::connect(m_controller.get(), &ShopController::ShowWelcomeWidgetSignal, m_controller.get(),
                     [this]() { m_work.returnToWelcomePage(); });
}

// Defined here, where ShopController is a complete type: the header only forward-declares it, and
// unique_ptr cannot delete an incomplete type.
ShopPage::~ShopPage() = default;

void ShopPage::prepareView() {
    m_view.setMouseTracking(true);
    m_view.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_work.setHeaderTitle(QString());
}

void ShopPage::open() {
    prepareView();
    m_controller->ShowView(false);
}

void ShopPage::openFromStart() {
    prepareView();
    if (m_roads.markMenuEntry)
        m_roads.markMenuEntry();
    m_controller->ShowCustomPage();
}

void ShopPage::reset() {
    m_view.hide();
}

std::unique_ptr<IFeaturePage> ShopPage::fromStartEntry() {
    return std::make_unique<FeatureEntry>(Gate::Registration, [this]() { openFromStart(); });
}

void ShopPage::loadInBackground() {
    QEventLoop loop;
    // The controller also ends a visit that loads nothing, possibly before the loop runs.
    bool finished = false;
    // Connected before ShowView, because the signal may come during that call: finished is then
    // already true and exec is skipped, which would otherwise wait for a quit that has passed.
    const QMetaObject::Connection connection =
        QObject::connect(m_controller.get(), &ShopController::ShopFinishLoading, &loop, [&finished, &loop]() {
            finished = true;
            loop.quit();
        });
    m_controller->ShowView(true);
    if (!finished)
        loop.exec();
    QObject::disconnect(connection);
}

std::unique_ptr<IFeaturePage> ShopPage::backgroundLoadEntry() {
    return std::make_unique<FeatureEntry>(Gate::None, [this]() { loadInBackground(); });
}

std::unique_ptr<IFeaturePage> ShopPage::make(IWorkArea& work, const PageViews& views, IMenuRoads&) {
    // A missing view, or one of another type, casts to null, and the caller then gets no page.
    auto* view = qobject_cast<QWebEngineView*>(views.shopWebView);
    if (!view)
        return nullptr;
    Roads roads;
    roads.markMenuEntry = sideMenuCall(views, &LorixMainMenu::HighlightShopMenuEntry);
    return std::make_unique<ShopPage>(work, *view, roads);
}

} // namespace ZorivanLorix

#include "gui/controllers/shop/ShopPage.h"

#include <QWebEngineView>

#include "gui/controllers/shop/ShopController.h"
#include "gui/core/IWorkArea.h"

namespace ZorivanLorix {

namespace {
class FromStart : public IFeaturePage {
public:
    explicit FromStart(std::function<void()> opening) : m_opening(std::move(opening)) {}
    Gate gate() const override { return Gate::Registration; }
    void open() override { m_opening(); }
    // The shop page's own reset hides what this entry showed.
    void reset() override {}

private:
    std::function<void()> m_opening;
};
} // namespace

ShopPage::ShopPage(IWorkArea& work, QWebEngineView& view, Roads roads)
    : ShopPage(work, view, std::move(roads), Managers()) {}

ShopPage::ShopPage(IWorkArea& work, QWebEngineView& view, Roads roads, const Managers& managers)
    : m_work(work), m_view(view), m_roads(std::move(roads)),
      m_controller(new ShopController(managers.settings, managers.devices, managers.monitor, managers.queries,
                                      managers.accounts)) {
    m_controller->init(&m_view);
    QObject::connect(m_controller.get(), &ShopController::ShowWelcomeWidgetSignal, m_controller.get(),
                     [this]() { m_work.returnToWelcomePage(); });
}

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
    return std::make_unique<FromStart>([this]() { openFromStart(); });
}

} // namespace ZorivanLorix

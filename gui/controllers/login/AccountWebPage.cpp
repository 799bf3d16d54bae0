#include "gui/controllers/login/AccountWebPage.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWidget>

#include "gui/core/GuiLogger.h"
#include "gui/core/ProgramEnvironment.h"
#include "gui/errors/LinkOpener.h"

namespace ZorivanLorix {

namespace {
// How long after the user's click or key a navigation counts as the user's (the browser's own window
// for what a user's action allows a page).
const int kUserActionMilliseconds = 5000;
} // namespace

AccountWebPage::AccountWebPage(QObject* parent)
    // A profile made without a name is off the record: cookies, cache and storage stay in memory.
    : QWebEnginePage(new QWebEngineProfile, parent) {
    // Freed with the page, after it: a profile must outlive its pages.
    profile()->setParent(this);
    // The view's input goes to a widget the engine makes inside it when it likes: the user's clicks are
    // seen on their way there.
    qApp->installEventFilter(this);
}

AccountWebPage::~AccountWebPage() {
    qApp->removeEventFilter(this);
}

void AccountWebPage::applyViewSettings(QWebEngineView& view) {
    QWebEngineSettings* settings = view.settings();
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, true);
    view.setContextMenuPolicy(Qt::PreventContextMenu);
    view.update();
}

void AccountWebPage::setSiteHost(const QString& host) {
    m_siteHost = host;
}

bool AccountWebPage::takeLeftSite() {
    const bool left = m_leftSite;
    m_leftSite = false;
    return left;
}

bool AccountWebPage::isInOwnView(QObject* watched) const {
    if (!watched->isWidgetType())
        return false;
    QWebEngineView* view = QWebEngineView::forPage(this);
    QWidget* widget = static_cast<QWidget*>(watched);
    return view && (widget == view || view->isAncestorOf(widget));
}

bool AccountWebPage::eventFilter(QObject* watched, QEvent* event) {
    bool acted = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        acted = button == Qt::LeftButton || button == Qt::MiddleButton;
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        acted = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    }
    if (acted && isInOwnView(watched)) {
        m_userActed = true;
        m_userActedUntil = QDeadlineTimer(timeoutMilliseconds(kUserActionMilliseconds));
    }
    return QWebEnginePage::eventFilter(watched, event);
}

bool AccountWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (!isMainFrame)
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    // One action of the user starts one navigation at most.
    const bool byUser = m_userActed && !m_userActedUntil.hasExpired() &&
                        (type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted);
    m_userActed = false;
    if (url.host().compare(m_siteHost, Qt::CaseInsensitive) == 0) {
        m_refusalLogged = false; // a new page of the site
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }
    m_leftSite = true;
    if (byUser) {
        GuiLogger::instance()->addEntry(QStringLiteral("Link opened in the desktop's browser: ") +
                                        url.toString());
        LinkOpener::open(url.toString());
        return false;
    }
    ++m_refused;
    if (!m_refusalLogged) {
        m_refusalLogged = true;
        GuiLogger::instance()->addEntry(QStringLiteral("Navigation away from the site refused, the user did not "
                                                       "start it (further ones on this page are not logged): ") +
                                        url.toString());
    }
    return false;
}

} // namespace ZorivanLorix

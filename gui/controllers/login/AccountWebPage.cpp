#include "gui/controllers/login/AccountWebPage.h"

#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "gui/errors/LinkOpener.h"

namespace ZorivanLorix {

AccountWebPage::AccountWebPage(QObject* parent)
    // A profile made without a name is off the record: cookies, cache and storage stay in memory.
    : QWebEnginePage(new QWebEngineProfile, parent) {
    // Freed with the page, after it: a profile must outlive its pages.
    profile()->setParent(this);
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

bool AccountWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (!isMainFrame || url.host().compare(m_siteHost, Qt::CaseInsensitive) == 0)
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    LinkOpener::open(url.toString());
    m_leftSite = true;
    return false;
}

} // namespace ZorivanLorix

#include "gui/controllers/login/AccountWebPage.h"

#include <QWebEngineProfile>

#include "gui/errors/LinkOpener.h"

namespace ZorivanLorix {

AccountWebPage::AccountWebPage(QObject* parent)
    // A profile made without a name is off the record: cookies, cache and storage stay in memory.
    : QWebEnginePage(new QWebEngineProfile, parent) {
    // Freed with the page, after it: a profile must outlive its pages.
    profile()->setParent(this);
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

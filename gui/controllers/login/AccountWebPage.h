#pragma once
// The page of the account web view: nothing of it is kept on disk (a profile of its own, off the
// record), no plug-ins, no windows opened by scripts, and a link to a host other than the site's opens
// in the desktop's browser instead, but only when the user clicked it (or pressed Enter or Space in the
// view just before): a navigation away from the site that a script, a redirect or a form sent on its own
// started is refused, so a page can never open browser windows without the user. Each link handed to
// the desktop is logged; the refused ones once per page shown.

#include <QDeadlineTimer>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>

class QEvent;
class QWebEngineView;

namespace ZorivanLorix {

class AccountWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit AccountWebPage(QObject* parent);
    ~AccountWebPage() override;

    // The settings of a view that shows the site's pages: images and scripts, no plug-ins, no windows
    // opened by scripts, no context menu.
    static void applyViewSettings(QWebEngineView& view);

    // The host that pages may navigate within; empty allows none.
    void setSiteHost(const QString& host);
    // Whether the last load ended because a navigation left the site (a clicked link went to the
    // desktop's browser instead, or a navigation nobody clicked was refused); asking clears it.
    bool takeLeftSite();
    // How many navigations away from the site were refused because the user did not start them.
    int refusedNavigations() const { return m_refused; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    // Notes the user's clicks and keys in this page's view.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isInOwnView(QObject* watched) const;

    QString m_siteHost;
    bool m_leftSite = false;
    // Set by a click or key of the user in the view, taken by the next navigation of the main frame
    // within a few seconds.
    bool m_userActed = false;
    QDeadlineTimer m_userActedUntil;
    bool m_refusalLogged = false;
    int m_refused = 0;
};

} // namespace ZorivanLorix

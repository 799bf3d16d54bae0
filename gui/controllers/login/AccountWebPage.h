#pragma once
// The page of the account web view: nothing of it is kept on disk (a profile of its own, off the
// record), no plug-ins, no windows opened by scripts, and a navigation to a host other than the site's
// opens in the desktop's browser instead, but only when the user started it: the link or form the user's
// click, Enter or Space in the view hit, and the server's redirects that follow it. A navigation away
// from the site that the page starts by itself (a script, a timer, a click the page makes, a redirect of
// a navigation the user did not start) is refused. Each link handed to the desktop is logged; the
// refused ones once per page shown. How a navigation is told to be the user's: AccountWebPageNavigations.
// The page's dialogs (alert, confirm, prompt and the question whether to leave it) are answered here and
// never shown: a page that asks again as soon as one is closed would hold the program, and the engine's
// dialogs are titled with the page's whole address, whose query carries the account's e-mail and
// password. The first of each page is logged with the host that asked.

#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <memory>

#include "gui/controllers/login/AccountWebPageNavigations.h"

class QEvent;
class QPointF;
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
    // How many navigations away from the site were refused because the user did not start it.
    int refusedNavigations() const { return m_refused; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    // Notes the user's clicks and keys in this page's view.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;

private:
    bool isOwnInputWidget(QObject* watched) const;
    // how: 'click' (the left button), 'button' (another one), 'enter', 'space' or 'key' (another key).
    void askWhatInputHits(const QString& how, const QPointF& position);
    void decided(AccountWebPageNavigations::Outcome outcome, const QUrl& url);
    // what: the dialog and the answer it got, logged after the host.
    void dialogAnswered(const QUrl& securityOrigin, const QString& what);

    QString m_siteHost;
    bool m_leftSite = false;
    bool m_refusalLogged = false;
    bool m_dialogLogged = false;
    int m_refused = 0;
    // Shared with the page's answers, which may come while the page is being destroyed.
    std::shared_ptr<AccountWebPageNavigations> m_navigations;
};

} // namespace ZorivanLorix

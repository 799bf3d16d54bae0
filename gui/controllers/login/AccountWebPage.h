#pragma once
// The page of the account web view: nothing of it is kept on disk (a profile of its own, off the
// record), no plug-ins, no windows opened by scripts, and a navigation to a host other than the site's
// opens in the desktop's browser instead, but only when the user started it: the link or form the user's
// click, Enter or Space in the view hit, and the server's redirects that follow it. A navigation away
// from the site that the page starts by itself (a script, a timer, a click the page makes, a redirect of
// a navigation the user did not start) is refused. Each link handed to the desktop is logged; the
// refused ones once per page shown. How a navigation is told to be the user's: AccountWebPageNavigations.
// The page's own dialogs (alert, confirm, prompt) are shown as a browser shows them, in a dialog of the
// window titled with where they come from (the host that asks, or the host of the page the user opened
// for a part of it without an address), and their answers go back to the page; which ones reach the user
// is AccountWebPageDialogs' rule, which is told when the user opens a page (the program's load, at the
// user's choice, or the user's own link or form within the site), and the others are answered here (an
// alert taken as read, the rest Cancel), the first of each page the user opened logged with who asked. A
// page's dialog while its view is not shown (a page loading in the background, one the user left) or while
// an error window waits for its answer (the work area tells) is answered the same way. The question whether
// to leave a page is answered Leave: the user or the program asked to go elsewhere. The file chooser opens
// only for the user's own click (or Enter or Space) on a file field or its label, in that event's own turn:
// the page tells only after the chooser is asked for, so every chooser is refused first, and the page opens
// the user's one again (within the activation the user's click gave), which then shows; one the page opens by
// itself is refused, the first of each page logged.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWebEnginePage>
#include <memory>
#include <optional>

#include "gui/controllers/login/AccountWebPageDialogs.h"
#include "gui/controllers/login/AccountWebPageNavigations.h"
#include "gui/views/common/PageDialogView.h"

class QEvent;
class QPointF;
class QWebEngineView;

namespace ZorivanLorix {

class IWorkArea;

class AccountWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    AccountWebPage(IWorkArea& work, QObject* parent);
    ~AccountWebPage() override;

    // The settings of a view that shows the site's pages: images and scripts, no plug-ins, no windows
    // opened by scripts, no context menu.
    static void applyViewSettings(QWebEngineView& view);

    // The host that pages may navigate within; empty allows none.
    void setSiteHost(const QString& host);
    // The hosts of the program's own servers (ownServerHosts): no dialog of another host is titled so
    // that it reads as one of them.
    void setOwnHosts(const QStringList& hosts) { m_ownHosts = hosts; }
    // Whether the last load ended because a navigation left the site (a clicked link went to the
    // desktop's browser instead, or a navigation nobody clicked was refused); asking clears it.
    bool takeLeftSite();
    // How many navigations away from the site were refused because the user did not start it.
    int refusedNavigations() const { return m_refused; }
    // How many file choosers the page asked for by itself were refused.
    int refusedChoosers() const { return m_refusedChoosers; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    // Notes the user's clicks and keys in this page's view.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;

private:
    bool isOwnInputWidget(QObject* watched) const;
    // how: 'click' (the left button), 'button' (another one), 'enter', 'space' or 'key' (another key).
    void askWhatInputHits(const QString& how, const QPointF& position);
    void decided(AccountWebPageNavigations::Outcome outcome, const QUrl& url);
    // The user's answer to the page's question, or none when the question is answered without a window.
    std::optional<PageDialogView::Answer> askUser(PageDialogView::Kind kind, const QUrl& securityOrigin,
                                                  const QString& text, const QString& defaultText);
    // what: the dialog and the answer it got without a window, logged after who asked.
    void dialogAnswered(const QUrl& securityOrigin, const QString& what);
    AccountWebPageDialogs::Asker asker(const QUrl& securityOrigin) const;
    // The user opened a page: its dialogs start afresh.
    void userOpenedPage();
    // The page said whether the user's own click opened the file chooser it asked for.
    void chooserAnswered(bool byUser);

    IWorkArea& m_work;
    QString m_siteHost;
    QStringList m_ownHosts;
    bool m_leftSite = false;
    bool m_refusalLogged = false;
    bool m_dialogLogged = false;
    bool m_chooserLogged = false;
    // The next file chooser is the one the page opens again for the user's click.
    bool m_chooserGranted = false;
    AccountWebPageDialogs m_dialogs;
    int m_refused = 0;
    int m_refusedChoosers = 0;
    // Shared with the page's answers, which may come while the page is being destroyed.
    std::shared_ptr<AccountWebPageNavigations> m_navigations;
    // Gone when the page goes: the page's later answers find it gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace ZorivanLorix

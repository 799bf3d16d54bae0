#pragma once
// Which of a web page's own dialogs (alert, confirm, prompt) reach the user, as a browser decides it.
// A page's question is shown, titled with where it comes from and never with its address (the shop's
// query carries the account's e-mail and password): its origin, named so that a frame of another origin
// cannot pass for the shop or the account server (ShownOrigin). A page here is what the user opened: the
// one the program opened at the user's choice, or the one the user's click on a link or form led to; the
// page's own navigations (a reload, a script's, a refresh, a form it sends, a step in its history) keep
// it the same page. Every question of a page is shown until the user stops the page's dialogs, which the
// dialog offers from the page's second shown question on: a page that asks again as soon as it is
// answered (alert() in a loop, or an alert and a reload) is stopped there, and the user reaches the
// window's menu again.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace ZorivanLorix {

class AccountWebPageDialogs {
public:
    // Where a question comes from, as the user is told.
    struct Asker {
        // The origin as shown (shownOrigin): its host, and its port unless that is its scheme's own.
        QString host;
        // A part of the page without an address of its own asks (a data:, about: or sandboxed frame);
        // the host is the page's origin.
        bool partWithoutAddress = false;
    };

    // The user opened a page: its dialogs are counted from none and are not stopped.
    void pageOpened();
    // Whether the page's next question is shown: not once the user stopped the page's dialogs.
    bool mayShow() const { return !m_stopped; }
    // Whether a question shown now offers to stop the page's further dialogs.
    bool offersStop() const { return m_shown > 0; }
    // The user answered a shown question; stop: the user stopped the page's further dialogs.
    void answered(bool stop);

    // Who asks: the origin of the page or frame that asks (securityOrigin, as the engine gives it), or,
    // for one without a host, the origin of the page the user opened (its address, else the site's host);
    // no host is named as one of ownHosts (ownServerHosts) that is not that host.
    static Asker asker(const QUrl& securityOrigin, const QUrl& page, const QString& siteHost,
                       const QStringList& ownHosts);
    // The dialog's title, in the user's language: the asker, never empty.
    static QString title(const Asker& asker);
    // The asker as the log names it.
    static QString logged(const Asker& asker);

private:
    int m_shown = 0;
    bool m_stopped = false;
};

} // namespace ZorivanLorix

#pragma once
// Which of a web page's own dialogs (alert, confirm, prompt) reach the user, as a browser decides it.
// A page's question is shown, titled with where it comes from and never with its address (the shop's
// query carries the account's e-mail and password): its origin, named so that a frame of another origin
// cannot pass for the shop (ShownOrigin). A page here is what the user opened: the one the
// program opened at the user's choice, or the one the user's click on a link or form led to; the page's
// own navigations (a reload, a script's, a refresh, a form it sends, a step in its history) keep it the
// same page. From a page's second shown dialog on, the dialog offers to stop the page's dialogs. Once
// stopped, or when the page asks again within a moment of the last answer, the dialog is answered without
// a window: a page that asks again as soon as it is answered (alert() in a loop, or an alert and a
// reload) would otherwise leave the user no moment to reach the window's menu. The moment counts from
// every answer, shown or not, and across pages, so such a loop stays answered without a window for as
// long as it runs.

#include <QString>
#include <QUrl>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace ZorivanLorix {

class AccountWebPageDialogs {
public:
    // Milliseconds on a clock that never goes back.
    using Clock = std::function<qint64()>;
    // How long after an answer the page's next question is answered without a window.
    static constexpr qint64 kMomentMs = 1000;

    // Where a question comes from, as the user is told.
    struct Asker {
        // The origin as shown (shownOrigin): its host, and its port unless that is its scheme's own.
        QString host;
        // A part of the page without an address of its own asks (a data:, about: or sandboxed frame);
        // the host is the page's origin.
        bool partWithoutAddress = false;
    };

    // Without a clock, the steady clock of the system.
    explicit AccountWebPageDialogs(Clock clock = {});

    // The user opened a page: its dialogs are counted from none and are not stopped.
    void pageOpened();
    // Whether the page's next question is shown.
    bool mayShow() const;
    // Whether a question shown now offers to stop the page's further dialogs.
    bool offersStop() const { return m_shown > 0; }
    // The user answered a shown question; stop: the user stopped the page's further dialogs.
    void answered(bool stop);
    // A question was answered without a window.
    void answeredWithoutWindow();

    // Who asks: the origin of the page or frame that asks (securityOrigin, as the engine gives it), or,
    // for one without a host, the origin of the page the user opened (its address, else the site's host).
    static Asker asker(const QUrl& securityOrigin, const QUrl& page, const QString& siteHost);
    // The dialog's title, in the user's language: the asker, never empty.
    static QString title(const Asker& asker);
    // The asker as the log names it.
    static QString logged(const Asker& asker);

private:
    Clock m_clock;
    int m_shown = 0;
    bool m_stopped = false;
    std::optional<qint64> m_lastAnswer;
};

} // namespace ZorivanLorix

#pragma once
// Which of a web page's own dialogs (alert, confirm, prompt) reach the user, as a browser decides it.
// A page's question is shown, titled with the host that asks and never with its address (the shop's
// query carries the account's e-mail and password). From a document's second shown dialog on, the dialog
// offers to stop that document's dialogs. Once stopped, or when the page asks again within a moment of
// the last answer, the dialog is answered without a window: a page that asks again as soon as it is
// answered (alert() in a loop, or an alert and a reload) would otherwise leave the user no moment to
// reach the window's menu. The moment counts from every answer, shown or not, and across documents, so
// such a loop stays answered without a window for as long as it runs.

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

    // Without a clock, the steady clock of the system.
    explicit AccountWebPageDialogs(Clock clock = {});

    // A new document is loading: its dialogs are counted from none and are not stopped.
    void newDocument();
    // Whether the page's next question is shown.
    bool mayShow() const;
    // Whether a question shown now offers to stop the document's further dialogs.
    bool offersStop() const { return m_shown > 0; }
    // The user answered a shown question; stop: the user stopped the document's further dialogs.
    void answered(bool stop);
    // A question was answered without a window.
    void answeredWithoutWindow();

    // The dialog's title: the host of the page that asks, nothing of its address.
    static QString title(const QUrl& securityOrigin) { return securityOrigin.host(); }

private:
    Clock m_clock;
    int m_shown = 0;
    bool m_stopped = false;
    std::optional<qint64> m_lastAnswer;
};

} // namespace ZorivanLorix

#pragma once
// Which navigations of the account web page's main frame the user started, told from what the page
// answers about them. The engine names no initiator, so the page is asked twice, each time from its own
// script world where the page's scripts cannot reach:
// - at each input event of the user in the view (before the page gets it), where the link or form the
//   event hit leads: the element under the pointer, or the element in focus for a key;
// - at each navigation, which navigations the document itself started since it was last asked, each
//   with whether the user's activation of a link or form started it (a trusted click, Enter or Space, in
//   that event's own turn: a script cannot make one, and a timer runs in a turn of its own) and the page
//   did not cancel it.
// A navigation is the user's when its document started it by the user's activation and it goes where
// the link or form of one of the user's recent input events leads (that event used up by it); a server's
// redirect of that navigation is the user's too. What the user's activation allowed goes with the
// navigation it started: a navigation is matched to the last one its document started to its address,
// and every one started before that is gone (a frame navigates to one page at a time), so a navigation
// the page cancelled, or one that never came, cannot be claimed by the page's own later navigation to the
// same address. A navigation the document started by script is never
// the user's, even where the engine types it as a redirect (a page that replaces its own address does
// that). A navigation the document did not start and that continues the last one while its document
// still shows is taken as that navigation's server redirect, unless the user's input went into a frame
// of that document (a frame of another site may send the top page away without the top document seeing
// it) or the document started more navigations than are kept.
//
// The answers come back in the order asked, later than the engine wants the navigation accepted or
// refused; the navigations are therefore decided here in their order once every answer they depend on
// has come (the view's accepting and refusing does not wait: a navigation to another host is refused in
// the view either way, and one within the site is followed either way). An answer that will never come
// (its document went before it answered) is known as such when a later one comes, and counts as empty,
// which makes no navigation the user's.

#include <QList>
#include <QString>
#include <QUrl>
#include <deque>
#include <functional>
#include <optional>

namespace ZorivanLorix {

class AccountWebPageNavigations {
public:
    // What the page said about the element an input event of the user hit.
    struct InputAnswer {
        QString document; // the id of the answering document; empty: no answer
        bool inFrame = false;
        QUrl address;      // where the link or form leads; empty: the event hit neither
        bool form = false; // a form's address: the navigation's query is the form's data
    };
    struct Started {
        QUrl url;
        bool byUser = false;
    };
    // What the page said when asked about a navigation.
    struct NavigationAnswer {
        QString document;
        QList<Started> started; // since the document was last asked
        bool overflow = false;  // it started more than it keeps
    };
    enum class Kind { LinkOrForm, Redirect, Other };
    enum class Outcome {
        SitePage,      // a navigation within the site that the user did not start, followed in the view
        UsersSitePage, // the user's navigation within the site, followed in the view
        ToDesktop,     // the user's navigation to another host
        Refused        // a navigation to another host that the user did not start
    };
    using Decided = std::function<void(Outcome, const QUrl&)>;

    explicit AccountWebPageNavigations(Decided decided);

    // Each returns the number of the question the page is asked; answers are given with that number.
    int inputArrived();
    void inputAnswered(int question, const InputAnswer& answer);
    int navigationRequested(const QUrl& url, Kind kind, bool leavesSite);
    void navigationAnswered(int question, const NavigationAnswer& answer);
    // The page's renderer went away: no question asked so far will be answered.
    void answersLost();

private:
    struct Input {
        int question = 0;
        bool answered = false;
        InputAnswer answer;
        bool used = false;
    };
    struct Navigation {
        int question = 0;
        QUrl url;
        Kind kind = Kind::Other;
        bool leavesSite = false;
        int lastInput = 0; // the last input question asked before it
        bool answered = false;
        NavigationAnswer answer;
    };
    struct Pooled {
        QString document;
        Started started;
    };
    struct Chain {
        QString document;
        bool byUser = false;
    };

    void markEarlierLost(int question);
    void decideReady();
    bool inputsAnswered(int lastInput) const;
    bool byUserInput(const Navigation& navigation, const QString& document);
    void decide(const Navigation& navigation);
    void taint(const QString& document);
    bool tainted(const QString& document) const;

    Decided m_decided;
    int m_nextQuestion = 1;
    int m_lastInput = 0;
    std::deque<Input> m_inputs;
    std::deque<Navigation> m_navigations;
    std::deque<Pooled> m_started;
    std::deque<QString> m_tainted;
    std::optional<Chain> m_chain;
};

} // namespace ZorivanLorix

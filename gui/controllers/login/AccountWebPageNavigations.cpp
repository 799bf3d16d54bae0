#include "gui/controllers/login/AccountWebPageNavigations.h"

#include <algorithm>

namespace ZorivanLorix {

namespace {
// Input events kept for the navigations they may start: a click's navigation comes a few events later
// at most, and each kept event costs nothing.
const std::size_t kKeptInputs = 8;
// Navigations a document started that no navigation request has claimed yet (a script may start many
// that end before they reach the engine). One that has to go taints its document instead: its
// navigation, should it still come, would otherwise look like a server's redirect.
const std::size_t kKeptStarted = 64;
const std::size_t kKeptTainted = 16;

bool leadsTo(const AccountWebPageNavigations::InputAnswer& input, const QUrl& url) {
    if (!input.form)
        return url == input.address;
    // A form sent with GET puts its data in the query; one sent with POST keeps its address's.
    const QUrl::FormattingOptions bare = QUrl::RemoveQuery | QUrl::RemoveFragment;
    return url.adjusted(bare) == input.address.adjusted(bare);
}
} // namespace

AccountWebPageNavigations::AccountWebPageNavigations(Decided decided) : m_decided(std::move(decided)) {}

int AccountWebPageNavigations::inputArrived() {
    Input input;
    input.question = m_nextQuestion++;
    m_lastInput = input.question;
    m_inputs.push_back(input);
    return input.question;
}

void AccountWebPageNavigations::inputAnswered(int question, const InputAnswer& answer) {
    markEarlierLost(question);
    for (Input& input : m_inputs) {
        if (input.question == question && !input.answered) {
            input.answered = true;
            input.answer = answer;
            if (answer.inFrame)
                taint(answer.document);
        }
    }
    while (m_inputs.size() > kKeptInputs && m_inputs.front().answered)
        m_inputs.pop_front();
    decideReady();
}

int AccountWebPageNavigations::navigationRequested(const QUrl& url, Kind kind, bool leavesSite) {
    Navigation navigation;
    navigation.question = m_nextQuestion++;
    navigation.url = url;
    navigation.kind = kind;
    navigation.leavesSite = leavesSite;
    navigation.lastInput = m_lastInput;
    m_navigations.push_back(navigation);
    return navigation.question;
}

void AccountWebPageNavigations::navigationAnswered(int question, const NavigationAnswer& answer) {
    markEarlierLost(question);
    for (Navigation& navigation : m_navigations) {
        if (navigation.question == question && !navigation.answered) {
            navigation.answered = true;
            navigation.answer = answer;
        }
    }
    decideReady();
}

void AccountWebPageNavigations::answersLost() {
    markEarlierLost(m_nextQuestion);
    decideReady();
}

void AccountWebPageNavigations::markEarlierLost(int question) {
    // The page answers in the order it is asked: an earlier question still open never will be.
    for (Input& input : m_inputs) {
        if (input.question < question && !input.answered) {
            input.answered = true;
            input.answer = InputAnswer();
        }
    }
    for (Navigation& navigation : m_navigations) {
        if (navigation.question < question && !navigation.answered) {
            navigation.answered = true;
            navigation.answer = NavigationAnswer();
        }
    }
}

bool AccountWebPageNavigations::inputsAnswered(int lastInput) const {
    return std::all_of(m_inputs.begin(), m_inputs.end(), [lastInput](const Input& input) {
        return input.question > lastInput || input.answered;
    });
}

void AccountWebPageNavigations::decideReady() {
    while (!m_navigations.empty() && m_navigations.front().answered &&
           inputsAnswered(m_navigations.front().lastInput)) {
        const Navigation navigation = m_navigations.front();
        m_navigations.pop_front();
        decide(navigation);
    }
}

bool AccountWebPageNavigations::byUserInput(const Navigation& navigation, const QString& document) {
    for (auto input = m_inputs.rbegin(); input != m_inputs.rend(); ++input) {
        if (input->question > navigation.lastInput || input->used || input->answer.document != document ||
            input->answer.address.isEmpty() || !leadsTo(input->answer, navigation.url))
            continue;
        // One input event of the user starts one navigation at most.
        input->used = true;
        return true;
    }
    return false;
}

void AccountWebPageNavigations::decide(const Navigation& navigation) {
    const NavigationAnswer& answer = navigation.answer;
    for (const Started& started : answer.started)
        m_started.push_back(Pooled{answer.document, started});
    if (answer.overflow)
        taint(answer.document);
    while (m_started.size() > kKeptStarted) {
        taint(m_started.front().document);
        m_started.pop_front();
    }
    // A frame navigates to one page at a time, and a navigation its document starts cancels the one
    // before: the navigation is the last one started to its address, and what was started before it
    // never reaches the engine. Those go with it, and with them the user's activation they carried.
    const auto own = std::find_if(m_started.rbegin(), m_started.rend(), [&navigation](const Pooled& pooled) {
        return pooled.started.url == navigation.url;
    });
    if (own != m_started.rend()) {
        const Pooled started = *own;
        m_started.erase(m_started.begin(), own.base());
        const bool byUser = started.started.byUser && navigation.kind == Kind::LinkOrForm &&
                            byUserInput(navigation, started.document);
        m_chain = Chain{started.document, byUser};
    } else if (!(navigation.kind == Kind::Redirect && m_chain && !answer.document.isEmpty() &&
                 m_chain->document == answer.document && !tainted(answer.document))) {
        // Nothing the document started and no server's redirect: the engine's own load, a reload, a
        // step in the history, or a frame's navigation of the top page.
        m_chain = Chain{answer.document, false};
    }
    const bool byUser = m_chain->byUser;
    if (!navigation.leavesSite) {
        m_decided(byUser ? Outcome::UsersSitePage : Outcome::SitePage, navigation.url);
        return;
    }
    // The view refused it: the chain ends here.
    m_chain.reset();
    m_decided(byUser ? Outcome::ToDesktop : Outcome::Refused, navigation.url);
}

void AccountWebPageNavigations::taint(const QString& document) {
    if (document.isEmpty() || tainted(document))
        return;
    m_tainted.push_back(document);
    if (m_tainted.size() > kKeptTainted)
        m_tainted.pop_front();
}

bool AccountWebPageNavigations::tainted(const QString& document) const {
    return std::find(m_tainted.begin(), m_tainted.end(), document) != m_tainted.end();
}

} // namespace ZorivanLorix

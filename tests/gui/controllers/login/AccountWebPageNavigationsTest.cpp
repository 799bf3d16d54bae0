// Who started a navigation of the account web page, told from the page's answers in whatever order the
// engine's calls and the answers come: the cases a real page cannot be made to show at will (a
// navigation before the answer about the click, an answer that never comes, a frame's navigation of the
// top page).
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <vector>

#include "gui/controllers/login/AccountWebPageNavigations.h"

namespace ZorivanLorix {
namespace {

using Navigations = AccountWebPageNavigations;

const QUrl kAway(QStringLiteral("http://other.invalid/pay"));
const QUrl kSitePage(QStringLiteral("http://127.0.0.1/shop/buy"));

// One page and what it decided, as "opened <url>", "refused <url>", "user's site <url>" (the user's
// navigation within the site) or "site <url>" (one the user did not start).
struct Page {
    // Decisions are kept in the order they were made, and the rows compare the whole list, so an
    // extra, absent or swapped decision fails the row.
    QStringList decided;
    // The callback holds this Page's own address, so a Page must stay where it was built: the
    // tests make one per row and hand it on by reference. decided is declared first, so it exists
    // before navigations can report and outlives it.
    Navigations navigations{[this](Navigations::Outcome outcome, const QUrl& url) {
        // The last branch takes whatever is none of the three named outcomes, so a newly added
        // outcome would show up here as "site ".
        const char* what = outcome == Navigations::Outcome::ToDesktop       ? "opened "
                           : outcome == Navigations::Outcome::Refused       ? "refused "
                           : outcome == Navigations::Outcome::UsersSitePage ? "user's site "
                                                                            : "site ";
        decided << QString::fromLatin1(what) + url.toString();
    }};

    // The answer about an input: the document it landed in, the address of the link or form it
    // hit, and whether it went into a frame. The frame case passes an empty QUrl, as no address of
    // the top document was hit.
    static Navigations::InputAnswer hit(const QString& document, const QUrl& address, bool inFrame = false) {
        Navigations::InputAnswer answer;
        answer.document = document;
        answer.address = address;
        answer.inFrame = inFrame;
        return answer;
    }
    // The answer about a navigation: the answering document and the navigations it has started,
    // oldest first. Each entry pairs an address with true when the user's activation started it,
    // or false when the page's script did. An entry is listed in one answer only; the next answer
    // brings what is new.
    static Navigations::NavigationAnswer
    started(const QString& document, const QList<Navigations::Started>& started, bool overflow = false) {
        Navigations::NavigationAnswer answer;
        answer.document = document;
        answer.started = started;
        // Set when the document started more navigations than its list can hold, so that the list
        // is no full account of them.
        answer.overflow = overflow;
        return answer;
    }
    // The user's click on the site's link (answered), its navigation and the server's redirect away
    // (asked): the second's answer is the case's.
    std::pair<int, int> clickSiteLinkThenRedirect(const QString& document = QStringLiteral("D")) {
        // Both navigations are requested before any answer arrives, so the ids are what ties each
        // answer to its question. The redirect stays undecided until the caller answers it.
        const int click = navigations.inputArrived();
        const int link = navigations.navigationRequested(kSitePage, Navigations::Kind::LinkOrForm, false);
        const int redirect = navigations.navigationRequested(kAway, Navigations::Kind::Redirect, true);
        // The click's answer and the link's entry name the same document and the same address,
        // which makes the link the user's. The redirect's fate then hangs on what the caller's
        // answer adds to that.
        navigations.inputAnswered(click, hit(document, kSitePage));
        navigations.navigationAnswered(link, started(document, {{kSitePage, true}}));
        return {link, redirect};
    }
};

// Each row makes the calls in one particular order and lists the decisions expected from it. For a
// navigation to count as the user's, the input's answer and the document's entry have to agree on
// document and address, and the entry has to be marked true.
TEST(AccountWebPageNavigationsTest, ANavigationIsTheUsersOnlyWhenItsDocumentAndTheUsersInputBothSaySo) {
    const struct {
        const char* what;
        std::function<void(Page&)> run;
        QStringList decided;
    } rows[] = {
        {"the navigation comes before the answer about the click",
         [](Page& p) {
             const int click = p.navigations.inputArrived();
             const int away = p.navigations.navigationRequested(kAway, Navigations::Kind::LinkOrForm, true);
             p.navigations.inputAnswered(click, Page::hit("D", kAway));
             // The click's answer already matches the request here, yet it is only half of the
             // evidence: the decision has to wait for the document's own answer.
             EXPECT_TRUE(p.decided.isEmpty()) << "decided before the document answered";
             p.navigations.navigationAnswered(away, Page::started("D", {{kAway, true}}));
         },
         {"opened http://other.invalid/pay"}},
        {"the document started it by script at the user's click",
         [](Page& p) {
             const int click = p.navigations.inputArrived();
             const int away = p.navigations.navigationRequested(kAway, Navigations::Kind::LinkOrForm, true);
             p.navigations.inputAnswered(click, Page::hit("D", kAway));
             // Document and address match the click, and only the false in this entry tells the
             // script's navigation from the user's.
             p.navigations.navigationAnswered(away, Page::started("D", {{kAway, false}}));
         },
         {"refused http://other.invalid/pay"}},
        {"the click hit another link",
         [](Page& p) {
             const int click = p.navigations.inputArrived();
             const int away = p.navigations.navigationRequested(kAway, Navigations::Kind::LinkOrForm, true);
             // The reverse of the row before: the entry is marked true, but the click hit /help
             // while the navigation goes to /pay, so the two do not belong together.
             p.navigations.inputAnswered(click, Page::hit("D", QUrl("http://other.invalid/help")));
             p.navigations.navigationAnswered(away, Page::started("D", {{kAway, true}}));
         },
         {"refused http://other.invalid/pay"}},
        {"one click starts one navigation",
         [](Page& p) {
             const int click = p.navigations.inputArrived();
             const int first = p.navigations.navigationRequested(kAway, Navigations::Kind::LinkOrForm, true);
             const int second = p.navigations.navigationRequested(kAway, Navigations::Kind::LinkOrForm, true);
             p.navigations.inputAnswered(click, Page::hit("D", kAway));
             // One answer lists both navigations, each marked true and each matching the click.
             // The first uses the click up, so the second is refused although its entry looks just
             // as good.
             p.navigations.navigationAnswered(first, Page::started("D", {{kAway, true}, {kAway, true}}));
             p.navigations.navigationAnswered(second, Page::started("D", {}));
         },
         {"opened http://other.invalid/pay", "refused http://other.invalid/pay"}},
        {"the server redirects the user's site link away",
         [](Page& p) {
             const int redirect = p.clickSiteLinkThenRedirect().second;
             // An empty list from the same document D means it started nothing since the link, so
             // the redirect can only be the server's and inherits the user's click.
             p.navigations.navigationAnswered(redirect, Page::started("D", {}));
         },
         {"user's site http://127.0.0.1/shop/buy", "opened http://other.invalid/pay"}},
        {"the document replaces itself while the user's site link is on its way",
         [](Page& p) {
             const int redirect = p.clickSiteLinkThenRedirect().second;
             // Kind::Redirect is the same as in the row before. The new entry for kAway is what
             // shows that the document, not the server, caused it.
             p.navigations.navigationAnswered(redirect, Page::started("D", {{kAway, false}}));
         },
         {"user's site http://127.0.0.1/shop/buy", "refused http://other.invalid/pay"}},
        {"the user's site page showed before the navigation came",
         [](Page& p) {
             const int redirect = p.clickSiteLinkThenRedirect().second;
             // The answer comes from document E, while the click and the link belonged to D. An
             // empty list from E says nothing about what D did, so the redirect is refused.
             p.navigations.navigationAnswered(redirect, Page::started("E", {}));
         },
         {"user's site http://127.0.0.1/shop/buy", "refused http://other.invalid/pay"}},
        // A frame of another site that the user's input reached may send the top page away unseen.
        {"the user's input went into a frame of the document before",
         [](Page& p) {
             // The inner inputArrived() runs first as the argument, so this input arrives and is
             // answered at once. It taints document D: the later click on the site link still
             // counts as the user's, but the redirect after it no longer does.
             p.navigations.inputAnswered(p.navigations.inputArrived(), Page::hit("D", QUrl(), true));
             const int redirect = p.clickSiteLinkThenRedirect().second;
             p.navigations.navigationAnswered(redirect, Page::started("D", {}));
         },
         {"user's site http://127.0.0.1/shop/buy", "refused http://other.invalid/pay"}},
        {"the document started more navigations than it keeps",
         [](Page& p) {
             const int click = p.navigations.inputArrived();
             const int link =
                 p.navigations.navigationRequested(kSitePage, Navigations::Kind::LinkOrForm, false);
             const int redirect = p.navigations.navigationRequested(kAway, Navigations::Kind::Redirect, true);
             p.navigations.inputAnswered(click, Page::hit("D", kSitePage));
             // The link's own entry is there, so the link stays the user's. With the overflow flag
             // set, the empty list that follows cannot prove that the document started nothing
             // else, and the redirect is refused.
             p.navigations.navigationAnswered(link, Page::started("D", {{kSitePage, true}}, true));
             p.navigations.navigationAnswered(redirect, Page::started("D", {}));
         },
         {"user's site http://127.0.0.1/shop/buy", "refused http://other.invalid/pay"}},
        // Its document went before it answered; a later answer shows it never will.
        {"the answer about the click never comes",
         [](Page& p) {
             // The id is dropped because no answer will use it. The request must still end in a
             // decision, and without the click's answer an entry marked true is not enough.
             p.navigations.inputArrived();
             const int away = p.navigations.navigationRequested(kAway, Navigations::Kind::LinkOrForm, true);
             p.navigations.navigationAnswered(away, Page::started("D", {{kAway, true}}));
         },
         {"refused http://other.invalid/pay"}},
        {"the page's renderer goes",
         [](Page& p) {
             p.navigations.inputArrived();
             p.navigations.navigationRequested(kAway, Navigations::Kind::LinkOrForm, true);
             // Neither the click nor the navigation has been answered at this point. The call
             // settles what is pending as refused, so that no request is left open.
             p.navigations.answersLost();
         },
         {"refused http://other.invalid/pay"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A new Page for each row keeps clicks, entries and taints of one row out of the next.
        Page page;
        row.run(page);
        EXPECT_EQ(page.decided, row.decided);
    }
}

// The user's activation starts one navigation in its own turn; when the page cancels that navigation
// (in a way the document's list cannot show) or replaces it, the activation is spent, and the page's own
// later navigation to the same address, by a timer seconds after, is the page's.
TEST(AccountWebPageNavigationsTest, WhatTheUsersInputAllowedGoesWithTheNavigationItStarted) {
    // A local object, so the lambdas that need it capture it by value; kAway and kSitePage have
    // namespace scope and need no capture.
    const QUrl kOther(QStringLiteral("http://127.0.0.1/shop/other"));
    const struct {
        const char* what;
        std::function<void(Page&)> run;
        QStringList decided;
    } rows[] = {
        {"the page cancels the user's link away and goes there itself later",
         [](Page& p) {
             p.navigations.inputAnswered(p.navigations.inputArrived(), Page::hit("D", kAway));
             const int later = p.navigations.navigationRequested(kAway, Navigations::Kind::LinkOrForm, true);
             // Two entries but one request: the first is the user's cancelled link, which was
             // never requested, and the second is the page's own. Matching the request to the
             // first kAway entry would wrongly open it, so the later entry has to decide.
             p.navigations.navigationAnswered(later, Page::started("D", {{kAway, true}, {kAway, false}}));
         },
         {"refused http://other.invalid/pay"}},
        {"the page cancels the user's site link and goes there itself later, and the server redirects away",
         [](Page& p) {
             p.navigations.inputAnswered(p.navigations.inputArrived(), Page::hit("D", kSitePage));
             const int later =
                 p.navigations.navigationRequested(kSitePage, Navigations::Kind::LinkOrForm, false);
             const int redirect = p.navigations.navigationRequested(kAway, Navigations::Kind::Redirect, true);
             // As in the row before, the later entry decides, so the site page is reported as
             // "site" and not as "user's site".
             p.navigations.navigationAnswered(later,
                                              Page::started("D", {{kSitePage, true}, {kSitePage, false}}));
             // The same empty list lets a redirect through after a user's link. Here the
             // navigation being redirected was the page's own, so the redirect is refused with it.
             p.navigations.navigationAnswered(redirect, Page::started("D", {}));
         },
         {"site http://127.0.0.1/shop/buy", "refused http://other.invalid/pay"}},
        {"the page replaces the user's link away by a page of the site, then goes away itself",
         [kOther](Page& p) {
             p.navigations.inputAnswered(p.navigations.inputArrived(), Page::hit("D", kAway));
             const int replacing =
                 p.navigations.navigationRequested(kOther, Navigations::Kind::LinkOrForm, false);
             // The user's kAway entry comes before the kOther navigation asked about, so it is
             // spent along with it and cannot vouch for the request to kAway below.
             p.navigations.navigationAnswered(replacing,
                                              Page::started("D", {{kAway, true}, {kOther, false}}));
             const int later = p.navigations.navigationRequested(kAway, Navigations::Kind::LinkOrForm, true);
             p.navigations.navigationAnswered(later, Page::started("D", {{kAway, false}}));
         },
         {"site http://127.0.0.1/shop/other", "refused http://other.invalid/pay"}},
        // Started after the navigation asked about, it is still to come.
        {"the user's link away started while the page's own navigation was on its way",
         [kOther](Page& p) {
             const int own = p.navigations.navigationRequested(kOther, Navigations::Kind::LinkOrForm, false);
             const int click = p.navigations.inputArrived();
             // The kAway entry stands after the one for kOther, the navigation asked about. It
             // must be kept for the request still to come instead of being spent with the earlier
             // entries.
             p.navigations.navigationAnswered(own, Page::started("D", {{kOther, false}, {kAway, true}}));
             const int away = p.navigations.navigationRequested(kAway, Navigations::Kind::LinkOrForm, true);
             p.navigations.inputAnswered(click, Page::hit("D", kAway));
             // The list is empty because the document already reported kAway in its previous
             // answer; the entry kept from there, together with the click's answer, opens the
             // link.
             p.navigations.navigationAnswered(away, Page::started("D", {}));
         },
         {"site http://127.0.0.1/shop/other", "opened http://other.invalid/pay"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Page page;
        row.run(page);
        // Joined into one std::string, which GoogleTest prints as readable text when a row fails;
        // the order of the decisions still counts.
        EXPECT_EQ(page.decided.join(QStringLiteral("; ")).toStdString(),
                  row.decided.join(QStringLiteral("; ")).toStdString());
    }
}

} // namespace
} // namespace ZorivanLorix

// The contacts import as a feature page: its gate, the title it sets before the run, and where the end
// of the run leads (leaving it goes back to the welcome page, a finished import stays on its result).
#include <gtest/gtest.h>

#include "gui/contacts/ContactsPage.h"
#include "gui/errors/ViewResult.h"
#include "tests/support/gui/KeysAsTexts.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

TEST(ContactsPageTest, TheRunOpensUnderItsTitleAndLeavingItReturnsToTheWelcomePage) {
    KeysAsTexts keys;
    const struct {
        const char* name;
        int result;
        QStringList calls;
    } rows[] = {
        {"cancelled", ViewResultCancel, {"header 1797||Import Contacts", "run", "welcome"}},
        {"left after the result", ViewResultNext, {"header 1797||Import Contacts", "run", "welcome"}},
        {"finished", ViewResultOk, {"header 1797||Import Contacts", "run"}},
        {"ended by the program", ViewResultNone, {"header 1797||Import Contacts", "run"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WorkAreaDouble work;
        ContactsPage page(work, [&work, &row]() {
            work.calls << QStringLiteral("run");
            return row.result;
        });
        EXPECT_EQ(page.gate(), IFeaturePage::Gate::Device);
        page.open();
        EXPECT_EQ(work.calls, row.calls);
    }
}

} // namespace
} // namespace ZorivanLorix

// The contacts wizard's model: a new one has no source chosen and zero counts; a copy is a model of its
// own.
#include <gtest/gtest.h>

#include "gui/contacts/models/SyncDataModel.h"

namespace ZorivanLorix {
namespace {

// Checks a SyncDataModel straight from its constructor, then fills one, copies it, edits the copy
// and checks both sides; the two tests share no state.
TEST(SyncDataModelTest, NewModelHasNoChoiceAndZeroCounts) {
    const SyncDataModel model;
    EXPECT_EQ(model.totalCount, 0);
    EXPECT_EQ(model.validCount, 0);
    EXPECT_EQ(model.invalidCount, 0);
    // The factory's sources have the ids 0 and 1, so 0 would already be a choice; -1 says that
    // none is made.
    EXPECT_EQ(model.selectedApplication, -1);
    EXPECT_TRUE(model.applications.empty());
}

TEST(SyncDataModelTest, CopyHoldsEveryFieldAndChangesAloneAfterwards) {
    SyncDataModel source;
    source.totalCount = 5;
    source.validCount = 3;
    source.invalidCount = 2;
    source.email = QStringLiteral("ann@example.org");
    source.password = QStringLiteral("secret");
    source.userName = QStringLiteral("Ann");
    source.unused << QStringLiteral("x");
    source.selectedApplication = 1;
    source.applications.emplace_back(0, QStringLiteral("Local"), false);
    source.applications.emplace_back(1, QStringLiteral("Web"), true);

    SyncDataModel copy = source;
    // The edits reach a number, a string, an element inside the list and the list's length. If the
    // two shared one list, the source would end with a single application named Changed instead of
    // two, the first named Local.
    copy.validCount = 9;
    copy.email.clear();
    copy.applications.front().name = QStringLiteral("Changed");
    copy.applications.pop_back();

    EXPECT_EQ(source.totalCount, 5);
    EXPECT_EQ(source.validCount, 3);
    EXPECT_EQ(source.invalidCount, 2);
    EXPECT_EQ(source.email, QStringLiteral("ann@example.org"));
    EXPECT_EQ(source.password, QStringLiteral("secret"));
    EXPECT_EQ(source.userName, QStringLiteral("Ann"));
    EXPECT_EQ(source.unused, QStringList{QStringLiteral("x")});
    EXPECT_EQ(source.selectedApplication, 1);
    ASSERT_EQ(source.applications.size(), 2u);
    EXPECT_EQ(source.applications.front().name, QStringLiteral("Local"));
    EXPECT_TRUE(source.applications.back().needsAccount);
    // Fields the edits left alone must have arrived in the copy.
    EXPECT_EQ(copy.password, QStringLiteral("secret"));
    EXPECT_EQ(copy.selectedApplication, 1);
}

} // namespace
} // namespace ZorivanLorix

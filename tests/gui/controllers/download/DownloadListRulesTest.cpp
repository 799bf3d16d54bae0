// The rules that turn the content list into the download page's lists: the order, the list of an item,
// the short description's cut, the size text and the end of a subscription.
#include <gtest/gtest.h>

#include "gui/controllers/download/DownloadListRules.h"

namespace ZorivanLorix {
namespace {

// Builds an item whose id repeats its name. Fields not set here, such as the price and the
// purchased flag, keep their defaults, and a date left out is a null string, which the ordering
// cases use for "undated".
ContentItem item(const QString& name, const QString& purchaseDate = QString(),
                 const QString& releaseDate = QString()) {
    ContentItem result;
    result.id = name;
    result.name = name;
    result.purchaseDate = purchaseDate;
    result.releaseDate = releaseDate;
    return result;
}

// Reduces items to their names in sequence, so that an order can be compared with a plain string
// list.
QStringList names(const QVector<ContentItem>& items) {
    QStringList result;
    for (const ContentItem& i : items)
        result << i.name;
    return result;
}

TEST(DownloadListRulesTest, ItemsAreOrderedByPurchaseDateThenNameAndUndatedOnesFollowNewestReleaseFirst) {
    const struct {
        const char* name;
        QVector<ContentItem> items;
        QStringList order;
    } cases[] = {
        {"newest purchase first", {item("A", "2012-01-01"), item("B", "2013-05-01")}, {"B", "A"}},
        {"same purchase date: by name",
         {item("Zeta", "2012-01-01"), item("Alpha", "2012-01-01")},
         {"Alpha", "Zeta"}},
        {"undated after dated, newest release first",
         {item("Old", QString(), "2010-01-01"), item("New", QString(), "2012-01-01"),
          item("Bought", "2001-01-01")},
         {"Bought", "New", "Old"}},
        {"undated with the same release: by name",
         {item("b", QString(), "2012"), item("a", QString(), "2012")},
         {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is const and sortContentItems reorders the vector it is given, so each case
        // sorts a copy.
        QVector<ContentItem> items = c.items;
        sortContentItems(items);
        EXPECT_EQ(names(items), c.order);
    }

    // Items that compare equal keep the server's order, however many there are.
    QVector<ContentItem> equal;
    QStringList given;
    for (int i = 0; i < 40; ++i) {
        // Even numbers become "Other" and odd ones "Same", all with one date, which leaves 20 ties
        // per name. Sorts often handle short ranges by insertion, which keeps ties in place, so a
        // handful of items could let an unstable sort pass.
        equal << item(i % 2 ? "Same" : "Other", "2012-01-01");
        // item() has set the id to the name. The running number replaces it, as the only trace of
        // where a tied item started.
        equal.last().id = QString::number(i);
        given << equal.last().id;
    }
    sortContentItems(equal);
    QStringList ids;
    for (const ContentItem& i : equal)
        ids << i.name + " " + i.id;
    // Names sort first and ties stay as inserted: Other 0, Other 2 up to Other 38, then Same 1,
    // Same 3 up to Same 39.
    QStringList expected;
    for (const char* name : {"Other", "Same"})
        for (int i = 0; i < 40; ++i)
            if ((i % 2 == 1) == (QLatin1String(name) == QLatin1String("Same")))
                expected << QString::fromLatin1(name) + " " + QString::number(i);
    EXPECT_EQ(ids, expected);
}

TEST(DownloadListRulesTest, PurchasedAndFreeItemsHaveAListAndPricedOnesNone) {
    // Both inputs are text. "0" and "0.00" both count as free, but an empty price does not, and a
    // price of zero gives the free list only when the purchased flag reads "false" and not when it
    // is empty.
    const struct {
        const char* purchased;
        const char* price;
        DownloadListKind kind;
    } cases[] = {
        {"true", "19.95", DownloadListKind::Purchased}, {"false", "0.00", DownloadListKind::Free},
        {"false", "0", DownloadListKind::Free},         {"false", "19.95", DownloadListKind::None},
        {"false", "", DownloadListKind::None},          {"", "0", DownloadListKind::None},
    };
    for (const auto& c : cases) {
        ContentItem i;
        i.purchased = QLatin1String(c.purchased);
        i.price = QLatin1String(c.price);
        EXPECT_EQ(downloadListOf(i), c.kind) << c.purchased << " " << c.price;
    }
}

TEST(DownloadListRulesTest, ShortDescriptionsAlwaysEndInAnEllipsisAndFreeRowsCutBeforeBreaking) {
    ContentItem i;
    i.description = QString(40, QLatin1Char('x'));
    // The ellipsis is added even though 40 characters are well within the limit and nothing was
    // cut.
    EXPECT_EQ(shortDescription(i, DownloadListKind::Purchased), QString(40, QLatin1Char('x')) + " ...");
    EXPECT_EQ(shortDescription(i, DownloadListKind::Free), QString(40, QLatin1Char('x')) + " ...");
    // A mark beyond the 100th character: the free row cuts it away, the purchased row breaks first.
    i.description = QString(98, QLatin1Char('a')) + "[BR]tail";
    // 98 letters plus "[B" fill the 100 characters. The halved mark is no longer recognised as a
    // break and stays as text.
    EXPECT_EQ(shortDescription(i, DownloadListKind::Free), QString(98, QLatin1Char('a')) + "[B ...");
    // Here "[BR]" first shrinks to one newline, so 98 + 1 leaves room for the "t" of "tail".
    EXPECT_EQ(shortDescription(i, DownloadListKind::Purchased), QString(98, QLatin1Char('a')) + "\nt ...");
    i.description = "one[BR]two";
    EXPECT_EQ(shortDescription(i, DownloadListKind::Free), "one\ntwo ...");
    // The full text gets the same line breaks but no ellipsis.
    EXPECT_EQ(moreInfoText(i), "one\ntwo");
    // A character of two units across the 100th is left out whole, never shown half.
    const QString pair = QString::fromUtf8("\xF0\x9F\x97\xBA");
    // The pair takes the 100th and 101st units, so a plain cut at 100 would keep half of it. The
    // expected text therefore stops at 99.
    i.description = QString(99, QLatin1Char('p')) + pair + "more";
    for (const DownloadListKind kind : {DownloadListKind::Purchased, DownloadListKind::Free})
        EXPECT_EQ(shortDescription(i, kind), QString(99, QLatin1Char('p')) + " ...");
}

TEST(DownloadListRulesTest, ThePackagePagesShortDescriptionIsItsFirst200CharactersOnOneLine) {
    ContentItem i;
    i.description = "Ten chars!";
    EXPECT_EQ(groupShortDescription(i), "Ten chars! ...");
    // Unlike the list rows, this text turns the break mark into a space.
    i.description = "one[BR]two";
    EXPECT_EQ(groupShortDescription(i), "one two ...");
    // A character of two units across the 200th is left out whole.
    i.description = QString(199, QLatin1Char('d')) + QString::fromUtf8("\xF0\x9F\x97\xBA") + "rest";
    EXPECT_EQ(groupShortDescription(i), QString(199, QLatin1Char('d')) + " ...");
}

TEST(DownloadListRulesTest, SizesAreCutToTwoDecimalsInKilobytesUpToOneMebibyte) {
    // The package sizes are summed before a unit is chosen: 3145728 + 524288 = 3670016 bytes, or
    // 3.5 MB. Exactly 1048576 bytes still reads as KB, and one byte more switches to MB. 1500 /
    // 1024 = 1.4648 is cut to 1.46. 12345678901 does not fit in 32 bits, and its 11773.75 after
    // the cut is expected as 11773.8, six significant digits. Unreadable sizes add nothing, and no
    // packages give 0 KB.
    const struct {
        QStringList sizes;
        const char* text;
    } cases[] = {
        {{"1048576"}, "1024 KB"},
        {{"1048577"}, "1 MB"},
        {{"3145728", "524288"}, "3.5 MB"},
        {{"1500"}, "1.46 KB"},
        {{"12345678901"}, "11773.8 MB"},
        {{"not a number", "2048"}, "2 KB"},
        {{}, "0 KB"},
    };
    for (const auto& c : cases) {
        ContentItem i;
        for (const QString& size : c.sizes) {
            DownloadPackage_T package;
            package.fileSizeUncompressed = size;
            i.downloadPackages << package;
        }
        // The templates are passed MB first, then KB, and the number takes the place of "[Size]".
        EXPECT_EQ(listSizeText(i, "[Size] MB", "[Size] KB"), c.text) << c.sizes.join(',').toStdString();
    }
}

TEST(DownloadListRulesTest, ASubscriptionEndsWhenTheServerTimeIsPastIt) {
    ContentItem i;
    i.subscription = "true";
    i.subscriptionEndDate = "2013-06-30T00:00:00";
    EXPECT_TRUE(subscriptionEnded(i, "2013-07-01T08:00:00"));
    EXPECT_FALSE(subscriptionEnded(i, "2013-06-29T08:00:00"));
    // The end date is still in the past, so the flag alone must keep an item without a
    // subscription from counting as ended.
    i.subscription = "false";
    EXPECT_FALSE(subscriptionEnded(i, "2013-07-01T08:00:00"));
}

TEST(DownloadListRulesTest, AStartFileNamesAnItemByItsFirstProductKeyAndVersion) {
    ContentItem none = item("none");
    ContentItem other = item("other");
    // PK-1 is only the second key here and the version matches too, so a search through all keys
    // would wrongly stop at index 1.
    other.productKeys = {"PK-2", "PK-1"};
    other.contentVersion = "2012.1";
    ContentItem wanted = item("wanted");
    wanted.productKeys = {"PK-1"};
    wanted.contentVersion = "2012.1";
    const QVector<ContentItem> items = {none, other, wanted};
    // The result is an index into the vector, with -1 for no match. Key and version must both
    // agree.
    EXPECT_EQ(findStartFileItem(items, "PK-1", "2012.1"), 2);
    EXPECT_EQ(findStartFileItem(items, "PK-1", "2013.1"), -1);
    // The first item has no keys and no version. Empty arguments must not match it, and its first
    // key must not be read from the empty list.
    EXPECT_EQ(findStartFileItem(items, "", ""), -1);
}

} // namespace
} // namespace ZorivanLorix

// The rules between the user's choice and the result page: the fill of the device, the missing
// space, the packages the size check counts, the address query's contentInfo, the packages the
// installation takes, the integrity choice and the client event of an installation.
#include <gtest/gtest.h>

#include "gui/controllers/download/DownloadStepRules.h"
#include "gui/core/SettingsRecords.h"

namespace ZorivanLorix {
namespace {

// Calls the rules as plain functions on values built in the tests, without a window, a device or a
// network. The helper below makes the list entries, and its "listed " prefix lets the install test
// tell a description that came from the item from one marked "answered ". Tables of cases cover
// the numeric rules, with a trace naming the failing row. The tests share no state, but the size
// answer and the client event are each changed step by step within their test, so the order of the
// checks there matters.
DownloadPackage_T package(const QString& id, const QString& name, const QString& required) {
    DownloadPackage_T p;
    p.id = id;
    p.name = name;
    p.required = required;
    p.installXML = QStringLiteral("listed ") + id;
    return p;
}

TEST(DownloadStepRulesTest, TheFillIsTheUsedShareAfterTheInstallationRoundedHalfUp) {
    const struct {
        const char* name;
        qint64 total;
        qint64 freeAfter;
        int percent;
    } cases[] = {
        {"nothing used", 1000, 1000, 0},
        {"all used", 1000, 0, 100},
        {"a quarter, exactly", 8000000000, 6000000000, 25},
        {"half up", 1000, 995, 1},   // 0.5 %
        {"below half", 1000, 996, 0}, // 0.4 %
        {"beyond 32 bits", 64000000000, 16000000000, 75},
        {"a device without total counts as full", 0, 0, 100},
        {"nor with a negative total", -5, 0, 100},
        {"more free than the total is empty, not full", 1000, 1500, 0},
        {"less than nothing free is full, not beyond", 1000, -50, 100},
        {"a little over the half", 8000, 2000, 75},
    };
    // The expected percent is (total - freeAfter) / total: 8000000000 with 6000000000 left is
    // 2000000000 used, so 25. Three rows would leave the range without a limit: 1500 free of 1000
    // would be -50 % and must give 0, -50 free would be 105 % and must give 100, and a total of 0
    // must give 100 without reaching the division.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(memoryUsagePercent(c.total, c.freeAfter), c.percent);
    }
}

TEST(DownloadStepRulesTest, TheAnswerOfTheSizeCheckGivesTheFreeAndTheMissingSpace) {
    const QByteArray document =
        "<?xml version=\"1.0\"?><LorixCLI><stat>10</stat><exitCode>1159</exitCode><DriveName>E:</DriveName>"
        "<availableSpacePostInstSoftwareStorage>3000000000</availableSpacePostInstSoftwareStorage>"
        "<availableSpacePostInstContentStorage>2000000000</availableSpacePostInstContentStorage>"
        "<neededSpaceSoftwareStorage>-5</neededSpaceSoftwareStorage>"
        "<neededSpaceContentStorage>1048576</neededSpaceContentStorage></LorixCLI>";
    CheckSizeAnswer answer;
    // Set before the read because the document has no element for the external drive name: the
    // reader fills in what it finds and must leave this value alone.
    answer.DriveNameExternal = QStringLiteral("F:");
    answer.exitCode = QStringLiteral("old");
    ASSERT_TRUE(readCheckSizeDocument(document, QStringLiteral("LorixCLI"), answer));
    EXPECT_EQ(answer.stat, "10");
    EXPECT_EQ(answer.DriveName, "E:");
    EXPECT_EQ(answer.DriveNameExternal, "F:") << "a value the answer lacks stays";
    // 3000000000 for software plus 2000000000 for content; the sum does not fit in 32 bits.
    EXPECT_EQ(freeAfterInstallation(answer), 5000000000);
    // The two needs are limited to zero one by one before they are added. Adding them as they
    // stand would give 1048576 - 5 = 1048571 and hide part of the missing space.
    EXPECT_EQ(missingSpace(answer), 1048576) << "a negative need is none";

    answer.neededSpaceContentStorage = QStringLiteral("-1");
    EXPECT_EQ(missingSpace(answer), 0);
    // Empties the stat but keeps the drive name, and so also prepares the rejected documents
    // below, which must not fill the stat again.
    answer.clearKeepingDrives();
    EXPECT_TRUE(answer.stat.isEmpty());
    EXPECT_EQ(answer.DriveName, "E:");

    // A foreign document or none is no answer.
    EXPECT_FALSE(readCheckSizeDocument("<Lorix><stat>11</stat></Lorix>", QStringLiteral("LorixCLI"), answer));
    EXPECT_FALSE(readCheckSizeDocument("", QStringLiteral("LorixCLI"), answer));
    // Still empty since the clearing above: the 11 under the foreign root element was not taken
    // over.
    EXPECT_TRUE(answer.stat.isEmpty());
}

TEST(DownloadStepRulesTest, TheSizeCheckCountsTheRequiredPackagesThenTheChosenOnes) {
    ContentItem item;
    // Required and optional packages alternate here so that the result cannot simply be the list's
    // own order.
    item.downloadPackages = {package("4", "Austria", "false"), package("1", "base", "true"),
                             package("9", "Italy", "false"), package("2", "voices", "true")};
    QStringList ids;
    for (const DownloadPackage_T& p : sizeCheckPackages(&item, {QStringLiteral("Italy"), QStringLiteral("Austria")}))
        ids << p.id;
    // Required packages come first in list order (1, 2), then the chosen ones, also in list order:
    // 4 before 9 although Italy was passed before Austria. The choice is matched by package name,
    // not by id.
    EXPECT_EQ(ids, (QStringList{"1", "2", "4", "9"}));
    EXPECT_TRUE(sizeCheckPackages(nullptr, {QStringLiteral("Italy")}).isEmpty());
}

TEST(DownloadStepRulesTest, TheAddressQueryNamesEachPackageWithItsItem) {
    // Every package id is paired with the item id by a comma, and a semicolon stands only between
    // pairs. Without packages the text is empty, not "17,".
    EXPECT_EQ(contentInfoText(QStringLiteral("17"), {QStringLiteral("4"), QStringLiteral("9")}), "17,4;17,9");
    EXPECT_EQ(contentInfoText(QStringLiteral("17"), {QStringLiteral("4")}), "17,4");
    EXPECT_EQ(contentInfoText(QStringLiteral("17"), {}), "");
}

TEST(DownloadStepRulesTest, TheInstalledPackagesTakeTheListsInstallDescriptions) {
    ContentItem item;
    item.downloadPackages = {package("P1", "base", "true")};
    // Same id as the item's entry, but with a different required value, install description and
    // url, so the checks below can tell which side each field came from.
    DownloadPackage_T answered = package("P1", "base", "false");
    answered.installXML = QStringLiteral("answered P1");
    answered.url = QStringLiteral("http://host/base.zip");
    DownloadPackage_T unknown = package("P7", "extra", "false");
    unknown.installXML = QStringLiteral("answered P7");
    const QVector<DownloadPackage_T> packages = packagesToInstall({answered, unknown}, item);
    ASSERT_EQ(packages.size(), 2);
    // P1 is found in the item by its id: the install description and the required flag come from
    // the list, while the url stays the one from the answer.
    EXPECT_EQ(packages[0].installXML, "listed P1");
    EXPECT_EQ(packages[0].required, "true");
    EXPECT_EQ(packages[0].url, "http://host/base.zip");
    EXPECT_EQ(packages[1].installXML, "answered P7") << "a package the item lacks keeps its own";
    EXPECT_EQ(packages[1].required, "false");
}

TEST(DownloadStepRulesTest, SmallDownloadsAreAlwaysCheckedOthersByTheSetting) {
    // The limit is 100 * 1048576 = 104857600 bytes and is itself still small; one byte more is
    // not.
    EXPECT_TRUE(isSmallDownload(104857600.0));
    EXPECT_FALSE(isSmallDownload(104857601.0));
    const struct {
        int setting;
        double bytes;
        IntegrityChoice choice;
    } cases[] = {
        {FileHashAlways, 80 * 1048576.0, IntegrityChoice::Check},
        {FileHashAlways, 150 * 1048576.0, IntegrityChoice::Check},
        {FileHashNever, 80 * 1048576.0, IntegrityChoice::Check},
        {FileHashNever, 150 * 1048576.0, IntegrityChoice::Skip},
        {FileHashAsk, 80 * 1048576.0, IntegrityChoice::Check},
        {FileHashAsk, 150 * 1048576.0, IntegrityChoice::AskUser},
    };
    // A small download outranks the setting: 80 * 1048576 = 83886080 bytes lies under the limit
    // and is checked even with FileHashNever. At 150 * 1048576 = 157286400 bytes the setting
    // decides.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.setting << ", " << c.bytes << " bytes");
        EXPECT_EQ(integrityChoice(c.setting, isSmallDownload(c.bytes)), c.choice);
    }
}

TEST(DownloadStepRulesTest, TheClientEventCarriesWhatIsKnown) {
    InstallEvent event;
    event.contentItemId = QStringLiteral("C1");
    event.eventKey = QStringLiteral("DOWNLOAD_PACKAGE");
    event.packageIds = {QStringLiteral("P1"), QStringLiteral("P2")};
    event.device.software.brand = QStringLiteral("ZORIVAN");
    event.device.software.platform = QStringLiteral("NX4");
    event.device.software.version = QStringLiteral("7.2");
    event.registrationId = QStringLiteral("R2");
    event.status.exitCode = 1010;
    event.status.executionTime = QStringLiteral("12");
    const QMap<QString, QString> bare = installEventParameters(event);
    // QMap returns its keys sorted, so this list is alphabetical and not in the order of
    // insertion. The device ids, the file name and the download details are still empty and must
    // have no key at all.
    EXPECT_EQ(bare.keys(), (QStringList{"clientType", "clientVersion", "contentItemID", "downloadPackageIDList",
                                        "eventKey", "executionTime", "registrationID", "resultCode"}));
    EXPECT_EQ(bare["downloadPackageIDList"], "P1;P2");
    EXPECT_EQ(bare["resultCode"], "CB1010");
    EXPECT_EQ(bare["clientType"], "ZORIVAN_NX4");

    // The same event goes on with its package list emptied: the key has to disappear rather than
    // carry an empty text, while the fields filled below gain theirs.
    event.packageIds.clear();
    event.device.software.hardwareID = QStringLiteral("HW-1");
    event.device.software.deviceUID = QStringLiteral("UID-1");
    event.status.exitCode = 1142;
    event.status.downloadPackageID = QStringLiteral("P2");
    event.status.downloadPackageSize = QStringLiteral("4096");
    event.status.downloadPackageOffset = QStringLiteral("1024");
    event.status.fileName = QStringLiteral("maps.zip");
    const QMap<QString, QString> full = installEventParameters(event);
    EXPECT_FALSE(full.contains("downloadPackageIDList"));
    EXPECT_EQ(full["hardwareID"], "HW-1");
    EXPECT_EQ(full["deviceUID"], "UID-1");
    EXPECT_EQ(full["resultCode"], "CB1142");
    EXPECT_EQ(full["downloadPackageID"], "P2");
    EXPECT_EQ(full["downloadPackageSize"], "4096");
    EXPECT_EQ(full["downloadPackageOffset"], "1024");
    EXPECT_EQ(full["fileName"], "maps.zip");
}

} // namespace
} // namespace ZorivanLorix

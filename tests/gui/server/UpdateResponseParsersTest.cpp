// The answer readers' frame and leniency rules, one row per shape of answer.
#include <gtest/gtest.h>

#include "gui/core/FeatureFlags.h"
#include "gui/errors/Exceptions.h"
#include "gui/server/UpdateResponseParsers.h"
#include "tests/gui/server/ParsedAnswer.h"

namespace ZorivanLorix {
namespace {

using namespace UpdateResponseParsers;

// Runs a parser that fills its record by reference and turns the outcome into a bool: true only
// for a ConnectionLostException with code CG2009. Another code gives false just as a normal return
// does, and an exception of another type passes through to the test. After a false the caller can
// go on to check what the parser put into the record.
template <typename Record>
bool throwsLost(void (*parse)(const QDomDocument&, Record&), const QString& text, Record& record) {
    try {
        parse(parsed(text), record);
    } catch (const boost::shared_ptr<ConnectionLostException>& e) {
        return e->getErrorCode()->code == QLatin1String("CG2009");
    }
    return false;
}

TEST(UpdateResponseParsersTest, TheFrameIsCheckedByRootTagAndStatusPosition) {
    // The root's name is matched with its case, but the names below it are free: the code is the
    // text of the first child of the root's first child. In the second row that is 217 from
    // <else>, and <x> is passed over. A root without children is a lost connection, while a status
    // without a code, or with an element where the text belongs, gives an empty code.
    const struct {
        const char* text;
        bool lost;
        const char* code;
    } rows[] = {
        {"<updateResponse><s><c>100</c></s></updateResponse>", false, "100"},
        {"<updateResponse><anything><else>217</else><x>1</x></anything></updateResponse>", false, "217"},
        {"<UpdateResponse><s><c>100</c></s></UpdateResponse>", true, ""},
        {"<updateResponse/>", true, ""},
        {"<updateResponse><s/></updateResponse>", false, ""},
        {"<updateResponse><s><c><d>100</d></c></s></updateResponse>", false, ""},
    };
    for (const auto& row : rows) {
        // Fresh for each row, so a code read from an earlier row cannot satisfy a later one.
        QString code;
        EXPECT_EQ(throwsLost(parseResultCodeAnswer, row.text, code), row.lost) << row.text;
        if (!row.lost) {
            EXPECT_EQ(code, QLatin1String(row.code)) << row.text;
        }
    }
}

TEST(UpdateResponseParsersTest, ListsAndFieldsAreReadLeniently) {
    ServerListResult<QString> privileges;
    parsePrivilegesAnswer(parsed("<updateResponse><s><c>100</c></s><privileges><a>SHOP</a><b/><c>DRF</c>"
                                 "</privileges></updateResponse>"),
                          privileges);
    // Entries go by position, not by tag name, and the empty <b/> keeps its place as an empty
    // string.
    EXPECT_EQ(privileges.entries, QVector<QString>({"SHOP", "", "DRF"}));

    LatestMapInfo map;
    parseLatestMapAnswer(parsed("<updateResponse><s><c>100</c></s><latestMap><latestDisplayVersion>E 2"
                                "</latestDisplayVersion></latestMap></updateResponse>"),
                         map);
    EXPECT_EQ(map.latestDisplayVersion, "E 2");
    EXPECT_TRUE(map.installedDisplayVersion.isEmpty());

    // The <x/> ahead of the first deviceInfo is skipped, then A, B and <other/> make the three
    // entries, so index 1 is B.
    ServerListResult<DeviceInfoEntry> devices;
    parseDeviceInformationAnswer(parsed("<updateResponse><s><c>100</c></s><deviceInformation><x/>"
                                        "<deviceInfo><clientType>A</clientType></deviceInfo>"
                                        "<deviceInfo><clientType>B</clientType></deviceInfo><other/>"
                                        "</deviceInformation></updateResponse>"),
                                 devices);
    ASSERT_EQ(devices.entries.size(), 3); // every sibling after the first deviceInfo counts
    EXPECT_EQ(devices.entries[1].clientType, "B");

    StringPair upload;
    parseFtpUploadUrlAnswer(parsed("<updateResponse><s><c>105</c></s><ftpUploadURL>u</ftpUploadURL>"
                                   "</updateResponse>"),
                            upload);
    // A result code other than 100 is no failure for the parser: it is handed on beside the URL.
    EXPECT_EQ(upload, StringPair("105", "u"));

    // This answer has its own root, and an empty responseStatus is enough for its frame. A url in
    // the status's place, or the root of the other answers, is a lost connection.
    WebsiteInfo site;
    parseWebsiteAnswer(parsed("<websiteResponse><responseStatus/><url>https://s</url></websiteResponse>"),
                       site);
    EXPECT_TRUE(site.resultCode.isEmpty());
    EXPECT_EQ(site.url, "https://s");
    EXPECT_TRUE(
        throwsLost(parseWebsiteAnswer, "<websiteResponse><url>https://s</url></websiteResponse>", site));
    EXPECT_TRUE(throwsLost(parseWebsiteAnswer, "<updateResponse><s><c>100</c></s></updateResponse>", site));
}

TEST(UpdateResponseParsersTest, ClientMediaSetTheFeatureFlagsOnlyWhenTheyHaveMedia) {
    const QString head = "<updateResponse><s><c>100</c></s><clientInfo>";
    const struct {
        const char* what;
        QString body;
        int entries;
        bool backupDisabled;
    } rows[] = {
        {"media and flags",
         "<media><m><url/><mediaType>t</mediaType></m></media>"
         "<featureFlags><f>DISABLE_BACKUP</f></featureFlags>",
         1, true},
        {"flags in lower case", "<media/><featureFlags><f>disable_backup</f></featureFlags>", 0, false},
        {"media without flags", "<media/>", 0, false},
    };
    for (const auto& row : rows) {
        // The flags are static state that outlives a parse, so each row starts from the same
        // values, with DisableBackup on. A false afterwards therefore shows that the answer
        // replaced them: an empty <media/> is enough for that, and a flag name in lower case is
        // not recognised.
        FeatureFlags::set(false, true, false, false);
        ClientInfoResult info;
        parseClientInfoAnswer(parsed(head + row.body + "</clientInfo></updateResponse>"), info);
        EXPECT_EQ(info.entries.size(), row.entries) << row.what;
        EXPECT_EQ(FeatureFlags::get()[FeatureFlags::DisableBackup], row.backupDisabled) << row.what;
    }
    // Without media the flags stay as they were, even when the answer names some.
    FeatureFlags::set(false, true, false, false);
    // Here the media element is missing altogether, not just empty: DisableBackup keeps its true
    // and the named DISABLE_CARD_FORMAT is not taken over.
    ClientInfoResult info;
    parseClientInfoAnswer(parsed(head + "<featureFlags><f>DISABLE_CARD_FORMAT</f></featureFlags>"
                                        "</clientInfo></updateResponse>"),
                          info);
    EXPECT_TRUE(FeatureFlags::get()[FeatureFlags::DisableBackup]);
    EXPECT_FALSE(FeatureFlags::get()[FeatureFlags::DisableCardFormat]);
    FeatureFlags::release();
}

} // namespace
} // namespace ZorivanLorix

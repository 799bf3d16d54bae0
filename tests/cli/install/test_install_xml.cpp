// The install description: records and update flags of a valid one, refusal of invalid ones, and the
// download descriptor kept beside a partial download.

#include "DescriptionReference.h"
#include "PackageTestSupport.h"

#include "cli/core/Utf8Text.h"
#include "cli/install/InstallXml.h"
#include "cli/install/InstallXmlReading.h"
#include "tests/harness/DamagedTexts.h"

using namespace ZorivanLorix;
using namespace packagetest;

namespace {

// Description texts are loaded into an InstallXml and checked from three sides: the value load
// returns, the records it hands out and the status it leaves behind. Later tests take the expected
// outcome from a second reading instead: the wide text against the UTF-8 text, then the streamed
// records against those of a parsed document. The last test writes a download descriptor and
// checks it again through its file. Each text gets a fresh InstallXml, but the reported status
// outlives it, so the loops that look at the status clear it before each load.
class InstallXmlTest : public PackageTestBase {};

// Four tests share this text, so a change here reaches the record checks, the UTF-8 comparison,
// the parsed-document cases and the damaged copies. It mixes usable elements with ones that get
// dropped: six updates give four records, ten files of the first update give nine, and its four
// XML entries give three. As a raw string it holds its backslashes singly, as a real description
// would.
const char* const kFullDescription = R"(<?xml version="1.0" encoding="UTF-8"?>
<install version="2.5">
  <extraSpaceSoftware>1048576</extraSpaceSoftware>
  <extraSpaceContent>2048</extraSpaceContent>
  <update install_location="storage_for_software" update_size="5000" temporary="true">
    <company>Zorivan</company><name>Navigation</name><version>7.1</version>
    <update>3</update><uninstall>1</uninstall>
    <file file_size="1234" hash_key="ABCDEF"><local>bin/app.bin</local><client updateflag="0" platform="2">ZORIVAN\app.bin</client></file>
    <file><local>bin/once.bin</local><client updateflag="1">ZORIVAN/once.bin</client></file>
    <file><local>bin/again.bin</local><client updateflag="2">ZORIVAN/again.bin</client></file>
    <file><local>bin/existing.bin</local><client updateflag="3">ZORIVAN/existing.bin</client></file>
    <file><local></local><client updateflag="4">ZORIVAN/old.bin</client></file>
    <file><local/><client updateflag="7">ZORIVAN/EmptyFolder</client></file>
    <file><local/><client updateflag="8">\ZORIVAN\OldTree</client></file>
    <file><local>skipped.bin</local><client updateflag="0"></client></file>
    <file><local>noflag.bin</local><client>ZORIVAN/noflag.bin</client></file>
    <file file_size="12abc"><local>x</local><client updateflag="5">ZORIVAN/unsupported.bin</client></file>
    <xmlentry><file>ZORIVAN/settings.xml</file>
      <key creationflag="2"><base>/settings</base><condition>lang</condition><alter>a</alter><alter>b</alter></key>
    </xmlentry>
    <xmlentry><file>ZORIVAN/nokey.xml</file></xmlentry>
    <xmlentry><file>ZORIVAN/nobase.xml</file><key><base/><condition>c</condition><alter>x</alter></key></xmlentry>
    <xmlentry><file></file><key><base>b</base></key></xmlentry>
  </update>
  <update install_location="storage_for_content" update_size="700" temporary="true">
    <company>Zorivan</company><name>Map Europe</name><version>2024.1</version>
    <file><local>Europe.map</local><client>ZORIVAN/MAP/Europe.map</client></file>
  </update>
  <update install_location="Storage_For_Content" temporary="True" update_size="99">
    <company>Zorivan</company><name>Voices</name><version>1</version>
    <xmlentry><file>ZORIVAN/voices.xml</file></xmlentry>
  </update>
  <update>
    <company>Zorivan</company><name>NoLocation</name><version>1</version>
    <file><local>a</local><client>a</client></file>
  </update>
  <update install_location="storage_for_software">
    <company></company><name>Dropped</name><version>1</version>
    <file><local>a</local><client>a</client></file>
  </update>
  <update install_location="storage_for_software">
    <company>Zorivan</company><name>Empty</name><version>1</version>
  </update>
</install>
)";

TEST_F(InstallXmlTest, AValidDescriptionBecomesItsRecords) {
    InstallXml description;
    ASSERT_EQ(description.load(fromUtf8(kFullDescription)), 0);
    EXPECT_TRUE(description.isValid());
    // A description that loads reports nothing; only the refusals tested further down leave a
    // status.
    EXPECT_FALSE(lastStatus().present);
    EXPECT_EQ(description.version(), L"2.5");
    EXPECT_EQ(description.extraSpaceSoftware(), 1048576);
    EXPECT_EQ(description.extraSpaceContent(), 2048);
    // The sum for each storage takes only updates whose location and temporary attribute match to
    // the letter. The third update, with "Storage_For_Content", "True" and a size of 99, counts
    // for neither; if letter case were ignored, the content sum would be 799 instead of 700.
    EXPECT_EQ(description.temporarySoftwareSize(), 5000);
    EXPECT_EQ(description.temporaryContentSize(), 700);
    bool needsCard = false;
    // The answer comes back through the reference, so starting from false shows that the call
    // itself sets it to true.
    description.needsStorageCard(needsCard);
    EXPECT_TRUE(needsCard);

    const std::vector<InstallUpdate>& updates = description.updates();
    // The size must be asserted, not just expected, because the lines below index up to
    // updates[3]. The kept updates stay in document order: Navigation, Map Europe, Voices,
    // NoLocation.
    ASSERT_EQ(updates.size(), 4u); // the one without company and the one without content are dropped
    InstallUpdateInfo first = updates[0].info();
    EXPECT_EQ(first.company(), L"Zorivan");
    EXPECT_EQ(first.name(), L"Navigation");
    EXPECT_EQ(first.version(), L"7.1");
    EXPECT_EQ(first.update(), 3);
    EXPECT_EQ(first.uninstall(), 1);
    EXPECT_EQ(first.updateSize(), 5000);
    EXPECT_TRUE(first.toSoftwareStorage());
    EXPECT_FALSE(first.toContentStorage());
    EXPECT_FALSE(first.toAnyStorage());
    // Loading does not work out the space needed on either storage: both values are still -1 here
    // and the slack is 0, although update_size has already been read as 5000.
    EXPECT_EQ(first.neededOnPrimary(), -1);
    EXPECT_EQ(first.neededOnCard(), -1);
    EXPECT_EQ(first.clusterSlack(), 0);
    EXPECT_TRUE(updates[0].packageFile().empty());

    struct Expected {
        const wchar_t* local;
        const wchar_t* client;
        int flag;
    };
    // Rows are matched to records by position. The file with an empty client gives no record, so
    // noflag.bin follows OldTree at index 7 and unsupported.bin is at index 8. The one form of a
    // path drops a leading separator, as "\ZORIVAN\OldTree" shows, but does not turn backslashes
    // into slashes.
    const std::vector<Expected> expected = {
        {L"bin/app.bin", L"ZORIVAN\\app.bin", 0}, // each device path in its one form, its separators kept
        {L"bin/once.bin", L"ZORIVAN/once.bin", 1},
        {L"bin/again.bin", L"ZORIVAN/again.bin", 2},
        {L"bin/existing.bin", L"ZORIVAN/existing.bin", 3},
        {L"", L"ZORIVAN/old.bin", 4},
        {L"", L"ZORIVAN/EmptyFolder", 7},
        {L"", L"ZORIVAN\\OldTree", 8},
        {L"noflag.bin", L"ZORIVAN/noflag.bin", 0},
        {L"x", L"ZORIVAN/unsupported.bin", 5},
    };
    std::vector<InstallFile> files = updates[0].files();
    ASSERT_EQ(files.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(files[i].local(), expected[i].local);
        EXPECT_EQ(files[i].client(), expected[i].client);
        // A client without an updateflag reads as 0, as noflag.bin shows. Flag 5 is kept as it
        // stands: reading the description does not refuse a code for being unsupported.
        EXPECT_EQ(files[i].updateFlag(), expected[i].flag);
    }
    EXPECT_EQ(files[0].platform(), 2);
    EXPECT_EQ(files[0].fileSize(), 1234);
    EXPECT_EQ(files[0].hashKey(), L"ABCDEF");
    // The second file has no platform, size or hash attribute; a missing number reads as 0 and a
    // missing hash as empty text.
    EXPECT_EQ(files[1].platform(), 0);
    EXPECT_EQ(files[8].fileSize(), 12); // leading digits
    EXPECT_TRUE(files[1].hashKey().empty());

    std::vector<InstallXmlEntry> entries = updates[0].xmlEntries();
    // An XML entry is kept for its file name alone: the one without a key stays as entries[1] and
    // the one with an empty base as entries[2], while the one with an empty file is dropped even
    // though it has a base.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].file(), L"ZORIVAN/settings.xml");
    EXPECT_EQ(entries[0].creationFlag(), 2);
    EXPECT_EQ(entries[0].base(), L"/settings");
    EXPECT_EQ(entries[0].condition(), L"lang");
    EXPECT_EQ(entries[0].alters(), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(entries[1].creationFlag(), 0);
    EXPECT_TRUE(entries[1].base().empty());
    EXPECT_TRUE(entries[2].condition().empty()); // no base: condition and alters are not read
    EXPECT_TRUE(entries[2].alters().empty());

    EXPECT_TRUE(updates[1].info().toContentStorage());
    EXPECT_TRUE(updates[2].info().toAnyStorage()); // other letter case is just another text
    EXPECT_FALSE(updates[2].info().toContentStorage());
    // An update without an install_location is still a record, but it belongs to none of the three
    // storage kinds. Its absence is thus told apart from an unknown text, which counts as any
    // storage.
    EXPECT_FALSE(updates[3].info().toAnyStorage() || updates[3].info().toSoftwareStorage() ||
                 updates[3].info().toContentStorage());
}

TEST_F(InstallXmlTest, InvalidDescriptionsAreRefusedWithTheirReport) {
    // Everything around the inserted part is acceptable, so a refusal can only come from that
    // part. With nothing inserted, the update has no content and is dropped, which leaves no
    // update at all.
    auto wrap = [](const std::string& files) {
        return "<install><update install_location=\"storage_for_software\"><company>Z</company><name>N</name>"
               "<version>1</version>" +
               files + "</update></install>";
    };
    struct Case {
        const char* what;
        std::string text;
        const char* exitCode;
        const char* message;
    };
    const char* invalid = "Invalid installation information! Retry later or contact Customer Support.";
    // Text that does not parse ends with 1167; text that parses but cannot be used ends with 1168.
    // Among the latter, a description left without updates has its own message, while a wrong root
    // or a bad path gets the general one. The folder removals of "\" and "./" are refused because
    // both come down to the storage's root, which would otherwise be what gets removed.
    const std::vector<Case> cases = {
        {"malformed", "<install><update></install>", "1167", invalid},
        {"wrong root", "<installation><update/></installation>", "1168", invalid},
        {"no update", "<install version=\"1\"/>", "1168", "Update vector empty!!!"},
        {"no usable update", wrap(""), "1168", "Update vector empty!!!"},
        {"parent step in a device path",
         wrap("<file><local>a</local><client>ZORIVAN/../../etc/x</client></file>"), "1168", invalid},
        {"parent step with backslashes", wrap("<file><local>a</local><client>..\\x</client></file>"), "1168",
         invalid},
        {"drive in a device path", wrap("<file><local>a</local><client>C:\\x</client></file>"), "1168",
         invalid},
        {"network path", wrap("<file><local>a</local><client>\\\\host\\share</client></file>"), "1168",
         invalid},
        {"folder removal of the root", wrap("<file><local/><client updateflag=\"8\">\\</client></file>"),
         "1168", invalid},
        {"empty folder removal of \".\"", wrap("<file><local/><client updateflag=\"7\">./</client></file>"),
         "1168", invalid},
        {"XML file outside", wrap("<xmlentry><file>../settings.xml</file></xmlentry>"), "1168", invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a case that reported nothing would pass on the status left by the case
        // before it.
        clearStatus();
        InstallXml description;
        EXPECT_EQ(description.load(fromUtf8(c.text)), -1);
        EXPECT_FALSE(description.isValid());
        ReportedStatus status = lastStatus();
        EXPECT_EQ(status.stat, statErrorOccured);
        EXPECT_EQ(status.exitCode(), c.exitCode);
        // Asserted because the next two lines index both descriptions; going on with fewer would
        // read past the end of the vector.
        ASSERT_EQ(status.descriptions.size(), 2u);
        EXPECT_EQ(status.descriptions[0], "100");
        EXPECT_EQ(status.descriptions[1], c.message);
    }
}

// The run's pending-action file at the storage's root (and the name it is written under before it takes
// its own) is the program's alone: a description that names it, whatever the code would do with it and
// however the path is spelt, is refused as a whole before anything runs, and so is one naming a beside
// name of the installations. A name that only looks like one is an ordinary file.
TEST_F(InstallXmlTest, DescriptionsNamingThePendingActionFileOrABesideNameAreRefused) {
    // A harmless file always comes before the tested part, so a refusal shows that one bad path
    // costs the whole description, including an update that would be usable without it.
    auto wrap = [](const std::string& body) {
        return fromUtf8("<install><update install_location=\"storage_for_software\"><company>Z</company>"
                        "<name>N</name><version>1</version><file><local>a</local><client>ZORIVAN/a</client>"
                        "</file>" +
                        body + "</update></install>");
    };
    // The local name stays the same for every code, including 4, 7 and 8, whose entries in the
    // full description have none. The client path and the code are thus the only things that vary.
    auto file = [](const std::string& code, const std::string& client) {
        return "<file><local>evil.xml</local><client updateflag=\"" + code + "\">" + client +
               "</client></file>";
    };
    // The spellings cover what a comparison of plain text would miss: letter case, leading
    // separators and "./", trailing dots, spaces and separators, and paths that go on below the
    // name. In the numbered form, the part between "lorix-action.xml." and ".lorixpart" may be a
    // large number or a negative one such as -12.
    const char* const spellings[] = {
        "lorix-action.xml",
        "LORIX-ACTION.XML",
        "Lorix-Action.Xml",
        "\\lorix-action.xml",
        "/lorix-action.xml",
        "./lorix-action.xml",
        ".\\lorix-action.xml",
        "lorix-action.xml.",
        "lorix-action.xml. . ",
        "./LORIX-action.XML/",
        "lorix-action.xml/x",
        "lorix-action.xml\\x\\y",
        "lorix-action.xml.lorix-new",
        "LORIX-ACTION.XML.LORIX-NEW",
        // The names the record is written under before it takes its own.
        "lorix-action.xml.18446744073709551615.lorixpart",
        "LORIX-ACTION.XML.7.LORIXPART",
        "lorix-action.xml.-12.lorixpart/x",
        // The installations' beside names, anywhere: the next file put in place beside one would clear it.
        "ZORIVAN/MAP/x.map.lorix-new",
        "ZORIVAN\\x.LORIX-NEW",
        "ZORIVAN/x.Lorix-New. ",
        "ZORIVAN/x.lorix-new/inside",
        ".lorix-new",
        "ZORIVAN/.lorix-new\\",
    };
    // The check must not depend on what the entry would do, so copying and removing codes alike
    // meet every spelling. A code that skipped the check would show up here with its spelling in
    // the trace.
    for (const char* code : {"0", "1", "2", "3", "4", "7", "8"}) {
        for (const char* spelling : spellings) {
            SCOPED_TRACE(std::string("code ") + code + ": " + spelling);
            clearStatus();
            InstallXml description;
            EXPECT_EQ(description.load(wrap(file(code, spelling))), -1);
            EXPECT_FALSE(description.isValid());
            EXPECT_EQ(lastStatus().exitCode(), "1168");
        }
    }
    // An XML entry reaches its file by another element and has no update flag, so its path needs
    // the same check separately from the file entries.
    for (const char* spelling : spellings) {
        SCOPED_TRACE(std::string("XML entry: ") + spelling);
        clearStatus();
        InstallXml description;
        EXPECT_EQ(description.load(wrap(std::string("<xmlentry><file>") + spelling + "</file></xmlentry>")),
                  -1);
        EXPECT_EQ(lastStatus().exitCode(), "1168");
    }
    // Near misses mark where the rule ends. The action file is reserved at the root only, so
    // "ZORIVAN/lorix-action.xml" is ordinary. A ".lorixpart" name needs a number right after the
    // action file's name: ".7.lorixpart" is refused above, while ".x7.lorixpart" and
    // ".bak.7.lorixpart" pass. A beside name must end in ".lorix-new" with its dot, so
    // "ZORIVAN/lorix-new" and "x.lorix-new.bak" pass.
    for (const char* other :
         {"ZORIVAN/lorix-action.xml", "lorix-action.xml.bak", "lorix-action.xmlx", "my-lorix-action.xml",
          "lorix-action.xml.lorix-new2", "lorix-action.xml.lorixpart", "lorix-action.xml.x7.lorixpart",
          "lorix-action.xml.bak.7.lorixpart", "ZORIVAN/lorix-action.xml.7.lorixpart", "ZORIVAN/x.lorix-newer",
          "ZORIVAN/x.lorix-new.bak", "ZORIVAN/lorix-new", "ZORIVAN/x.lorix-ne"}) {
        SCOPED_TRACE(std::string("accepted: ") + other);
        clearStatus();
        InstallXml description;
        EXPECT_EQ(description.load(wrap(file("0", other))), 0);
        EXPECT_FALSE(lastStatus().present);
    }
}

TEST_F(InstallXmlTest, AnEmptyTextFailsWithoutAReport) {
    InstallXml description;
    EXPECT_FALSE(description.isValid());
    EXPECT_TRUE(description.updates().empty());
    // Empty text fails with the same -1 as a malformed one but leaves no status, so a caller
    // cannot count on a report after every failure. The object is also invalid before any load,
    // which means isValid alone does not tell an unused object from a failed one.
    EXPECT_EQ(description.load(L""), -1);
    EXPECT_FALSE(description.isValid());
    EXPECT_FALSE(lastStatus().present);
}

// The command readers hand the description over in UTF-8 as they unzipped it: it reads as the wide
// text made of it would, which ends at the first byte that is no UTF-8.
TEST_F(InstallXmlTest, ADescriptionInUtf8ReadsAsItsWideText) {
    const std::string valid = kFullDescription;
    // This lands inside the first update's name, between "Nav" and "igation", so a text cut there
    // has open elements and cannot be a whole document.
    const std::size_t inName = valid.find("Navigation") + 3;
    // The stray byte is placed where its effect differs. After the end it costs nothing, as the
    // whole document comes before it; inside the name, 0xC3 followed by "i" is no valid sequence,
    // so the text stops at "Nav"; at the start, 0xFE leaves an empty text, just like the last
    // case.
    const std::string cases[] = {
        valid,
        valid + "\xff trailing bytes that are no UTF-8",
        valid.substr(0, inName) + "\xc3" + valid.substr(inName), // cut inside the first update
        "\xfe" + valid,
        "",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        InstallXml fromWide;
        InstallXml fromUtf8Text;
        const int wideResult = fromWide.load(fromUtf8(text));
        // The argument's type picks the overload: the wide string above goes through one and this
        // byte string through the other. Only their agreement is checked here, as several of these
        // texts are meant to fail in both.
        const int utf8Result = fromUtf8Text.load(text);
        EXPECT_EQ(utf8Result, wideResult);
        EXPECT_EQ(fromUtf8Text.isValid(), fromWide.isValid());
        // Asserted so that the loop, which runs to the size of the wide reading, cannot index past
        // the end of the other one.
        ASSERT_EQ(fromUtf8Text.updates().size(), fromWide.updates().size());
        for (std::size_t i = 0; i < fromWide.updates().size(); ++i) {
            EXPECT_EQ(fromUtf8Text.updates()[i].info().name(), fromWide.updates()[i].info().name());
            EXPECT_EQ(fromUtf8Text.updates()[i].fileList().size(), fromWide.updates()[i].fileList().size());
        }
    }
}

// The reading gives the records the parsed document gives, on every shape of description: the result,
// every field of every record, and the path a refusal names.
void expectReadAsTheDocument(const std::string& text) {
    InstallDescriptionRecords expected, actual;
    std::wstring expectedRefused, actualRefused;
    // The reference goes through a parsed document and supplies the expectation, so callers pass
    // nothing but a text. The refused path is compared whatever the result, but the records only
    // when the reference says Read: what either reading has gathered by the time it fails is not
    // held to be equal.
    const DescriptionReading expectedResult = referenceReading(text, expected, expectedRefused);
    const DescriptionReading actualResult = readInstallDescription(text, actual, actualRefused);
    EXPECT_EQ(static_cast<int>(actualResult), static_cast<int>(expectedResult)) << "[" << text << "]";
    EXPECT_EQ(actualRefused, expectedRefused) << "[" << text << "]";
    if (expectedResult == DescriptionReading::Read) {
        EXPECT_EQ(describe(actual), describe(expected)) << "[" << text << "]";
    }
}

TEST_F(InstallXmlTest, DescriptionsReadAsTheirParsedDocument) {
    // Attributes are put straight after the tag name, so a caller's text has to begin with a
    // space. The default location "x" is none of the known ones, which does not stop the update
    // from being read.
    auto update = [](const std::string& inside, const std::string& attributes = " install_location=\"x\"") {
        return "<update" + attributes + "><company>Z</company><name>N</name><version>1</version>" + inside +
               "</update>";
    };
    auto install = [](const std::string& inside) { return "<install>" + inside + "</install>"; };
    const std::string file = "<file><local>l</local><client>c</client></file>";
    // No case states its outcome, since the reference reading decides it; a new shape only needs
    // its text added. Many of them repeat an element or put a comment, CDATA or a child element
    // before the text, because that is where a reading without a document tree could choose
    // another value than the tree gives.
    const std::string cases[] = {
        kFullDescription,
        // the header and its first children
        install(update(file) + "<extraSpaceSoftware>5</extraSpaceSoftware><extraSpaceSoftware>6"
                               "</extraSpaceSoftware><extraSpaceContent/>"),
        install("<update><company>A</company><company>B</company><name><!-- c -->N</name>"
                "<version><![CDATA[ 1 ]]></version><update>7x</update><uninstall>-3</uninstall>" +
                file + "</update>"),
        install(
            update(file, " install_location='storage_for_content' temporary=\"true\" update_size=\"9\"") +
            update(file, " install_location=\"storage_for_software\" temporary=\"true\" update_size=\"4\"") +
            update(file, " install_location=\"\" temporary=\"true\" update_size=\"4\"")),
        install(update(file) + "<update/>" + update("")),
        "<?xml version=\"1.0\"?><!-- first --><other/><install version='3'>" + update(file) +
            "</install><install version='4'>" + update(file) + "</install>",
        // files: texts, attributes and the first of each child
        install(update(
            "<file hash_key='ab' file_size=' 12'><local>a &amp; b</local><local>second</local>"
            "<client platform='2' updateflag='1'>  Z\\x.bin  </client><client>second</client></file>")),
        install(update("<file><client><!-- c -->Z/y</client><local><x/>skipped</local></file>")),
        install(update("<file><client><![CDATA[Z/<z>]]></client></file><file><client/></file>"
                       "<file><local>no client</local></file><file><client>&#x5A;/&#233;</client></file>")),
        install(update("<file><client updateflag='8'>Z/Tree</client></file><file><client updateflag='7'>"
                       "Z/Empty</client></file>")),
        // XML entries
        install(update("<xmlentry><file>a.xml</file><file>b.xml</file><key creationflag='3'><base>/b</base>"
                       "<condition>c</condition><alter>1</alter><alter/><alter>3</alter></key>"
                       "<key creationflag='9'/></xmlentry>")),
        install(update("<xmlentry><file>a.xml</file><key><condition>c</condition></key></xmlentry>"
                       "<xmlentry><file>a.xml</file><key><base>b</base><alter>x</alter></key></xmlentry>"
                       "<xmlentry><key><base>b</base></key></xmlentry>")),
        // refusals: the first path of an update's files, before its XML entries
        install(update("<xmlentry><file>../a.xml</file></xmlentry><file><client>../b</client></file>"
                       "<file><client>../c</client></file>")),
        install(update(
            "<xmlentry><file>../a.xml</file></xmlentry><xmlentry><file>../b.xml</file></xmlentry>" + file)),
        install(update(file) + update("<file><client updateflag='8'>./</client></file>")),
        install(update("<file><client>C:\\x</client></file>") +
                update("<file><client>../late</client></file>")),
        install(update("<file><client>../a</client></file>") + "<unclosed>"),
        // no description
        "<installation/>",
        "<install>",
        "text<install/>",
        "<other/><install/></stray><<<",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 80));
        expectReadAsTheDocument(text);
    }
}

// Descriptions with a few bytes changed, put in or taken out, in a fixed sequence.
TEST_F(InstallXmlTest, DamagedDescriptionsReadAsTheirParsedDocument) {
    // The changes draw on characters that matter to XML, so damage tends to hit tags, quotes,
    // comments and entities. The sequence is fixed, so the round in the trace leads back to the
    // same text on the next run. The callback returns false once the test has a failure.
    harness::forEachDamagedCopy(kFullDescription, "<>/!-[]'\"= \n&;#x.\\", 88172645u, 2000,
                                [](const std::string& text, int round) {
                                    SCOPED_TRACE(round);
                                    expectReadAsTheDocument(text);
                                    return !HasFailure();
                                });
}

// ---- the download descriptor ----

TEST_F(InstallXmlTest, DownloadDescriptorNamesItsFileAndDigest) {
    // The file name is part of the test: the descriptor's root element is made from it, with
    // "lorix_" in front.
    const std::wstring path = fromUtf8((root / "pkg.zip_INCOMPLETE.xml").string());
    ASSERT_TRUE(writeDownloadDescriptor(path, L"0123456789abcdef0123456789abcdef"));
    // The file is parsed here directly, so that its written form is checked on its own; a writer
    // and a checker that shared the same mistake would still agree with each other.
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.LoadFile((root / "pkg.zip_INCOMPLETE.xml").c_str()), tinyxml2::XML_SUCCESS);
    // Asserted before the first child is used, because a file without a declaration would make the
    // next lines check some other node.
    ASSERT_NE(document.FirstChild()->ToDeclaration(), nullptr);
    EXPECT_STREQ(document.FirstChild()->Value(), "xml version=\"1.0\"");
    tinyxml2::XMLElement* rootElement = document.RootElement();
    EXPECT_STREQ(rootElement->Name(), "lorix_pkg.zip_INCOMPLETE.xml");
    EXPECT_STREQ(rootElement->FirstChildElement("md5sum")->GetText(), "0123456789abcdef0123456789abcdef");

    // The digest was written in lower case and is given here in upper case, so the comparison must
    // ignore letter case. The next line changes only the first four digits and must fail, and a
    // descriptor that does not exist is a plain false.
    EXPECT_TRUE(checkDownloadDescriptor(path, L"0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_FALSE(checkDownloadDescriptor(path, L"FFFF456789ABCDEF0123456789ABCDEF"));
    EXPECT_FALSE(checkDownloadDescriptor(fromUtf8((root / "missing.xml").string()), L"0123"));

    // A descriptor copied next to another package names the other file in its root.
    fs::copy_file(root / "pkg.zip_INCOMPLETE.xml", root / "other.zip_INCOMPLETE.xml");
    // The digest is the right one, so only the root name can refuse it: the copy still says
    // "lorix_pkg.zip_INCOMPLETE.xml" while its own file is called other.zip_INCOMPLETE.xml.
    EXPECT_FALSE(checkDownloadDescriptor(fromUtf8((root / "other.zip_INCOMPLETE.xml").string()),
                                         L"0123456789abcdef0123456789abcdef"));
}

} // namespace

// Readers of the package commands: what a good command fills in, and each read error with the
// parameter that causes it.

#include "tests/cli/install/PackageTestSupport.h"

#include <cstdio>
#include <functional>
#include <map>

#include "cli/commands/CommandQueue.h"
#include "cli/commands/PackageCommands.h"
#include "cli/core/Base64.h"
#include "cli/core/Utf8Text.h"
#include "cli/install/InstallXml.h"
#include "cli/install/ZipExtraction.h"

using namespace ZorivanLorix;
using namespace packagetest;

namespace {

// The two descriptions differ in install_location, and that decides what a command must bring
// along: this one is read with the first drive alone, while the "storage_for_content" one below
// also needs SecondDriveLetter and is refused with 1015 (install family) or 1241 (restore) without
// it.
const char* const kSoftwareDescription =
    "<install><update install_location=\"storage_for_software\"><company>Z</company><name>Nav</name>"
    "<version>1</version><file><local>a.bin</local><client>ZORIVAN/a.bin</client></file></update></install>";
const char* const kCardDescription =
    "<install><update install_location=\"storage_for_content\"><company>Z</company><name>Map</name>"
    "<version>1</version><file><local>m.map</local><client>ZORIVAN/MAP/m.map</client></file></update></"
    "install>";

std::string b64(const std::string& text) {
    return base64Encode(text);
}

using Reader = std::function<bool(tinyxml2::XMLElement*, const std::wstring&, CommandRecord&)>;

// Builds command texts from the inside out and reads them: zipped() packs a description, content()
// wraps it in one content element, command() adds the outer element, and read() parses the result
// and hands it to the reader under test. A test changes one part and leaves the others good, so a
// refusal can be traced to that part.
class PackageReadersTest : public PackageTestBase {
protected:
    // The base goes first because zipped() places its archive under root, which belongs to the
    // base fixture.
    void SetUp() override {
        PackageTestBase::SetUp();
        softwareXml = zipped(kSoftwareDescription);
        cardXml = zipped(kCardDescription);
    }

    // Gives the text an installXML element carries: base64 of a zip with the single entry
    // install.xml. The scratch name is the same for each call, because only the returned bytes are
    // used and not the file.
    std::string zipped(const std::string& description) {
        return b64(zipBytes(root / "scratch.zip", {{"install.xml", description}}));
    }

    // One content element; `skip` names children to leave out, `extra` is added inside.
    std::string content(const std::string& installXml, const std::string& skip = "",
                        const std::string& extra = "",
                        const std::string& url = "http://packages.example/p/nav.zip?id=1") {
        // The brackets make the match exact: skip "[fileSize]" drops fileSize but keeps
        // fileSizeUncompressed, as "[fileSizeUncompressed]" does not occur in it. Several names
        // can be joined, as in "[md5][index][url]". A skipped child is absent altogether, not
        // present and empty.
        auto child = [&](const std::string& name, const std::string& value) {
            return skip.find("[" + name + "]") != std::string::npos
                       ? std::string()
                       : "<" + name + ">" + value + "</" + name + ">";
        };
        // Both sizes are above 4294967295, so a reader that kept them in 32 bits would give other
        // numbers. sha1 and index are both written with different values, because the install
        // reader and the restore reader fill the same field from one or the other.
        return "<content>" + child("fileSize", "5000000000") + child("fileSizeUncompressed", "6000000000") +
               child("md5", "0123456789ABCDEF0123456789ABCDEF") + child("sha1", "sha") + child("index", "3") +
               child("url", url) + child("name", "Navigation") + child("description", "d") +
               child("installXML", installXml) + child("id", "pkg-1") + extra + "</content>";
    }

    // Attributes and body go in unescaped, so the caller must pass well-formed XML. Base64 text
    // needs no escaping, as its alphabet holds none of the characters XML reserves.
    std::string command(const std::string& name, const std::string& attributes, const std::string& body) {
        return "<Command CommandName=\"" + name + "\" " + attributes + ">" + body + "</Command>";
    }

    // Reads the command text with the reader; the status of the last report is kept.
    bool read(const Reader& reader, const std::string& text, CommandRecord& record) {
        // Cleared before the reader runs, so that lastStatus() afterwards speaks of this read
        // only, also when read() is called in a loop.
        clearStatus();
        tinyxml2::XMLDocument document;
        // An ASSERT cannot stand here, as it returns without a value and this method returns bool.
        // The text must therefore parse and have Command as its root, since the element is used
        // right below.
        EXPECT_EQ(document.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << text;
        tinyxml2::XMLElement* element = document.FirstChildElement("Command");
        const char* name = element->Attribute("CommandName");
        // One reader serves several commands and tells them apart by the name passed here. The
        // document ends with this call, so whatever the tests look at later has to be in the
        // record itself and may not point into the XML.
        return reader(element, fromUtf8(name ? name : ""), record);
    }

    // Drive letters travel as base64 of the letter with its colon: "E:" becomes "RTo=".
    std::string drive(const char* letter) { return b64(letter); }

    std::string softwareXml;
    std::string cardXml;
};

TEST_F(PackageReadersTest, InstallPackageReadsItsPackagesAndProxy) {
    // The two flags are spelled "true" and "TRUE" on purpose, as both have to count as set. The
    // second content is one for the card, so this command would be refused if it left out
    // SecondDriveLetter.
    std::string text = command(
        "INSTALL_PACKAGE", "LocalInstall=\"0\" NotRunMoveMap=\"true\" CheckHashFile=\"TRUE\"",
        "<StorageCardDriveLetter>" + drive("E:") + "</StorageCardDriveLetter><SecondDriveLetter>" +
            drive("F:") + "</SecondDriveLetter><httpProxy><proxyHost>" + b64("proxy.local") +
            "</proxyHost><proxyPort>" + b64("3128") + "</proxyPort><proxyUser>" + b64("user") +
            "</proxyUser><proxyPassword>" + b64("s3cret") + "</proxyPassword></httpProxy><PackageSequence>" +
            content(softwareXml) + content(cardXml) + "</PackageSequence>");
    CommandRecord record;
    ASSERT_TRUE(read(readInstallPackageCommand, text, record));
    EXPECT_EQ(record.commandName, L"INSTALL_PACKAGE");
    EXPECT_FALSE(record.localInstall);
    EXPECT_TRUE(record.notRunMoveMap);
    EXPECT_TRUE(record.checkHashFile);
    EXPECT_EQ(record.storageCardDrive, L"E:");
    EXPECT_EQ(record.secondDrive, L"F:");
    EXPECT_EQ(record.proxyHost, L"proxy.local");
    EXPECT_EQ(record.proxyPort, L"3128");
    EXPECT_EQ(record.proxyUser, L"user");
    EXPECT_EQ(record.proxyPassword, L"s3cret");
    ASSERT_EQ(record.packages.size(), 2u);
    const ContentDescription& first = record.packages[0].content;
    EXPECT_EQ(first.fileSize, 5000000000LL);
    EXPECT_EQ(first.fileSizeUncompressed, 6000000000LL);
    EXPECT_EQ(first.md5, L"0123456789ABCDEF0123456789ABCDEF");
    // In the install family this field takes the sha1 element; the index, which content() writes
    // as "3", is not what arrives here.
    EXPECT_EQ(first.secondText, L"sha");
    EXPECT_EQ(first.url, L"http://packages.example/p/nav.zip?id=1");
    EXPECT_EQ(first.name, L"Navigation");
    EXPECT_EQ(first.id, L"pkg-1");
    // The records stand for the description: neither its text nor the encoded archive is kept beside them.
    EXPECT_TRUE(first.installXML.empty());
    ASSERT_TRUE(record.packages[0].installXml);
    EXPECT_TRUE(record.packages[0].installXml->isValid());
    EXPECT_EQ(record.packages[0].installXml->updates().size(), 1u);
    // Each content gets a parsed description of its own; two packages must not share one object,
    // since their updates differ.
    EXPECT_NE(record.packages[0].installXml, record.packages[1].installXml);
    EXPECT_TRUE(record.packages[0].secondDescription.url.empty());
    // A good read reports nothing at all, not even a success status.
    EXPECT_FALSE(lastStatus().present);
}

TEST_F(PackageReadersTest, ReadErrorsOfTheInstallFamily) {
    const std::string drives = "<StorageCardDriveLetter>" + drive("E:") + "</StorageCardDriveLetter>";
    // Only the last row adds the second drive, so that a missing card cannot be the reason for its
    // refusal.
    const std::string card = "<SecondDriveLetter>" + drive("F:") + "</SecondDriveLetter>";
    auto sequence = [](const std::string& contents) {
        return "<PackageSequence>" + contents + "</PackageSequence>";
    };
    // A sound archive around an empty install.xml. It gets past unpacking and fails afterwards, so
    // it ends in 1158 and not in the 1030 of an archive that cannot be unpacked.
    const std::string emptyDescription = zipped("");
    // One refused command and the report it must cause. The report carries two descriptions in a
    // fixed order, first the number and then the message; `what` only labels the row in a failure.
    struct Case {
        const char* what;
        std::string name;
        std::string attributes;
        std::string body;
        const char* exitCode;
        const char* number;
        const char* message;
    };
    // Each row spoils one thing in a command that would otherwise be read. INSTALL_PACKAGE and
    // CHECK_SIZE share codes for the same fault, such as 1033 for the first drive and 1015 for the
    // card. Most rows carry the number 100; a description that cannot be unpacked, or is not
    // there, carries 106.
    const std::vector<Case> cases = {
        {"no LocalInstall", "INSTALL_PACKAGE", "", drives + sequence(content(softwareXml)), "1029", "100",
         "Error on reading the install location!"},
        {"no first drive", "INSTALL_PACKAGE", "LocalInstall=\"0\"", sequence(content(softwareXml)), "1033",
         "100", "Error on reading the storage card drive letter tag!"},
        {"CHECK_SIZE without first drive", "CHECK_SIZE", "LocalInstall=\"0\"", sequence(content(softwareXml)),
         "1033", "100", "Error on reading the storage card drive letter tag!"},
        {"no PackageSequence", "INSTALL_PACKAGE", "LocalInstall=\"0\"", drives, "1032", "100",
         "Error on reading the package sequence tag!"},
        {"local package that exists nowhere", "INSTALL_PACKAGE", "LocalInstall=\"1\"",
         drives + sequence(content(softwareXml, "", "", "/nowhere/p.zip")), "1245", "100",
         "Please insert a valid path for the zip!!!"},
        {"description not base64 of a zip", "INSTALL_PACKAGE", "LocalInstall=\"0\"",
         drives + sequence(content("bm90IGEgemlw")), "1030", "106", "!!!MEMORY -> CORUPTED FILE!!!"},
        {"description missing", "CHECK_SIZE", "LocalInstall=\"0\"",
         drives + sequence(content("", "[installXML]")), "1030", "106", "!!!MEMORY -> CORUPTED FILE!!!"},
        {"card needed but none given", "INSTALL_PACKAGE", "LocalInstall=\"0\"",
         drives + sequence(content(cardXml)), "1015", "100",
         "To install this content to your ZORIVAN device, a SD-Card is needed. Please insert a SD-Card."},
        {"card needed by CHECK_SIZE", "CHECK_SIZE", "LocalInstall=\"0\"", drives + sequence(content(cardXml)),
         "1015", "100",
         "To install this content to your ZORIVAN device, a SD-Card is needed. Please insert a SD-Card."},
        {"no md5", "INSTALL_PACKAGE", "LocalInstall=\"0\"", drives + sequence(content(softwareXml, "[md5]")),
         "1031", "100", "Error on reading the content information!"},
        {"no url", "INSTALL_PACKAGE", "LocalInstall=\"0\"", drives + sequence(content(softwareXml, "[url]")),
         "1031", "100", "Error on reading the content information!"},
        {"content without fileSize", "INSTALL_PACKAGE", "LocalInstall=\"0\"",
         drives + sequence(content(softwareXml, "[fileSize]")), "1031", "100",
         "Error on reading the content information!"},
        {"description archive holding an empty text", "CHECK_SIZE", "LocalInstall=\"0\"",
         drives + sequence(content(emptyDescription)), "1158", "100",
         "Error on reading the content information!"},
        {"invalid description", "INSTALL_PACKAGE", "LocalInstall=\"0\"",
         drives + card + sequence(content(zipped("<install/>"))), "1168", "100", "Update vector empty!!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandRecord record;
        EXPECT_FALSE(read(readInstallPackageCommand, command(c.name, c.attributes, c.body), record));
        ReportedStatus status = lastStatus();
        EXPECT_EQ(status.stat, statErrorOccured);
        EXPECT_EQ(status.exitCode(), c.exitCode);
        // The size is asserted, not expected, because the next two checks index into the list. A
        // failure here ends the test, so the rows after it do not run.
        ASSERT_EQ(status.descriptions.size(), 2u);
        EXPECT_EQ(status.descriptions[0], c.number);
        EXPECT_EQ(status.descriptions[1], c.message);
    }
}

TEST_F(PackageReadersTest, WhatEachInstallCommandAccepts) {
    const std::string drives = "<StorageCardDriveLetter>" + drive("E:") + "</StorageCardDriveLetter>";
    CommandRecord record;
    // INSTALL_LORIX needs no drive, keeps the description as received and takes a content without size.
    ASSERT_TRUE(read(readInstallPackageCommand,
                     command("INSTALL_LORIX", "LocalInstall=\"0\"",
                             "<PackageSequence>" + content("received-text") +
                                 "<content><name>x</name></content>" + "</PackageSequence>"),
                     record));
    // The second content has a name but no fileSize. It still takes its place in the list, yet
    // nothing is read into it: the name "x" is not taken over and the size stays 0.
    ASSERT_EQ(record.packages.size(), 2u);
    EXPECT_EQ(record.packages[0].content.installXML, L"received-text");
    // "received-text" is no encoded archive, and the read succeeds all the same: for INSTALL_LORIX
    // the description is handed on and not unpacked, hence no parsed object.
    EXPECT_FALSE(record.packages[0].installXml);
    EXPECT_TRUE(record.packages[1].content.name.empty());
    EXPECT_EQ(record.packages[1].content.fileSize, 0);

    // CHECK_SIZE passes over a content without size, even one with a description.
    record = CommandRecord();
    ASSERT_TRUE(read(readInstallPackageCommand,
                     command("CHECK_SIZE", "LocalInstall=\"0\" CheckHashFile=\"True\"",
                             drives + "<PackageSequence>" + content(softwareXml, "[fileSize]") +
                                 content(softwareXml) + "</PackageSequence>"),
                     record));
    // Two contents went in and one comes out. Under INSTALL_PACKAGE the content without fileSize
    // would have refused the whole command with 1031.
    EXPECT_EQ(record.packages.size(), 1u);
    EXPECT_FALSE(record.checkHashFile); // only "true" and "TRUE"

    // A description for the card is fine once the card is named.
    record = CommandRecord();
    // The same card content without SecondDriveLetter is the 1015 row of the test above; the named
    // drive is the only difference.
    EXPECT_TRUE(
        read(readInstallPackageCommand,
             command("INSTALL_PACKAGE", "LocalInstall=\"0\"",
                     drives + "<SecondDriveLetter>" + drive("F:") + "</SecondDriveLetter><PackageSequence>" +
                         content(cardXml) + "</PackageSequence>"),
             record));
}

TEST_F(PackageReadersTest, LocalPackagesArePlainOrBase64Paths) {
    // The folder name holds a blank, so the path must be taken whole. The file has to exist before
    // the read, because with LocalInstall="1" a path that leads nowhere is refused with 1245.
    const fs::path package = root / "my packages" / "nav.zip";
    writeFile(package, "zip bytes");
    const std::string drives = "<StorageCardDriveLetter>" + drive("E:") + "</StorageCardDriveLetter>";
    for (const std::string& url : {package.string(), b64(package.string())}) {
        SCOPED_TRACE(url);
        CommandRecord record;
        ASSERT_TRUE(read(
            readInstallPackageCommand,
            command("INSTALL_PACKAGE", "LocalInstall=\"1\"",
                    drives + "<PackageSequence>" + content(softwareXml, "", "", url) + "</PackageSequence>"),
            record));
        EXPECT_TRUE(record.localInstall);
        // Both spellings end as the same plain path, so code that uses the record need not know
        // which one was sent.
        EXPECT_EQ(record.packages[0].content.url, fromUtf8(package.string()));
    }
}

TEST_F(PackageReadersTest, RestoreDeviceReadsDrivesFlagsAndPackages) {
    // DisableFormat is an attribute of each drive element, not of the command, so the two drives
    // have a flag each. Here windows7 is given as "1" and CheckHashFile as "true".
    std::string text =
        command("RESTORE_DEVICE", "windows7=\"1\" CheckHashFile=\"true\"",
                "<StorageCardDriveLetter DisableFormat=\"true\">" + drive("E:") +
                    "</StorageCardDriveLetter><SecondDriveLetter DisableFormat=\"true\">" + drive("F:") +
                    "</SecondDriveLetter><PackageSequence>" + content(cardXml) + "</PackageSequence>");
    CommandRecord record;
    ASSERT_TRUE(read(readRestoreDeviceCommand, text, record));
    EXPECT_EQ(record.commandName, L"RESTORE_DEVICE");
    EXPECT_TRUE(record.windows7);
    EXPECT_TRUE(record.checkHashFile);
    // The command has no LocalInstall attribute. For a restore that means false, whereas
    // INSTALL_PACKAGE without it is refused with 1029.
    EXPECT_FALSE(record.localInstall);
    EXPECT_TRUE(record.disableFormatStorageCard);
    EXPECT_TRUE(record.disableFormatSecond);
    ASSERT_EQ(record.packages.size(), 1u);
    // The install reader fills this field from sha1, which is present here too as "sha"; the value
    // "3" shows that a restore goes by the other element.
    EXPECT_EQ(record.packages[0].content.secondText, L"3"); // the index
    ASSERT_TRUE(record.packages[0].installXml);
    EXPECT_TRUE(record.packages[0].installXml->isValid());
}

TEST_F(PackageReadersTest, ReadErrorsOfTheRestoreFamily) {
    const std::string drives = "<StorageCardDriveLetter>" + drive("E:") + "</StorageCardDriveLetter>";
    auto sequence = [](const std::string& contents) {
        return "<PackageSequence>" + contents + "</PackageSequence>";
    };
    struct Case {
        const char* what;
        std::string name;
        std::string body;
        const char* exitCode;
        const char* number;
    };
    // The restore family reports the same faults under codes of its own: 1230 for the first drive
    // where the install family has 1033, 1244 for the sequence where it has 1032, and 1241 for the
    // card where it has 1015. A PackageSequence that is present but empty is a separate error,
    // 1243.
    const std::vector<Case> cases = {
        {"no first drive", "RESTORE_DEVICE", sequence(content(softwareXml)), "1230", "100"},
        {"no PackageSequence", "RESTORE_DEVICE", drives, "1244", "100"},
        {"corrupted description", "RESTORE_DEVICE", drives + sequence(content("####")), "1231", "106"},
        {"card needed", "CHECK_SIZE_RESTORE_DEVICE", drives + sequence(content(cardXml)), "1241", "100"},
        {"no index", "RESTORE_DEVICE", drives + sequence(content(softwareXml, "[index]")), "1242", "100"},
        {"no fileSize", "RESTORE_DEVICE", drives + sequence(content(softwareXml, "[fileSize]")), "1242",
         "100"},
        {"size check without unpacked size", "CHECK_SIZE_RESTORE_DEVICE",
         drives + sequence(content(softwareXml, "[fileSizeUncompressed]")), "1246", "100"},
        {"no content", "RESTORE_DEVICE", drives + sequence(""), "1243", "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandRecord record;
        EXPECT_FALSE(read(readRestoreDeviceCommand, command(c.name, "", c.body), record));
        ReportedStatus status = lastStatus();
        EXPECT_EQ(status.exitCode(), c.exitCode);
        // Guards the access to the first description below; the messages themselves are not
        // compared in this test.
        ASSERT_FALSE(status.descriptions.empty());
        EXPECT_EQ(status.descriptions[0], c.number);
    }
    // The size check of a restore needs only the two sizes.
    CommandRecord record;
    // Three children are left out at once and the read still succeeds. For RESTORE_DEVICE a
    // missing index alone is enough for 1242.
    EXPECT_TRUE(read(readRestoreDeviceCommand,
                     command("CHECK_SIZE_RESTORE_DEVICE", "",
                             drives + sequence(content(softwareXml, "[md5][index][url]"))),
                     record));
}

// An install description larger than the readers take is refused for what it is, by every reader: the
// user is told the information is too large, not sent to repeat the action.
TEST_F(PackageReadersTest, ADescriptionPastItsLimitIsRefusedAsTooLarge) {
    const std::string drives = "<StorageCardDriveLetter>" + drive("E:") + "</StorageCardDriveLetter>";
    // An archive of about a megabyte that would inflate to 1 GiB.
    const std::string bomb = b64(zipBombBytes(root / "bomb.zip", "<install><!--", std::size_t(1) << 30));
    // Even its base64 text, a third longer than the archive, stays under the 2,000,000 bytes
    // allowed for an archive. The refusal can therefore come only from the size it would inflate
    // to, which is the limit this test is about.
    ASSERT_LT(bomb.size(), std::size_t(2000000));
    const struct {
        const char* what;
        Reader reader;
        const char* name;
        const char* exitCode;
    } rows[] = {
        {"install", readInstallPackageCommand, "INSTALL_PACKAGE", "1237"},
        {"size check", readInstallPackageCommand, "CHECK_SIZE", "1237"},
        {"restore", readRestoreDeviceCommand, "RESTORE_DEVICE", "1237"},
        {"restore size check", readRestoreDeviceCommand, "CHECK_SIZE_RESTORE_DEVICE", "1237"},
    };
    // LocalInstall="0" is sent with the restore commands as well, though they read without it, so
    // that one command form serves all four rows. The expected code is 1237 throughout, unlike
    // that of a corrupted description, which differs between the two families (1030 and 1231).
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CommandRecord record;
        EXPECT_FALSE(read(row.reader,
                          command(row.name, "LocalInstall=\"0\"",
                                  drives + "<PackageSequence>" + content(bomb) + "</PackageSequence>"),
                          record));
        ReportedStatus status = lastStatus();
        EXPECT_EQ(status.stat, statErrorOccured);
        EXPECT_EQ(status.exitCode(), row.exitCode);
        ASSERT_EQ(status.descriptions.size(), 2u);
        EXPECT_EQ(status.descriptions[0], "100");
        EXPECT_EQ(status.descriptions[1], "The installation information is too large to be read!");
        // A refused description leaves no package behind in the record, not even one with its
        // other fields filled.
        EXPECT_TRUE(record.packages.empty());
    }
}

// A description as a packer makes it for a large map: thousands of files without digests, which
// compresses about fifteen to one. `bytes` of text at least, in one update for the card.
std::string largeDescription(std::size_t bytes) {
    std::string text = "<install><update install_location=\"storage_for_content\"><company>Z</company>"
                       "<name>Map</name><version>1</version>";
    // A fixed start value makes the text the same on every run, so its compressed size does not
    // vary between runs. The start must not be zero, because the shifts and xors below would then
    // give zero for ever.
    std::uint32_t x = 2463534242u;
    char entry[256];
    // Stops at the first entry that reaches `bytes`, so the text runs over by less than one entry,
    // and then by the closing tags.
    for (unsigned n = 0; text.size() < bytes; ++n) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // The running number keeps each path unique, and 997 files share a folder: n = 996 is
        // still in region_000, n = 997 opens region_001. The low ten bits of x add up to three hex
        // digits that do not repeat in a pattern, which keeps the text from compressing too well.
        // At the sizes used here an entry is under 120 characters, well within the buffer.
        std::snprintf(entry, sizeof entry,
                      "<file><local>maps/region_%03u/tile_%06u.dat</local><client>ZORIVAN/Maps/region_%03u/"
                      "tile_%06u_%x.dat</client></file>",
                      n / 997, n, n / 997, n, x & 0x3ffu);
        text += entry;
    }
    return text + "</update></install>";
}

// Descriptions that real packers make, of archives below the readers' 2,000,000-byte bound, are read
// whole: a map's (19.3 MiB of text in a 1.36 MB archive) and a removal list's (23.2 MiB, 1.64 MB).
TEST_F(PackageReadersTest, LargeDescriptionsOfRealPackagesAreRead) {
    // largeDescription() makes an update for the card, so the second drive is needed; without it
    // both rows would be refused before the size mattered.
    const std::string drives = "<StorageCardDriveLetter>" + drive("E:") + "</StorageCardDriveLetter>" +
                               "<SecondDriveLetter>" + drive("F:") + "</SecondDriveLetter>";
    const struct {
        const char* what;
        Reader reader;
        const char* name;
        std::size_t textBytes;
    } rows[] = {
        {"a map's description, install", readInstallPackageCommand, "INSTALL_PACKAGE", 20237000},
        {"a removal list, restore", readRestoreDeviceCommand, "RESTORE_DEVICE", 24326000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string description = largeDescription(row.textBytes);
        const std::string archive = zipBytes(root / "large.zip", {{"install.xml", description}});
        // These two checks are about the test's own input. The archive must stay below the bound,
        // or the read would fail for another reason, and the text must be at least 14 times as
        // large, by whole division: 20237000 bytes from about 1360000 give 14, which passes.
        ASSERT_LT(archive.size(), kMaxDescriptionArchiveBytes);
        ASSERT_GT(description.size() / archive.size(), 13u);
        CommandRecord record;
        ASSERT_TRUE(read(row.reader,
                         command(row.name, "LocalInstall=\"0\"",
                                 drives + "<PackageSequence>" + content(b64(archive)) + "</PackageSequence>"),
                         record))
            << lastStatus().exitCode();
        ASSERT_EQ(record.packages.size(), 1u);
        ASSERT_TRUE(record.packages[0].installXml);
        const std::vector<InstallUpdate>& updates = record.packages[0].installXml->updates();
        ASSERT_EQ(updates.size(), 1u);
        std::size_t files = 0;
        for (std::size_t at = description.find("<file>"); at != std::string::npos;
             at = description.find("<file>", at + 1))
            ++files;
        EXPECT_EQ(updates[0].fileList().size(), files);
    }
}

TEST_F(PackageReadersTest, UninstallPackage) {
    const std::string drives = "<StorageCardDriveLetter>" + drive("E:") + "</StorageCardDriveLetter>";
    // An empty argument gives an element that is present but empty, so the rows below test empty
    // values and not missing elements.
    auto package = [](const std::string& company, const std::string& product, const std::string& version) {
        return "<UninstallPackage><CompanyName>" + company + "</CompanyName><ProductName>" + product +
               "</ProductName><ProductVersion>" + version + "</ProductVersion></UninstallPackage>";
    };
    CommandRecord record;
    ASSERT_TRUE(
        read(readUninstallPackageCommand,
             command("UNINSTALL_PACKAGE", "",
                     drives + "<SecondDriveLetter>" + drive("F:") + "</SecondDriveLetter><PackageSequence>" +
                         package("", "Voices", "2") + package("Z", "Maps", "3") + "</PackageSequence>"),
             record));
    EXPECT_EQ(record.commandName, L"UNINSTALL_PACKAGE");
    ASSERT_EQ(record.uninstallPackages.size(), 2u);
    // The company may be empty and the package is still taken; an empty product or version is
    // refused with 1034, as the rows below show.
    EXPECT_TRUE(record.uninstallPackages[0].company.empty());
    EXPECT_EQ(record.uninstallPackages[1].product, L"Maps");
    EXPECT_EQ(record.uninstallPackages[1].version, L"3");
    EXPECT_EQ(record.secondDrive, L"F:");

    struct Case {
        const char* what;
        std::string body;
        const char* exitCode;
    };
    // The codes belong to this command alone: 1035 for the sequence, 1036 for the first drive, and
    // 1034 for a package entry whichever of its two required values is empty.
    const std::vector<Case> cases = {
        {"no PackageSequence", drives, "1035"},
        {"no version", drives + "<PackageSequence>" + package("Z", "Maps", "") + "</PackageSequence>",
         "1034"},
        {"no product", drives + "<PackageSequence>" + package("Z", "", "1") + "</PackageSequence>", "1034"},
        {"no first drive", "<PackageSequence>" + package("Z", "Maps", "1") + "</PackageSequence>", "1036"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandRecord failed;
        EXPECT_FALSE(read(readUninstallPackageCommand, command("UNINSTALL_PACKAGE", "", c.body), failed));
        EXPECT_EQ(lastStatus().exitCode(), c.exitCode);
    }
}

// The package commands that write the pending-action file, and the backup restore: CHECK_SIZE and
// INSTALL_LORIX do not; the restore's size check does, but changes nothing on the device.
TEST_F(PackageReadersTest, WhichCommandsWriteThePendingActionFile) {
    // Keyed by command name, with changesDevice as the value, so the order of the list does not
    // matter.
    std::map<std::string, bool> writers;
    for (const DeviceCommand& command : commandsWritingPendingActionFile())
        writers[command.name] = command.changesDevice;
    // Comparing whole maps makes the test fail for a command too many as well as for one missing
    // or wrongly flagged. A new command that writes the file has to be added here with its flag.
    EXPECT_EQ(writers, (std::map<std::string, bool>{{"INSTALL_PACKAGE", true},
                                                    {"UNINSTALL_PACKAGE", true},
                                                    {"RESTORE_DEVICE", true},
                                                    {"CHECK_SIZE_RESTORE_DEVICE", false},
                                                    {"RESTORE_BACKUP", true}}));
}

} // namespace

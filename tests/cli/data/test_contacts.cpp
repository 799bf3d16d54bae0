// The device contacts file: its exact bytes, what a contact field may carry, and both commands.

#include "test_device_files_fixture.h"

#include "cli/core/Base64.h"
#include "cli/core/Numbers.h"
#include "cli/data/ContactsJobs.h"

namespace ZorivanLorix {
namespace datatest {
namespace {

// The leading E is the folder that stands for drive E: in the fixture's tree.
const char kContactsFile[] = "E/ZORIVAN/Contacts/contacts.txt";
// Bytes the import wants free on top of the contacts file itself; ThePresentFileCountsAsFreeSpace
// checks both sides of this limit.
const long long kMargin = 10485760;

// Two contacts as the GUI sends them: texts carry one extra level of escaping.
const char kTwoContacts[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<contacts>
  <contact>
    <name>Anna Berger</name><company>Berger &amp;amp; S&#246;hne</company><countryCode>AT</countryCode>
    <cityName>Wien</cityName><cityPostal>1010</cityPostal><streetName>Graben</streetName>
    <houseNumber>12</houseNumber><homeTelephone>+43 1 234</homeTelephone><home2Telephone></home2Telephone>
    <businessTelephone>+43 1 999</businessTelephone><mobileTelephone>+43 660 1</mobileTelephone>
  </contact>
  <note>ignored</note>
  <contact><name>Eve &#124; Ltd</name></contact>
</contacts>
)";

// The XML parser undoes one level of escaping and the import the next: "&amp;amp;" becomes "&amp;"
// and then "&". Company comes before name and postal code before city, and a missing or empty
// element becomes "-". In the second contact "&#124;" turns into a bar, which is replaced by a
// blank, hence the three blanks in "Eve   Ltd". The note element produces no line.
const std::string kTwoContactsBytes =
    std::string("\xEF\xBB\xBF") + "[Lorix imported contacts]\n" +
    "Berger & S\xC3\xB6hne|Anna Berger|AT|1010|Wien|Graben|12|-|-|-|-|-|-|-|-|-|"
    "+43 1 234|-|+43 1 999|-|+43 660 1\n" +
    "-|Eve   Ltd|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-\n";

// Keeps empty fields, also after the last bar, so the result always has one entry more than the
// line has bars: "a||" gives "a", "" and "".
std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;) {
        const auto bar = line.find('|', start);
        fields.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) {
            return fields;
        }
        start = bar + 1;
    }
}

class ContactsTest : public DeviceFixture {
protected:
    int import(const std::string& xml, const std::wstring& drive = L"E:") {
        ImportContactsJob job;
        int result = job.init(drive, fromUtf8(xml));
        // The second stage runs only when init returned 0; otherwise init's own result is passed
        // on. A new job per call keeps imports independent of each other.
        if (result == 0) {
            result = job.importContacts();
        }
        return result;
    }
};

TEST_F(ContactsTest, ImportWritesTheExactDeviceBytesAndCreatesTheFolders) {
    ASSERT_FALSE(exists("E/ZORIVAN"));
    EXPECT_EQ(import(kTwoContacts), 0);
    EXPECT_EQ(read(kContactsFile), kTwoContactsBytes);
    Document report = status();
    // Success shows as stat 9 with exit code 1010 and no description texts; the failures tested
    // below show stat 7 and a code of their own.
    EXPECT_EQ(report.stat(), 9);
    EXPECT_EQ(report.exitCode(), "1010");
    EXPECT_FALSE(report.texts.count("description0"));
    // Nothing but the contacts file is left behind.
    EXPECT_EQ(filesBelow("E"), std::vector<std::string>{"ZORIVAN/Contacts/contacts.txt"});
}

// The second import carries a single contact, and the result has a single line: lists are
// replaced, not merged.
TEST_F(ContactsTest, ASecondImportReplacesTheFirstList) {
    ASSERT_EQ(import(kTwoContacts), 0);
    ASSERT_EQ(import("<contacts><contact><name>Zoe</name></contact></contacts>"), 0);
    EXPECT_EQ(read(kContactsFile), std::string("\xEF\xBB\xBF[Lorix imported contacts]\n") +
                                       "-|Zoe|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-\n");
}

TEST_F(ContactsTest, FieldsCanNeverAddAFieldOrARecord) {
    struct Case {
        std::wstring field;
        std::string written;
    };
    // Each separator or control character becomes exactly one blank, so "\r\n" leaves two. The
    // line separators 0x85 and 0x2028 count as well. The literal is split after \x85 because the
    // following B is a hex digit and would join the escape. "&amp;#124;" is only undone to the
    // text "&#124;", so it cannot bring a bar back in.
    const std::vector<Case> cases = {
        {L"A|B", "A B"},
        {L"A\nB", "A B"},
        {L"A\r\nB", "A  B"},
        {L"A\tB\x7F", "A B "},
        {L"A\x85"
         L"B\x2028",
         "A B "},
        {L"Tom &amp; Jerry", "Tom & Jerry"},
        {L"&amp;amp;", "&"},
        {L"&amp;lt;", "<"},
        {L"&quot;x&#39; &gt;", "\"x' >"},
        {L"&amp;#124;", "&#124;"},
        {L"", "-"},
    };
    for (const Case& c : cases) {
        ContactRecord record;
        // The same value goes into the name, which is field 1, and the mobile number, which is
        // field 20 and the last, so a shift anywhere between them would show.
        record.name = c.field;
        record.mobileTelephone = c.field;
        const std::string line = record.toDeviceLine();
        EXPECT_EQ(line.find('\n'), std::string::npos) << toUtf8(c.field);
        const std::vector<std::string> fields = splitFields(line);
        // Must be fatal, because the checks below index the fields directly.
        ASSERT_EQ(fields.size(), 21u) << line;
        EXPECT_EQ(fields[1], c.written) << toUtf8(c.field);
        EXPECT_EQ(fields[20], c.written) << toUtf8(c.field);
    }
}

TEST_F(ContactsTest, AnEmptyListSucceedsWithoutTouchingTheDevice) {
    // An empty list, a list without contact elements and a root of another name all count as no
    // contacts, even though the last one does hold a contact element.
    for (const char* xml : {"<contacts/>", "<contacts><person><name>x</name></person></contacts>",
                            "<addressBook><contact><name>x</name></contact></addressBook>"}) {
        EXPECT_EQ(import(xml), 0) << xml;
        EXPECT_EQ(status().exitCode(), "1010");
        EXPECT_FALSE(exists("E/ZORIVAN")) << xml;
    }
    // An import without contacts leaves an existing list as it is; it cannot be used to clear the
    // device.
    write(kContactsFile, "old");
    EXPECT_EQ(import("<contacts/>"), 0);
    EXPECT_EQ(read(kContactsFile), "old");
}

TEST_F(ContactsTest, ImportFailuresKeepTheOldFile) {
    write(kContactsFile, "old contacts");
    struct Case {
        const char* name;
        // How drive E is simulated for this case; F keeps its defaults throughout.
        DriveSpec e;
        std::wstring drive;
        std::string xml;
        std::string exitCode;
        std::string text;
    };
    DriveSpec readonly;
    readonly.readonly = true;
    const std::vector<Case> cases = {
        {"unknown drive", DriveSpec{}, L"G:", kTwoContacts, "1282",
         "Flash cannot be accessed. Was it ejected or is it write protected?"},
        {"write-protected", readonly, L"E:", kTwoContacts, "1282",
         "Flash cannot be accessed. Was it ejected or is it write protected?"},
        {"not XML", DriveSpec{}, L"E:", "<contacts><contact>", "1283", "Invalid contacts informations!"},
    };
    for (const Case& c : cases) {
        configure(c.e, DriveSpec{});
        EXPECT_EQ(import(c.xml, c.drive), -1) << c.name;
        Document report = status();
        EXPECT_EQ(report.stat(), 7) << c.name;
        EXPECT_EQ(report.text("description0"), "100") << c.name;
        EXPECT_EQ(report.text("description1"), c.text) << c.name;
        // The drive is reported as the command named it, also when the XML and not the drive is at
        // fault.
        EXPECT_EQ(report.text("description2"), toUtf8(c.drive)) << c.name;
        EXPECT_EQ(report.exitCode(), c.exitCode) << c.name;
        EXPECT_EQ(read(kContactsFile), "old contacts") << c.name;
    }
}

TEST_F(ContactsTest, ThePresentFileCountsAsFreeSpace) {
    const std::string present(100, 'x');
    const long long length = static_cast<long long>(kTwoContactsBytes.size());
    DriveSpec tight;
    // The old file's 100 bytes will be given back, so the import needs kMargin + length - 100
    // bytes free. This is one byte less than that.
    tight.free = kMargin + length - 100 - 1;
    write(kContactsFile, present);
    configure(tight, DriveSpec{});
    EXPECT_EQ(import(kTwoContacts), -1);
    Document report = status();
    EXPECT_EQ(report.exitCode(), "1284");
    EXPECT_EQ(report.text("description1"), "The contacts file will not fit to device!");
    EXPECT_EQ(report.text("PATH"), "E:");
    EXPECT_EQ(report.text("DRIVE"), "E:");
    // The reported need is margin plus new file, without taking off the old file's 100 bytes.
    EXPECT_EQ(report.text("PATH_SIZE"), toUtf8(formatDecimal2(static_cast<double>(kMargin + length))));
    EXPECT_EQ(report.text("UNIT"), "MB");
    EXPECT_EQ(read(kContactsFile), present);

    // Exactly the needed amount is enough, so the limit is inclusive.
    tight.free += 1;
    configure(tight, DriveSpec{});
    EXPECT_EQ(import(kTwoContacts), 0);
    EXPECT_EQ(read(kContactsFile), kTwoContactsBytes);
}

TEST_F(ContactsTest, AFileThatCannotBeReplacedReports1285AndLeavesNoTemporaryFile) {
    // A file cannot take the place of a folder, so the write fails at its final step. filesBelow
    // does not count folders, which is why an empty list below proves that no temporary file
    // stayed behind.
    fs::create_directories(path(kContactsFile)); // a folder where the file belongs
    EXPECT_EQ(import(kTwoContacts), -1);
    Document report = status();
    EXPECT_EQ(report.exitCode(), "1285");
    EXPECT_EQ(report.text("description1"), "The contacts file could not be created!");
    EXPECT_TRUE(fs::is_directory(path(kContactsFile)));
    EXPECT_TRUE(filesBelow("E").empty());
}

TEST_F(ContactsTest, ImportWithoutASuccessfulInitDoesNothing) {
    ImportContactsJob job;
    EXPECT_NE(job.importContacts(), 0);
    // No status is written at all in this case; the return value is the only sign of the refusal.
    EXPECT_FALSE(status().valid);
}

// ---- GET_CONTACTS ----

class GetContactsTest : public DeviceFixture {
protected:
    int get(const std::wstring& drive = L"E:") { return GetContactsJob(drive).run(); }
};

TEST_F(GetContactsTest, AnswersTheFileBytesInBase64) {
    struct Case {
        std::string bytes;
        std::string utf8;
    };
    // The flag follows the complete three-byte mark at the start of the file: plain ASCII without
    // it gives "false", and so do two of its three bytes.
    const std::vector<Case> cases = {
        {kTwoContactsBytes, "true"},
        {"plain|line\n", "false"},
        {"\xEF\xBB", "false"},
    };
    for (const Case& c : cases) {
        write(kContactsFile, c.bytes);
        ASSERT_EQ(get(), 0);
        // The local variable hides the fixture method of the same name, so the call needs this->.
        Document answer = this->answer("GetContactsResponse");
        ASSERT_TRUE(answer.valid);
        EXPECT_EQ(answer.rootName, "GetContactsResponse");
        EXPECT_EQ(answer.text("contacts"), toUtf8(fromUtf8(base64Encode(c.bytes))));
        EXPECT_EQ(answer.text("utf8"), c.utf8);
        tinyxml2::XMLElement* first = answer.root()->FirstChildElement();
        ASSERT_NE(first, nullptr);
        // The contacts element has to come first in the answer, ahead of the utf8 flag.
        EXPECT_STREQ(first->Name(), "contacts");
    }
}

TEST_F(GetContactsTest, AMissingOrEmptyFileIsAnAnswerWithoutContacts) {
    // The missing file is tried first, because the second pass creates the empty one.
    for (bool present : {false, true}) {
        if (present) {
            write(kContactsFile, "");
        }
        ASSERT_EQ(get(), 0);
        Document answer = this->answer("GetContactsResponse");
        ASSERT_TRUE(answer.valid);
        EXPECT_EQ(answer.rootName, "GetContactsResponse");
        EXPECT_EQ(answer.root()->FirstChildElement(), nullptr);
    }
}

TEST_F(GetContactsTest, AnInaccessibleDeviceOrUnreadableFileIsAFailureNotAnEmptyList) {
    // Reading needs a writable drive too: the file is there, yet a write-protected E: answers
    // 1282, the same code as an unknown drive.
    DriveSpec readonly;
    readonly.readonly = true;
    configure(readonly, DriveSpec{});
    write(kContactsFile, "x");
    EXPECT_EQ(get(), -1);
    EXPECT_EQ(status().exitCode(), "1282");
    EXPECT_EQ(status().text("description2"), "E:");

    configure(DriveSpec{}, DriveSpec{});
    EXPECT_EQ(get(L"G:"), -1);
    EXPECT_EQ(status().exitCode(), "1282");
}

// A file whose answer cannot fit the channel must not come back as "no contacts" (the GUI would write
// its own list back over it), nor as a lost device: its own code names the size. A file below the
// channel's size whose base64 answer is larger counts too.
TEST_F(GetContactsTest, AFileTooLargeForTheAnswerIsRefusedByItsSizeAndKept) {
    // Base64 makes 4 bytes out of 3, so 7654605 bytes grow to 10206140 and 9 MiB (9437184 bytes)
    // to 12582912.
    const std::size_t sizes[] = {7654605, 9 * 1024 * 1024};
    for (std::size_t size : sizes) {
        configure(DriveSpec{}, DriveSpec{});
        const std::string bytes(size, 'x');
        write(kContactsFile, bytes);
        EXPECT_EQ(get(), -1) << size;
        Document report = status();
        EXPECT_EQ(report.stat(), 7) << size;
        EXPECT_EQ(report.exitCode(), "1286") << size;
        EXPECT_NE(report.text("FILE").find("contacts.txt"), std::string::npos) << size;
        // A refused read must leave the device file byte for byte as it was.
        EXPECT_EQ(read(kContactsFile), bytes) << size;
    }
    // A file of 6 MB still fits its answer (8,000,000 bytes of base64).
    configure(DriveSpec{}, DriveSpec{});
    write(kContactsFile, std::string(6000000, 'x'));
    EXPECT_EQ(get(), 0);
}

} // namespace
} // namespace datatest
} // namespace ZorivanLorix

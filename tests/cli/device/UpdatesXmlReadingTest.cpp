// The registry's text is read without a document, yet must give the entries its parsed document gave
// to the registry's path queries (the first child of each name, whose text counts only when it is the
// element's very first node), and log the paths it drops in the same order.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "DeviceTestSupport.h"
#include "cli/core/BackendLogger.h"
#include "cli/core/ConfinedPaths.h"
#include "cli/core/Numbers.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/XmlPath.h"
#include "cli/device/UpdatesXmlReading.h"
#include "tests/harness/DamagedTexts.h"

using namespace ZorivanLorix;

namespace {

// Checks readRegistryText, which reads the registry without building a document, against a second
// reader kept here that parses the same text with tinyxml2 and collects the entries through path
// queries. expectReadAsTheDocument runs both over one text and compares three things: whether the
// text was taken, the entries as describe prints them, and the dropped paths that refusals picks
// from the log. Both readers write to the same log, so it is emptied before the first one runs and
// taken after each. One test feeds registries written by hand, the other damaged copies of a
// single registry.
std::wstring query(tinyxml2::XMLNode* context, const std::string& path) {
    std::string text;
    queryXmlText(context, path, text);
    return fromUtf8(text);
}

int queryNumber(tinyxml2::XMLNode* context, const std::string& path) {
    int value = 0;
    queryXmlInt(context, path, value);
    return value;
}

// The registry read from its parsed document through the path queries, as it was read before.
bool referenceRegistry(const std::string& text, std::vector<UpdateEntry>& entries) {
    // Cleared before the parse, so a refused text leaves no entries behind. The comparison looks
    // at the lists even when both readers refuse, so readRegistryText has to leave its list empty
    // too.
    entries.clear();
    // Entities are decoded and blanks in text collapsed, with those at both ends dropped: " 7 " is
    // read as "7".
    tinyxml2::XMLDocument document(true, tinyxml2::COLLAPSE_WHITESPACE);
    if (!parseXmlText(document, text))
        return false;
    // Only the first "updates" at the top level is read; a later one is passed over. With no such
    // root the loop does not run and the text still counts as taken, with no entries, as for the
    // root "nothing" below.
    tinyxml2::XMLElement* root = document.FirstChildElement("updates");
    for (tinyxml2::XMLElement* update = root ? root->FirstChildElement("update") : nullptr; update;
         update = update->NextSiblingElement("update")) {
        UpdateInfo info;
        info.setCompany(query(update, "/update/company"));
        info.setName(query(update, "/update/name"));
        info.setVersion(query(update, "/update/version"));
        info.setUpdate(queryNumber(update, "/update/update"));
        info.setUninstall(queryNumber(update, "/update/uninstall"));
        // Attribute gives null when the attribute is missing, hence the test before the
        // conversion. Missing and empty locations both leave the one a new UpdateInfo starts with.
        const char* location = update->Attribute("install_location");
        const std::wstring locationText = location ? fromUtf8(location) : std::wstring();
        if (!locationText.empty())
            info.setInstallLocation(locationText);
        std::vector<FileEntry> files;
        // All files of an update are read before its XML entries, whatever their order in the
        // text, and this fixes the order of the log lines. In the dropped-paths case "../x.xml"
        // stands first in the text, yet is logged after "..\a" and "\\host\b".
        for (tinyxml2::XMLElement* file = update->FirstChildElement("file"); file;
             file = file->NextSiblingElement("file")) {
            const std::wstring client = query(file, "/file/client");
            if (!isConfinedClientPath(client)) {
                logLine(L"Update xml file: the file \"" + client + L"\" of " + info.name() +
                        L" does not lie below the storage root and is skipped!");
                continue;
            }
            files.emplace_back(client, 0);
        }
        std::vector<XmlEntry> xmlEntries;
        for (tinyxml2::XMLElement* xmlEntry = update->FirstChildElement("xmlentry"); xmlEntry;
             xmlEntry = xmlEntry->NextSiblingElement("xmlentry")) {
            XmlEntry entry;
            entry.setFile(query(xmlEntry, "/xmlentry/file"));
            entry.setBase(query(xmlEntry, "/xmlentry/key/base"));
            entry.setCondition(query(xmlEntry, "/xmlentry/key/condition"));
            // Only the first key counts, as for base and condition above. A key without a
            // creationflag gives 0, while an entry without a key keeps the flag a new XmlEntry
            // starts with.
            if (tinyxml2::XMLElement* key = xmlEntry->FirstChildElement("key")) {
                const char* flag = key->Attribute("creationflag");
                entry.setCreationFlag(flag ? parseNarrowInt(flag) : 0);
            }
            if (!isConfinedClientPath(entry.file())) {
                logLine(L"Update xml file: the XML file \"" + entry.file() + L"\" of " + info.name() +
                        L" does not lie below the storage root and is skipped!");
                continue;
            }
            xmlEntries.push_back(entry);
        }
        UpdateEntry entry;
        entry.setInfo(info);
        entry.setFiles(files);
        entry.setXmlEntries(xmlEntries);
        // A nameless update is left out only here, after its paths were checked, so its dropped
        // paths are logged all the same.
        if (entry.hasName())
            entries.push_back(entry);
    }
    return true;
}

// Prints the entries as text, so that one comparison covers them and a failure shows the
// difference. The first registry below starts with "update M|Alps|2|1|1|storage_for_content". A
// file's operation code is not printed.
std::string describe(const std::vector<UpdateEntry>& entries) {
    std::wstring text;
    for (const UpdateEntry& entry : entries) {
        const UpdateInfo info = entry.info();
        text += L"update " + info.company() + L"|" + info.name() + L"|" + info.version() + L"|" +
                std::to_wstring(info.update()) + L"|" + std::to_wstring(info.uninstall()) + L"|" +
                info.installLocation() + L"\n";
        for (const FileEntry& file : entry.fileList())
            text += L"  file " + file.client() + L"\n";
        for (const XmlEntry& change : entry.xmlEntries())
            text += L"  xml " + change.file() + L"|" + std::to_wstring(change.creationFlag()) + L"|" +
                    change.base() + L"|" + change.condition() + L"\n";
    }
    return toUtf8(text);
}

// The dropped paths the log tells, in order, each with the kind of path.
std::vector<std::string> refusals(const std::string& log) {
    std::vector<std::string> paths;
    // The mark fits both log texts, the one on a file and the one on an XML file, and the four
    // characters before it tell them apart; at >= 4 keeps the subtraction from wrapping. "Update
    // xml file:" has a colon after the word and does not match. For an empty path the closing
    // quote follows at once, which gives "file " or "xml ".
    const std::string mark = "file \"";
    for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
        const std::size_t begin = at + mark.size();
        const bool xml = at >= 4 && log.compare(at - 4, 4, "XML ") == 0;
        paths.push_back((xml ? "xml " : "file ") + log.substr(begin, log.find('"', begin) - begin));
    }
    return paths;
}

void expectReadAsTheDocument(const std::string& text) {
    std::vector<UpdateEntry> expected, actual;
    devtest::takeLog();
    const bool expectedTaken = referenceRegistry(text, expected);
    const std::vector<std::string> expectedRefused = refusals(devtest::takeLog());
    const bool actualTaken = readRegistryText(text, actual);
    const std::vector<std::string> actualRefused = refusals(devtest::takeLog());
    EXPECT_EQ(actualTaken, expectedTaken) << "[" << text << "]";
    EXPECT_EQ(describe(actual), describe(expected)) << "[" << text << "]";
    EXPECT_EQ(actualRefused, expectedRefused) << "[" << text << "]";
}

TEST(UpdatesXmlReadingTest, RegistriesReadAsTheirParsedDocument) {
    // In the third text the decoded "a & b" is the only file kept: the empty file element and the
    // two whose client starts with a comment or another element give an empty path, which is
    // dropped and logged.
    const std::string cases[] = {
        "<?xml version=\"1.0\"?>\n<updates>\n    <update install_location=\"storage_for_content\">\n"
        "        <company>M</company>\n        <name>Alps</name>\n        <version>2</version>\n"
        "        <update>1</update>\n        <uninstall>1</uninstall>\n        <file>\n"
        "            <client>ZORIVAN\\MAP\\alps.map</client>\n        </file>\n        <xmlentry>\n"
        "            <file>ZORIVAN\\version.xml</file>\n            <key creationflag=\"2\">\n"
        "                <base>config/contents</base>\n                <condition>content/name/Alps"
        "</condition>\n            </key>\n        </xmlentry>\n    </update>\n</updates>\n",
        // the first child of each name; a text after a comment does not count
        "<updates><update><company>A</company><company>B</company><name><!-- c -->N</name><name>M</name>"
        "<version><![CDATA[ 1 ]]></version><update> 7 </update><uninstall>x</uninstall></update></updates>",
        "<updates><update><name>N</name><file><client>a &amp; b</client><client>second</client></file>"
        "<file/><file><client><!-- c -->c</client></file><file><client><x/>d</client></file></update>"
        "</updates>",
        "<updates><update><name>N</name><xmlentry><file>x.xml</file><file>y.xml</file>"
        "<key creationflag=\"3\"><base>b</base><base>c</base><condition>k</condition></key>"
        "<key creationflag=\"4\"><base>other</base></key></xmlentry><xmlentry><key/></xmlentry>"
        "<xmlentry><key creationflag=\"z\"><condition>only</condition></key></xmlentry></update></updates>",
        // entries without a name, the other roots, the first root only
        "<updates><update><company>A</company></update><update/></updates>",
        "<other><update><name>N</name></update></other><updates><update><name>O</name></update></updates>"
        "<updates><update><name>P</name></update></updates>",
        "<updates/>",
        "<nothing/>",
        // dropped paths, logged files first, then XML files, entry by entry
        "<updates><update><name>N</name><xmlentry><file>../x.xml</file></xmlentry><file><client>..\\a"
        "</client></file><xmlentry><file>C:\\y.xml</file></xmlentry><file><client>\\\\host\\b</client></file>"
        "<file><client>ok</client></file></update><update><name>O</name><file><client>../c</client></file>"
        "</update></updates>",
        // refused texts
        "<updates><update></updates>",
        "",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 80));
        expectReadAsTheDocument(text);
    }
}

// Registries with a few bytes changed, put in or taken out, in a fixed sequence.
TEST(UpdatesXmlReadingTest, DamagedRegistriesReadAsTheirParsedDocument) {
    const std::string base =
        "<updates><update install_location=\"storage_for_software\"><company>M</company><name>Alps</name>"
        "<version>2</version><update>1</update><uninstall>1</uninstall><file><client>Z\\a.map</client></file>"
        "<file><client>../b</client></file><xmlentry><file>Z\\v.xml</file><key creationflag=\"2\"><base>c/d"
        "</base><condition>e/f</condition></key></xmlentry></update><update><name>B</name></update></"
        "updates>";
    harness::forEachDamagedCopy(base, "<>/!-[]'\"= \n&;#x.\\", 362436069u, 800,
                                [](const std::string& text, int round) {
                                    SCOPED_TRACE(round);
                                    expectReadAsTheDocument(text);
                                    // A failed EXPECT does not end the lambda, so the result tells
                                    // the harness whether the test is still without a failure.
                                    return !::testing::Test::HasFailure();
                                });
}

} // namespace

// The package and registration answers: one row per shape of answer that a server can send and a reader
// could get wrong.
#include <gtest/gtest.h>

#include "gui/errors/Exceptions.h"
#include "gui/server/UpdateResponseParsers.h"
#include "tests/gui/server/ParsedAnswer.h"

namespace ZorivanLorix {
namespace {

using namespace UpdateResponseParsers;

// Puts the payload after a status block with result code 100. The payload goes in unescaped, so it
// must be well-formed XML; an empty one leaves an answer with a status and nothing else.
QString answer(const QString& payload) {
    return "<updateResponse><status><resultCode>100</resultCode><serverTime>12:00</serverTime></status>" +
           payload + "</updateResponse>";
}

// The id fills four places and the tag name both ends of the last element: "P1" with "installXml"
// ends in <installXml>descP1</installXml>. The element has exactly eight children, a number that
// the row without a container relies on, so adding a field here changes that row's expected lists.
QString package(const QString& id, const QString& installTag) {
    return QString("<p><id>%1</id><index>3</index><name>n%1</name><required>true</required><fileSize>10</"
                   "fileSize>"
                   "<md5>ab</md5><url>http://h/%1.zip</url><%2>desc%1</%2></p>")
        .arg(id, installTag);
}

// Ids and install texts are collected in parallel, one entry for each package read. A wrongly
// spelled install tag therefore does not drop the package: P1 still appears, with an empty text
// beside it.
TEST(PackageAnswersTest, PackagesSitOneLevelBelowTheirContainer) {
    const struct {
        const char* what;
        QString text;
        QStringList ids;
        QStringList installs;
    } rows[] = {
        {"installXml",
         answer("<contentURL><c>" + package("P1", "installXml") + package("P2", "installXml") +
                "</c></contentURL>"),
         {"P1", "P2"},
         {"descP1", "descP2"}},
        {"installXML is not this answer's spelling",
         answer("<contentURL><c>" + package("P1", "installXML") + "</c></contentURL>"),
         {"P1"},
         {""}},
        {"packages without container",
         answer("<contentURL>" + package("P1", "installXml") + package("P2", "installXml") + "</contentURL>"),
         // the first package is taken as the container: each of its eight children is an empty package
         QStringList(8, QString()), QStringList(8, QString())},
        {"no contentURL", answer(""), {}, {}},
    };
    for (const auto& row : rows) {
        // A new result for each row, so entries of one answer cannot be counted in the next.
        ServerListResult<DownloadPackage_T> result;
        parseContentUrlAnswer(parsed(row.text), result);
        QStringList ids, installs;
        for (const DownloadPackage_T& p : result.entries) {
            ids << p.id;
            installs << p.installXML;
            // The text does carry an index of 3, but this reader leaves the field empty. The
            // restore reader below fills it from the same element.
            EXPECT_TRUE(p.index.isEmpty()) << row.what;
        }
        // Comparing whole lists checks number and order as well as content. Qt treats a null and
        // an empty string as equal, so either form in a row matches a field that was not filled.
        EXPECT_EQ(ids, row.ids) << row.what;
        EXPECT_EQ(installs, row.installs) << row.what;
    }
}

// This reader expects the spelling installXML, where the content reader above takes installXml.
// The order of the children matters for the packages, while the notes are found in either
// position.
TEST(PackageAnswersTest, RestorePackagesComeFromTheFirstChild) {
    DrfPackageInfo info;
    parseDrfPackageAnswer(
        parsed(answer("<drfPackage><c>" + package("D1", "installXML") + package("D2", "installXML") +
                      "</c><installNotes>in</installNotes><releaseNotes>rn</releaseNotes>"
                      "</drfPackage>")),
        info);
    // Asserted because the lines below index the second entry, which must exist. That entry is the
    // one checked, as it shows that the reader goes on past the first package.
    ASSERT_EQ(info.packages.size(), 2);
    EXPECT_EQ(info.packages[1].id, "D2");
    EXPECT_EQ(info.packages[1].index, "3");
    EXPECT_EQ(info.packages[1].md5, "ab");
    EXPECT_EQ(info.packages[1].url, "http://h/D2.zip");
    EXPECT_EQ(info.packages[1].installXML, "descD2");
    EXPECT_EQ(info.installNotes, "in");

    // Notes first: they are read, and their text is taken as the container of one empty package.
    DrfPackageInfo notesFirst;
    parseDrfPackageAnswer(parsed(answer("<drfPackage><installNotes>in</installNotes><c>" +
                                        package("D1", "installXML") + "</c></drfPackage>")),
                          notesFirst);
    EXPECT_EQ(notesFirst.installNotes, "in");
    // The text "in" is the only child of installNotes, which gives the one empty entry. D1 sits in
    // the second child and is not reached.
    ASSERT_EQ(notesFirst.packages.size(), 1);
    EXPECT_TRUE(notesFirst.packages[0].id.isEmpty());

    SoftwareVersionInfo software;
    parseSoftwareVersion2Answer(
        parsed(answer("<softwareVersion2><clientType>T</clientType><clientVersion>7.7"
                      "</clientVersion><releaseNotes>r</releaseNotes></softwareVersion2>")),
        software);
    EXPECT_EQ(software.clientVersion, "7.7");
    EXPECT_EQ(software.releaseNotes, "r");
    // The answer has no package element; the version and notes are read all the same and the
    // package keeps its empty default.
    EXPECT_TRUE(software.package.id.isEmpty());

    SoftwareFileInfo file;
    // The hash and the address sit one level deeper, inside the file element, yet end up beside
    // the version and notes in one flat structure.
    parseSoftwareVersionAnswer(
        parsed(answer("<softwareVersion><clientVersion>3.6</clientVersion><file><sha1>s"
                      "</sha1><url>u</url></file><installNotes>n</installNotes>"
                      "</softwareVersion>")),
        file);
    EXPECT_EQ(file.clientVersion, "3.6");
    EXPECT_EQ(file.sha1, "s");
    EXPECT_EQ(file.url, "u");
    EXPECT_EQ(file.installNotes, "n");
}

// The same seven fields go through three readers, and each takes a different subset. A field that
// is present in the text but empty in the result is expected here, not a parsing failure.
TEST(PackageAnswersTest, RegistrationAnswersReadTheirOwnFields) {
    const QString full = "<id>R1</id><name>Car</name><registrationStatus>ACTIVE</registrationStatus>"
                         "<deviceUID>U</deviceUID><hardwareID>H</hardwareID><deviceInfo>I</deviceInfo>"
                         "<drfSupported>true</drfSupported>";
    ServerListResult<RegistrationRecord> list;
    // The records are direct children of the list element, without the extra container level that
    // packages have.
    parseRegistrationListAnswer(parsed(answer("<registrationList><r>" + full +
                                              "</r><r><id>R2</id></r>"
                                              "</registrationList>")),
                                list);
    ASSERT_EQ(list.entries.size(), 2);
    EXPECT_EQ(list.entries[0].drfSupported, "true");
    EXPECT_EQ(list.entries[0].deviceInfo, "I");
    // The second record has only an id, so its other fields must stay empty instead of carrying
    // over the first record's values.
    EXPECT_TRUE(list.entries[1].drfSupported.isEmpty());

    RegistrationResult registered;
    parseRegistrationAnswer(parsed(answer("<registration>" + full + "</registration>")), registered);
    EXPECT_EQ(registered.registration.hardwareID, "H");
    EXPECT_EQ(registered.registration.deviceInfo, "I");
    EXPECT_TRUE(registered.registration.drfSupported.isEmpty()); // not part of this answer

    RegistrationResult additional;
    // The element is identical to the one above, but this reader leaves out the hardware ID and
    // the device info.
    parseAdditionalContentRegistrationAnswer(parsed(answer("<registration>" + full + "</registration>")),
                                             additional);
    EXPECT_EQ(additional.registration.deviceUID, "U");
    EXPECT_TRUE(additional.registration.hardwareID.isEmpty());
    EXPECT_TRUE(additional.registration.deviceInfo.isEmpty());

    RegistrationResult missing;
    // The result code is found although the elements are called s and c, so the reader does not
    // depend on the names status and resultCode. A missing registration element leaves the record
    // empty and does not throw.
    parseRegistrationAnswer(parsed("<updateResponse><s><c>203</c></s></updateResponse>"), missing);
    EXPECT_EQ(missing.resultCode, "203");
    EXPECT_TRUE(missing.registration.id.isEmpty());

    RegistrationResult noStatus;
    // With no status at all the reader throws. What is thrown is a shared pointer to the
    // exception, so a handler has to name the pointer type; catching the class itself would not
    // match.
    EXPECT_THROW(parseRegistrationAnswer(parsed("<updateResponse/>"), noStatus),
                 boost::shared_ptr<ConnectionLostException>);
}

} // namespace
} // namespace ZorivanLorix

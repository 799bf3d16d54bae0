// Every text from outside that the window shows is cut to the cap of its kind where the program reads
// it, whatever later takes it to a label, a row, an accessible name or a message: a text at the cap
// comes through whole, a longer one is cut there and ends in "…", and the fields the window never shows
// beside it (ids, files, addresses) come through whole.
#include <gtest/gtest.h>

#include <QDomDocument>
#include <functional>

#include "gui/backend/GetInfoParser.h"
#include "gui/controllers/backup/BackupInfo.h"
#include "gui/core/BoundedText.h"
#include "gui/errors/ErrorDataReader.h"
#include "gui/errors/ErrorModel.h"
#include "gui/server/ContentListReader.h"
#include "gui/server/UpdateResponseParsers.h"

namespace ZorivanLorix {
namespace {

using namespace UpdateResponseParsers;

// The letter of the tests' texts: one that no message of the catalogue holds.
const QChar kLetter(0x0436);

QDomDocument parsed(const QString& text) {
    QDomDocument document;
    EXPECT_TRUE(bool(document.setContent(text)));
    return document;
}

// The content list of one item of one package; `field` holds the value, the others their usual ones.
ContentItem contentItem(const char* field, const QString& value) {
    auto text = [&](const char* name, const char* usual) {
        return QStringLiteral("<%1>%2</%1>")
            .arg(QLatin1String(name), qstrcmp(field, name) == 0 ? value : QLatin1String(usual));
    };
    const QString answer =
        QStringLiteral("<updateResponse><status><resultCode>100</resultCode></status>"
                       "<contentList><contentItems><contentItem>") +
        text("id", "C1") + text("name", "Europe") + text("description", "All roads") +
        text("displayVersion", "2024.1") + text("subscriptionEndDate", "2030-01-01T00:00:00") +
        QStringLiteral("<downloadPackages><downloadPackage><id>P1</id><name>") +
        (qstrcmp(field, "package") == 0 ? value : QStringLiteral("base")) +
        QStringLiteral("</name><url>https://x/p1</url></downloadPackage></downloadPackages>"
                       "</contentItem></contentItems></contentList></updateResponse>");
    ContentListResult result;
    EXPECT_EQ(readContentListAnswer(answer.toUtf8(), result), ContentListReading::Read);
    return result.items.value(0);
}

const QString kFrame =
    QStringLiteral("<updateResponse><status><resultCode>100</resultCode></status>%1</updateResponse>");

// The device as GET_INFO describes it, with the value in one of its texts.
GETINFORESPONSEFORDRIVE_T device(const char* field, const QString& value) {
    auto text = [&](const char* name, const char* usual) {
        return qstrcmp(field, name) == 0 ? value : QLatin1String(usual);
    };
    const QString answer =
        QStringLiteral(
            "<LorixCLI><removable type=\"multiple\"><disks><disk type=\"storage_for_software\">"
            "<driveletter>E:</driveletter><name>%1</name></disk></disks><driveletter>E:</driveletter>"
            "<name>%2</name><software><brand>ZORIVAN</brand><platform>%3</platform>"
            "<version>%4</version><maps><map><name>%5</name><file>ZORIVAN/MAP/City.map</file>"
            "<version>2024.1</version></map></maps></software></removable></LorixCLI>")
            .arg(text("disk", "NAVI"), text("name", "NAVI"), text("platform", "NX4"), text("version", "5.2"),
                 text("map", "City"));
    GetInfoParser parser;
    parser.parseAnswer(answer.toUtf8());
    return parser.getAllDevices().isEmpty() ? GETINFORESPONSEFORDRIVE_T() : *parser.getAllDevices().first();
}

BackupInfo backup(const char* field, const QString& value) {
    const QString answer = QStringLiteral("<LorixCLI><backup><name>%1</name><creationdate>%2</creationdate>"
                                          "</backup></LorixCLI>")
                               .arg(qstrcmp(field, "name") == 0 ? value : QStringLiteral("Backup_NX4_full"),
                                    qstrcmp(field, "date") == 0 ? value : QStringLiteral("2024-05-01"));
    QVector<BackupInfo> list;
    EXPECT_TRUE(readBackupListDocument(answer.toUtf8(), QStringLiteral("LorixCLI"), list));
    return list.value(0);
}

TEST(ShownTextCapsTest, EachTextIsCutToItsKindsCapWhereItIsRead) {
    const struct {
        const char* what;
        ShownText kind;
        std::function<QString(const QString&)> read;
    } rows[] = {
        {"a content item's name", ShownText::Name,
         [](const QString& v) { return contentItem("name", v).name; }},
        {"a content package's name", ShownText::Name,
         [](const QString& v) { return contentItem("package", v).downloadPackages.value(0).name; }},
        {"a content item's description", ShownText::Description,
         [](const QString& v) { return contentItem("description", v).description; }},
        {"a content item's display version", ShownText::Version,
         [](const QString& v) { return contentItem("displayVersion", v).displayVersion; }},
        {"a subscription's end", ShownText::Value,
         [](const QString& v) { return contentItem("subscriptionEndDate", v).subscriptionEndDate; }},
        {"a package of the package addresses", ShownText::Name,
         [](const QString& v) {
             ServerListResult<DownloadPackage_T> result;
             parseContentUrlAnswer(
                 parsed(kFrame.arg(QStringLiteral("<contentURL><p><downloadPackage><id>P1</id>"
                                                  "<name>%1</name></downloadPackage></p>"
                                                  "</contentURL>")
                                       .arg(v))),
                 result);
             return result.entries.value(0).name;
         }},
        {"a registration's name", ShownText::DeviceName,
         [](const QString& v) {
             ServerListResult<RegistrationRecord> result;
             parseRegistrationListAnswer(
                 parsed(kFrame.arg(QStringLiteral("<registrationList><registration><id>R1</id><name>%1</name>"
                                                  "</registration></registrationList>")
                                       .arg(v))),
                 result);
             return result.entries.value(0).name;
         }},
        {"the server's name of the device type", ShownText::DeviceName,
         [](const QString& v) {
             ServerListResult<DeviceInfoEntry> result;
             parseDeviceInformationAnswer(
                 parsed(
                     kFrame.arg(QStringLiteral("<deviceInformation><deviceInfo><displayName>%1</displayName>"
                                               "</deviceInfo></deviceInformation>")
                                    .arg(v))),
                 result);
             return result.entries.value(0).displayName;
         }},
        {"the offered device software's version", ShownText::Version,
         [](const QString& v) {
             SoftwareVersionInfo result;
             parseSoftwareVersion2Answer(
                 parsed(kFrame.arg(
                     QStringLiteral("<softwareVersion2><clientVersion>%1</clientVersion></softwareVersion2>")
                         .arg(v))),
                 result);
             return result.clientVersion;
         }},
        {"the device's name", ShownText::DeviceName, [](const QString& v) { return device("name", v).name; }},
        {"a drive's name", ShownText::DeviceName,
         [](const QString& v) { return device("disk", v).disks.value(0).name; }},
        {"the device's platform", ShownText::Name,
         [](const QString& v) { return device("platform", v).software.platform; }},
        {"the device software's version", ShownText::Version,
         [](const QString& v) { return device("version", v).software.version; }},
        {"an installed map's name", ShownText::Name,
         [](const QString& v) { return device("map", v).software.maps.value(0).name; }},
        {"a backup's name", ShownText::FileName, [](const QString& v) { return backup("name", v).name; }},
        {"a backup's date", ShownText::Value,
         [](const QString& v) { return backup("date", v).creationdate; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const int cap = shownTextCap(row.kind);
        const QString atCap(cap, kLetter);
        EXPECT_EQ(row.read(atCap), atCap);
        EXPECT_EQ(row.read(QString(4 * cap, kLetter)), atCap + QChar(0x2026));
    }

    // The window shows a long value in an error message by its start and its end (the sentence around it
    // stays in sight), however long: nothing is cut off its end first.
    const auto message = [](const QString& v) {
        boost::shared_ptr<ErrorCode> code = makeErrorCode(QStringLiteral("CG2048"));
        code->parameters[QStringLiteral("FILE")] = v;
        const QString description = ErrorDataReader().getErrorModel(code)->description;
        // The value as the message holds it: its letters and its ellipses.
        const qsizetype from = description.indexOf(kLetter);
        qsizetype to = from;
        while (to >= 0 && to < description.size() &&
               (description.at(to) == kLetter || description.at(to) == QChar(0x2026)))
            ++to;
        return description.mid(from, to - from);
    };
    const int messageCap = shownTextCap(ShownText::Message);
    const QString half(50, kLetter);
    EXPECT_EQ(message(QString(100, kLetter)), QString(100, kLetter));
    EXPECT_EQ(message(QString(messageCap, kLetter)), half + QChar(0x2026) + half);
    EXPECT_EQ(message(QString(4 * messageCap, kLetter)), half + QChar(0x2026) + half);

    // What the window does not show beside them names things to the server and the device, and comes
    // through whole; the notes reach the notes boxes whole, which hold them to their own cap.
    const QString longId(5000, QLatin1Char('i'));
    ContentListResult list;
    ASSERT_EQ(readContentListAnswer(
                  kFrame
                      .arg(QStringLiteral("<contentList><contentItems><contentItem><id>%1</id>"
                                          "<releaseNotes>%2</releaseNotes><downloadPackages>"
                                          "<downloadPackage><id>%1</id><installXML>%1</installXML>"
                                          "</downloadPackage></downloadPackages></contentItem>"
                                          "</contentItems></contentList>")
                               .arg(longId, QString(100000, QLatin1Char('r'))))
                      .toUtf8(),
                  list),
              ContentListReading::Read);
    const ContentItem item = list.items.value(0);
    EXPECT_EQ(item.id.size(), longId.size());
    EXPECT_EQ(item.releaseNotes.size(), 100000);
    EXPECT_EQ(item.downloadPackages.value(0).id.size(), longId.size());
    EXPECT_EQ(item.downloadPackages.value(0).installXML.size(), longId.size());
    EXPECT_EQ(device("map", QString(5000, kLetter)).software.maps.value(0).file,
              QStringLiteral("ZORIVAN/MAP/City.map"));
}

} // namespace
} // namespace ZorivanLorix

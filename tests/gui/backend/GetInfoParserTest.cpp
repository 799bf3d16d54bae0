// The GET_INFO answer as the back end writes it, turned into device records: the device shapes the back
// end produces, the rules for letters, names, spaces, serials and maps, and the answers that must fail.
#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

#include "gui/backend/GetInfoParser.h"
#include "gui/backend/SharedMemoryChannel.h"
#include "gui/backend/SharedMemoryChannelOwner.h"
#include "gui/core/Constants.h"
#include "gui/errors/Exceptions.h"
#include "tests/support/gui/RecordingGuiLogger.h"

namespace ZorivanLorix {
namespace {

// Wraps device markup in the XML declaration and the LorixCLI root, then encodes it as UTF-8, the
// form parseAnswer takes. Nothing is escaped, so callers pass well-formed elements. An empty
// string still gives a complete document, a root without children, which the "no device" row
// relies on.
QByteArray answer(const QString& devices) {
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LorixCLI>") + devices +
            QStringLiteral("</LorixCLI>\n"))
        .toUtf8();
}

// A device of one volume, as the back end describes it.
const QString kSingle = QStringLiteral(
    "<removable type=\"single\"><kml>yes</kml><driveletter>E:</driveletter><name>NAVI</name>"
    "<writeable>1</writeable><serialNumber>439041101</serialNumber>"
    "<space><total>8000000000</total><free>5000000000</free></space><MIS>MIS text</MIS>"
    "<software><brand>ZORIVAN</brand><platform>NX4</platform><version>5.2</version>"
    "<hardwareID>HW-1</hardwareID><gts>gts1</gts><deviceUID>UID-1</deviceUID><IMEI/><style>TORMEL</style>"
    "<apps><app><name>Nav</name><brand>ZORIVAN</brand><version>1</version><category>app</category></app></"
    "apps>"
    "<contents><content><company>Zorivan</company><name>Voices</name><version>2.0</version>"
    "<category>voice</category><deletable>1</deletable></content></contents>"
    "<maps><map><name>City</name><file>ZORIVAN/MAP/City.map</file><md5SumFirst100kb>abc</md5SumFirst100kb>"
    "<size>150000</size><deletable>0</deletable><company>Zorivan</company><version>2024.1</version>"
    "<storageForSoftware>true</storageForSoftware></map></maps>"
    "<serialNumber>439041101</serialNumber></software></removable>");

// Internal memory and card, as the back end describes a device of two volumes: the device's fields are
// the internal memory's, the card adds its disk, its second letter and a summed space.
const QString kInternalAndCard = QStringLiteral(
    "<removable type=\"multiple\"><disks>"
    "<disk "
    "type=\"storage_for_software\"><driveletter>E:</driveletter><name>NAVI</name><writeable>1</writeable>"
    "<serialNumber>439041101</serialNumber><space><total>8000000000</total><free>5000000000</free></space></"
    "disk>"
    "<disk "
    "type=\"storage_for_content\"><driveletter>F:</driveletter><name>CARD</name><writeable>1</writeable>"
    "<serialNumber>12648430</serialNumber><space><total>4000000000</total><free>1000000000</free></space></"
    "disk>"
    "</disks><kml>no</kml><driveletter>E:</driveletter><name>NAVI</name><writeable>1</writeable>"
    "<serialNumber>439041101</serialNumber><MIS/>"
    "<software><brand>ZORIVAN</brand><version>7.1</version><hardwareID>HW-2</hardwareID><deviceUID>UID-2</"
    "deviceUID>"
    "<maps><map><name>Alps</name><storageForSoftware>false</storageForSoftware></map>"
    "<map><name>City</name><storageForSoftware>true</storageForSoftware></map></maps>"
    "<serialNumber>439041101</serialNumber></software>"
    "<seconddriveletter>F:</seconddriveletter>"
    "<space><total>12000000000</total><free>6000000000</free></space></removable>");

// Has no software element, so the parser lists it among all devices but not among those with
// software. The empty MIS element is still present, as in the card sample.
const QString kWithoutSoftware =
    QStringLiteral("<removable type=\"single\"><kml>no</kml><driveletter>G:</driveletter><name>STICK</name>"
                   "<writeable>1</writeable><serialNumber>77</serialNumber>"
                   "<space><total>1000</total><free>400</free></space><MIS/></removable>");

// Checks the sizes of the parser's two lists against each other. A device enters the second list
// only through its software element, so a stick followed by the single device gives 1 with
// software and 2 in all.
TEST(GetInfoParserTest, TheBackEndsDeviceShapesBecomeRecords) {
    // Has to be a named local: a temporary would end with this statement instead of lasting for
    // the whole test.
    RecordingLogScope log;
    struct Row {
        const char* name;
        QString devices;
        int withSoftware;
        int all;
    };
    // The internal memory and its card count as one device, although the answer describes two
    // disks for them. Joining two samples places two removable elements under one root.
    const Row rows[] = {
        {"no device", QString(), 0, 0},
        {"single", kSingle, 1, 1},
        {"internal memory with card", kInternalAndCard, 1, 1},
        {"two devices", kSingle + kInternalAndCard, 2, 2},
        {"without software", kWithoutSoftware, 0, 1},
        {"with and without software", kWithoutSoftware + kSingle, 1, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new parser for each row, so the counts come from that row's answer alone.
        GetInfoParser parser;
        parser.parseAnswer(answer(row.devices));
        EXPECT_EQ(parser.getDevicesWithSoftware().size(), row.withSoftware);
        EXPECT_EQ(parser.getAllDevices().size(), row.all);
    }
}

TEST(GetInfoParserTest, ASingleDeviceKeepsEveryTextTheAnswerCarries) {
    RecordingLogScope log;
    GetInfoParser parser;
    parser.parseAnswer(answer(kSingle));
    // The reference points into a record the parser's list keeps alive, so it must not be used
    // after another parse on this parser.
    const GETINFORESPONSEFORDRIVE_T& device = *parser.getAllDevices().at(0);
    EXPECT_EQ(device.driveLetter, "E:");
    EXPECT_EQ(device.name, "NAVI");
    EXPECT_EQ(device.kml, "yes");
    EXPECT_EQ(device.mis, "MIS text");
    EXPECT_EQ(device.totalSpace, "8000000000");
    EXPECT_EQ(device.freeSpace, "5000000000");
    // The serial becomes an unsigned number, while the spaces above stay text. A total such as
    // 8000000000 would not fit in 32 bits.
    EXPECT_EQ(device.serialNumber, 439041101u);
    // The sample has neither a seconddriveletter nor a disks element, and both fields simply stay
    // empty without failing the parse.
    EXPECT_TRUE(device.secondDriveLetter.isEmpty());
    EXPECT_TRUE(device.disks.isEmpty());
    const DeviceSoftwareRecord& software = device.software;
    EXPECT_EQ(software.brand, "ZORIVAN");
    EXPECT_EQ(software.platform, "NX4");
    EXPECT_EQ(software.version, "5.2");
    EXPECT_EQ(software.style, "TORMEL");
    EXPECT_EQ(software.hardwareID, "HW-1");
    EXPECT_EQ(software.deviceUID, "UID-1");
    EXPECT_EQ(software.gts, "gts1");
    // Read from the serialNumber inside the software element. The sample carries the same number
    // there and directly under the device, so the two fields agree.
    EXPECT_EQ(software.serialNumber, 439041101u);
    // ASSERT stops the test here when the list has another size, because the lines below index
    // element 0.
    ASSERT_EQ(software.contents.size(), 1);
    EXPECT_EQ(software.contents[0].company, "Zorivan");
    EXPECT_EQ(software.contents[0].name, "Voices");
    EXPECT_EQ(software.contents[0].version, "2.0");
    EXPECT_EQ(software.contents[0].category, "voice");
    EXPECT_EQ(software.contents[0].deletable, "1");
    ASSERT_EQ(software.maps.size(), 1);
    const DeviceMapRecord& map = software.maps[0];
    EXPECT_EQ(map.name, "City");
    EXPECT_EQ(map.file, "ZORIVAN/MAP/City.map");
    EXPECT_EQ(map.md5SumFirst100kb, "abc");
    EXPECT_EQ(map.size, "150000");
    EXPECT_EQ(map.deletable, "0");
    EXPECT_EQ(map.company, "Zorivan");
    EXPECT_EQ(map.version, "2024.1");
    // This flag is converted to a bool, unlike deletable, which keeps the text "0" or "1" of the
    // answer.
    EXPECT_TRUE(map.storageForSoftware);
    // A device with software is one record in both lists.
    EXPECT_EQ(parser.getDevicesWithSoftware().at(0).get(), parser.getAllDevices().at(0).get());
}

// The device's own space element supplies the sum: 8000000000 + 4000000000 = 12000000000 in total
// and 5000000000 + 1000000000 = 6000000000 free. The sizes of the software volume alone are kept
// beside it, so a caller can tell the room on the internal memory from the room on both.
TEST(GetInfoParserTest, InternalMemoryWithCardHasTwoDisksAndTheSummedSpace) {
    RecordingLogScope log;
    GetInfoParser parser;
    parser.parseAnswer(answer(kInternalAndCard));
    const GETINFORESPONSEFORDRIVE_T& device = *parser.getAllDevices().at(0);
    EXPECT_EQ(device.driveLetter, "E:");
    EXPECT_EQ(device.secondDriveLetter, "F:");
    EXPECT_EQ(device.totalSpace, "12000000000");
    EXPECT_EQ(device.freeSpace, "6000000000");
    EXPECT_EQ(device.softwareStorageTotal, "8000000000");
    EXPECT_EQ(device.softwareStorageFree, "5000000000");
    // Disks keep the order of the answer, so index 0 is the software storage and index 1 the card.
    ASSERT_EQ(device.disks.size(), 2);
    EXPECT_EQ(device.disks[0].type, "storage_for_software");
    EXPECT_EQ(device.disks[1].type, "storage_for_content");
    EXPECT_EQ(device.disks[1].driveLetter, "F:");
    EXPECT_EQ(device.disks[1].name, "CARD");
    EXPECT_EQ(device.disks[1].writeable, "1");
    EXPECT_EQ(device.disks[1].total, "4000000000");
    EXPECT_EQ(device.disks[1].free, "1000000000");
    EXPECT_EQ(device.disks[1].serialNumber, 12648430u);
    ASSERT_EQ(device.software.maps.size(), 2);
    EXPECT_FALSE(device.software.maps[0].storageForSoftware);
    EXPECT_TRUE(device.software.maps[1].storageForSoftware);
}

// One device's text, with its own elements, checked through one accessor.
TEST(GetInfoParserTest, LettersNamesSpacesSerialsAndMapFlags) {
    RecordingLogScope log;
    // The device text is only the inside of a removable element; the loop adds the element itself.
    // Each accessor returns a QString, so that letters, numbers and flags fit one table.
    struct Row {
        const char* name;
        QString device;
        std::function<QString(const GETINFORESPONSEFORDRIVE_T&)> field;
        QString expected;
    };
    // The first letter falls back to the second when driveletter is empty: with only G: given as
    // the second letter, the device becomes G:.
    auto letter = [](const GETINFORESPONSEFORDRIVE_T& d) { return d.driveLetter; };
    // When the second letter has moved up to first place, this field must be empty, or the same
    // volume would be named twice.
    auto second = [](const GETINFORESPONSEFORDRIVE_T& d) { return d.secondDriveLetter; };
    // A device without its own serial takes that of the disk whose letter matches, here 12345; its
    // own 99 takes precedence. Text that does not fit an unsigned 32-bit number gives 0 instead of
    // an error: 4294967295 is the largest accepted, while 4294967296, -1 and 1A2B all give 0.
    auto serial = [](const GETINFORESPONSEFORDRIVE_T& d) { return QString::number(d.serialNumber); };
    // An empty name element is replaced by "Removable disk", but a missing one leaves the name
    // empty.
    auto name = [](const GETINFORESPONSEFORDRIVE_T& d) { return d.name; };
    // Total and free are joined so that one row shows both come from the same space element. With
    // 1/2 followed by 3/4 the later element wins, giving "3/4".
    auto space = [](const GETINFORESPONSEFORDRIVE_T& d) { return d.totalSpace + "/" + d.freeSpace; };
    // Disks follow the opposite rule to devices: the first space element counts, so 5 is kept and
    // 6 ignored. value(0) yields an empty record when there is no disk, so a failure shows as a
    // text mismatch, not an access out of range.
    auto diskSpace = [](const GETINFORESPONSEFORDRIVE_T& d) { return d.disks.value(0).total; };
    // Writes one digit per map in answer order. Only the exact lower-case text "false" clears the
    // flag: a map without the element gives 1, "FALSE" gives 1 and "false" gives 0, hence "110".
    auto flags = [](const GETINFORESPONSEFORDRIVE_T& d) {
        QString out;
        for (const DeviceMapRecord& map : d.software.maps)
            out += map.storageForSoftware ? QLatin1Char('1') : QLatin1Char('0');
        return out;
    };
    // Every child node of disks makes an entry, comments included, so two disks with a comment
    // between them count as 3.
    auto diskCount = [](const GETINFORESPONSEFORDRIVE_T& d) { return QString::number(d.disks.size()); };
    auto softwareSerial = [](const GETINFORESPONSEFORDRIVE_T& d) {
        return QString::number(d.software.serialNumber);
    };
    // The disk's letter equals the second letter used in the rows, which is what lets the parser
    // find its serial.
    const QString cardDisk =
        QStringLiteral("<disks><disk type=\"storage_for_content\"><driveletter>G:</driveletter>"
                       "<serialNumber>12345</serialNumber></disk></disks>");
    const Row rows[] = {
        {"both letters", "<driveletter>F:</driveletter><seconddriveletter>G:</seconddriveletter>", letter,
         "F:"},
        {"both letters, second", "<driveletter>F:</driveletter><seconddriveletter>G:</seconddriveletter>",
         second, "G:"},
        {"only the second letter",
         cardDisk + "<driveletter></driveletter><seconddriveletter>G:</seconddriveletter>", letter, "G:"},
        {"only the second letter, none left over",
         cardDisk + "<driveletter></driveletter><seconddriveletter>G:</seconddriveletter>", second, ""},
        {"the serial of the disk behind the second letter",
         cardDisk + "<seconddriveletter>G:</seconddriveletter>", serial, "12345"},
        {"the device's own serial wins",
         cardDisk + "<seconddriveletter>G:</seconddriveletter><serialNumber>99</serialNumber>", serial, "99"},
        {"empty name", "<driveletter>E:</driveletter><name></name>", name, "Removable disk"},
        {"no name", "<driveletter>E:</driveletter>", name, ""},
        {"the last space of the device",
         "<driveletter>E:</driveletter><space><total>1</total><free>2</free></space>"
         "<space><total>3</total><free>4</free></space>",
         space, "3/4"},
        {"the first space of a disk",
         "<disks><disk><space><total>5</total></space><space><total>6</total></space></disk></disks>"
         "<driveletter>E:</driveletter>",
         diskSpace, "5"},
        {"a comment between disks is an entry",
         "<disks><disk/><!-- note --><disk/></disks><driveletter>E:</driveletter>", diskCount, "3"},
        {"serial too big", "<driveletter>E:</driveletter><serialNumber>4294967296</serialNumber>", serial,
         "0"},
        {"serial negative", "<driveletter>E:</driveletter><serialNumber>-1</serialNumber>", serial, "0"},
        {"serial not a number", "<driveletter>E:</driveletter><serialNumber>1A2B</serialNumber>", serial,
         "0"},
        {"serial at the top", "<driveletter>E:</driveletter><serialNumber>4294967295</serialNumber>", serial,
         "4294967295"},
        {"storage flags",
         "<driveletter>E:</driveletter><software><maps><map/><map><storageForSoftware>FALSE</"
         "storageForSoftware>"
         "</map><map><storageForSoftware>false</storageForSoftware></map></maps></software>",
         flags, "110"},
        {"software without serial", "<driveletter>E:</driveletter><software/>", softwareSerial, "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GetInfoParser parser;
        parser.parseAnswer(answer("<removable>" + row.device + "</removable>"));
        // A failed ASSERT leaves the whole test, so the rows after it are not run; without it,
        // at(0) could reach into an empty list.
        ASSERT_EQ(parser.getAllDevices().size(), 1);
        // Compared as std::string because gtest prints that as readable text when the values
        // differ.
        EXPECT_EQ(row.field(*parser.getAllDevices().at(0)).toStdString(), row.expected.toStdString());
    }
}

TEST(GetInfoParserTest, UnusableAnswersFailWithCG2001AndKeepTheDevicesBeforeTheFault) {
    RecordingLogScope log;
    struct Row {
        const char* name;
        QByteArray text;
        int devicesKept;
    };
    // The status report is well-formed and has the right root, yet fails, whereas an empty root is
    // accepted as no devices. In the last row the first device is complete and the second has no
    // letter, so one record remains.
    const Row rows[] = {
        {"empty", QByteArray(), 0},
        {"not XML", "<LorixCLI><removable>", 0},
        {"another root", "<CommandSequence><Command CommandName=\"GET_INFO\"/></CommandSequence>", 0},
        {"a status report", "<LorixCLI><stat>1</stat><exitCode>1010</exitCode></LorixCLI>", 0},
        {"no letter at all", answer("<removable><name>X</name></removable>"), 0},
        {"the second device lacks a letter", answer(kSingle + "<removable><driveletter/></removable>"), 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GetInfoParser parser;
        try {
            parser.parseAnswer(row.text);
            // Records the failure without leaving the test, so the list size below is still
            // checked.
            ADD_FAILURE() << "no exception";
        } catch (const boost::shared_ptr<DeviceException>& error) {
            // The exception is thrown as a shared pointer, so a handler for DeviceException itself
            // would not catch it.
            EXPECT_EQ(error->getErrorCode()->code, CG2001);
        }
        EXPECT_EQ(parser.getAllDevices().size(), row.devicesKept);
    }
}

TEST(GetInfoParserTest, EachParseMakesNewRecordsThatOutliveTheParser) {
    RecordingLogScope log;
    // Declared outside the block so that it still holds the first record once the parser is
    // destroyed.
    DeviceRecordList first;
    {
        GetInfoParser parser;
        parser.parseAnswer(answer(kSingle));
        first = parser.getAllDevices();
        parser.parseAnswer(answer(kWithoutSoftware));
        ASSERT_EQ(parser.getAllDevices().size(), 1);
        // The first record is still held here, so its address cannot have been reused; different
        // pointers therefore prove a new record.
        EXPECT_NE(parser.getAllDevices().at(0).get(), first.at(0).get());
        // The second answer has no software, so the entry from the first parse must be gone from
        // this list too.
        EXPECT_TRUE(parser.getDevicesWithSoftware().isEmpty());
    }
    EXPECT_EQ(first.at(0)->driveLetter, "E:");
}

TEST(GetInfoParserTest, ReadsTheAnswerFromTheSegmentAndFailsWithoutOne) {
    RecordingLogScope log;
    GetInfoParser parser;
    {
        // The process id keeps the segments of test runs going on at the same time apart.
        const QString name = QStringLiteral("lorix-getinfo-%1").arg(::getpid());
        // The segment is available only while this owner lives. The end of the block takes it
        // away, which sets up the failing read below.
        SharedMemoryChannelOwner owner(name);
        sharedMemoryChannel()->write(answer(kSingle).toStdString());
        parser.parseGetInfo();
        ASSERT_EQ(parser.getAllDevices().size(), 1);
        EXPECT_EQ(parser.getAllDevices().at(0)->name, "NAVI");
    }
    try {
        // The same parser still holds the device from the successful read, so this call also shows
        // what a failed read does to old results.
        parser.parseGetInfo();
        ADD_FAILURE() << "no exception";
    } catch (const boost::shared_ptr<DeviceException>& error) {
        EXPECT_EQ(error->getErrorCode()->code, CG2001);
    }
    EXPECT_TRUE(log.entries().contains(QStringLiteral("INTERPROCESS EXCEPTION 10!")));
    // The old device is dropped even though nothing new was read, so a failed read cannot pass for
    // the previous answer.
    EXPECT_TRUE(parser.getAllDevices().isEmpty());
}

} // namespace
} // namespace ZorivanLorix

// The GET_INFO answer: all connected devices, or one device given by its folders.

#include "test_detection_support.h"

#include <map>

#include "DeviceTestSupport.h"
#include "cli/core/NativePaths.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/core/XmlPath.h"
#include "cli/device/GetInfoJob.h"
#include "cli/device/VersionXml.h"
#include "tests/harness/NoWaitGuard.h"

#include <sys/stat.h>

namespace {

using namespace ZorivanLorix;
using devicetest::makerDevice;
using devicetest::fs::exists;

// Description written to a drive as ZORIVAN/version.xml. Its versions differ in length so the
// answer's padding shows: software 5.2 comes out as 5.2.0 and the player's 1 as 1.0.0, while the
// map's 2024.03 stays as written. The player has no brand on purpose, which must give an empty
// brand element, not a left-out one.
const char* const kVersionXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<config>
  <software>
    <brand>ZORIVAN</brand><platform>NX4</platform><version>5.2</version><id>HW-1</id><gts>G1</gts>
    <productid>UID-1</productid><IMEI>356938035643809</IMEI><style>day</style>
  </software>
  <apps>
    <navigation><name>Navigator</name><brand>ZORIVAN</brand><version>5.2.1</version></navigation>
    <player><name>Music</name><version>1</version></player>
  </apps>
  <content>
    <voice><company>ZORIVAN</company><name>Voices</name><version>1.0</version></voice>
  </content>
  <map><name>Europe West</name><company>MapHouse</company><version>2024.03</version></map>
</config>
)";

// Registry that ties the description to files. Each entry repeats the company, name and version of
// an item in kVersionXml, and its uninstall value of 1 comes out as deletable 1. The Voices entry
// points to the internal memory, the Europe West entry to the card. The string is raw, so each
// backslash in the client paths is a single character in the file.
const char* const kUpdatesXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<updates>
  <update install_location="storage_for_software">
    <company>ZORIVAN</company><name>Voices</name><version>1.0</version><update>0</update><uninstall>1</uninstall>
    <file><client>ZORIVAN\Voices\en.voice</client></file>
  </update>
  <update install_location="storage_for_content">
    <company>MapHouse</company><name>Europe West</name><version>2024.03</version><update>0</update>
    <uninstall>1</uninstall>
    <file><client>ZORIVAN\MAP\EuropeWest.map</client></file>
  </update>
</updates>
)";

// Runs the GET_INFO job against the simulated machine of the base class and compares the answer it
// writes. A test first fills drive folders, then calls simulate() so that the platform knows the
// drives and the device tree, and only then getInfo(), which returns the answer file's text and
// keeps the printed trace in m_trace. Folders and environment are new for each test, but
// computeMapsInfo lives outside the fixture, so getInfo() hands its maps choice to init() on each
// run.
class GetInfoTest : public devicetest::SimulatedMachine {
protected:
    // The answer's file name is built from the root element's name, as ud_<root>.xml in the work
    // folder, so path and expected text follow a changed root name together.
    std::string answerPath() const {
        return nativePath(workFolderPath() + L"/ud_" + GetInfoXml().rootName() + L".xml");
    }
    // The root name is wide text, while the answer file is compared as UTF-8 bytes.
    std::string rootName() const { return toUtf8(GetInfoXml().rootName()); }

    // Runs the job as the executor does; the answer file's text.
    std::string getInfo(const std::wstring& folder = L"", const std::wstring& secondary = L"",
                        bool maps = true) {
        // An answer left by an earlier run must go first. Otherwise a run that writes nothing
        // would pass with the old text; now readFile() gives an empty string for it. Removing a
        // file that does not exist is no error.
        devicetest::fs::remove(answerPath());
        GetInfoJob job;
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function returning a string. A failed init is therefore reported and the run still
        // goes on.
        EXPECT_EQ(job.init(folder, secondary, false, maps), 0);
        // The capture has to be ended by GetCapturedStdout() before another one starts, as
        // googletest allows only one stdout capturer at a time. This matters for tests that call
        // getInfo() more than once.
        testing::internal::CaptureStdout();
        const int result = job.executeGetInfo();
        m_trace = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, 0);
        return readFile(answerPath());
    }

    // The device of the realistic case: internal memory E with its description, maps and MIS text, a
    // card F with the registered map, another map and the track folder.
    void realisticDevice(const std::string& extraDrives = "") {
        // This file is what makes E the internal memory of the device; F gets none and is
        // described as its card.
        writeFile(drive('E') + "/ZORIVAN/version.xml", kVersionXml);
        writeFile(drive('E') + "/ZORIVAN/updates.xml", kUpdatesXml);
        writeFile(drive('E') + "/ZORIVAN/Voices/en.voice", "voice");
        // The length 15 is given because the text has a zero byte inside: 9 characters up to the
        // line break, the zero byte, 4 for "rest" and the literal's own closing zero. The answer
        // must hold only the 9 characters before the first zero byte.
        writeFile(drive('E') + "/ZORIVAN/MIS.txt", std::string("MIS line\n\0rest", 15));
        // Not named in updates.xml, so it is listed under its file name, with deletable 0 and with
        // empty company and version.
        writeFile(drive('E') + "/ZORIVAN/MAP/City.map", "city map bytes");
        writeFile(drive('E') + "/ZORIVAN/MAP/notes.txt", "not a map");
        // Must stay out of the answer just like notes.txt: .map and .MAP are listed, the mixed
        // spelling .Map is not.
        writeFile(drive('E') + "/ZORIVAN/MAP/Mixed.Map", "mixed case extension");
        // The registered map lies on the card, so its entry says storageForSoftware false although
        // its registration is read from E. It must be listed once, not a second time as a file
        // found in the folder.
        writeFile(drive('F') + "/ZORIVAN/MAP/EuropeWest.map", "europe west map");
        writeFile(drive('F') + "/ZORIVAN/MAP/Extra.MAP", "extra");
        // The track folder is what the kml element with "yes" answers for; it is enough that the
        // folder exists, empty as it is.
        devicetest::fs::create_directories(drive('F') + "/ZORIVAN/Tracks");
        // Serials are given in hex and answered in decimal: 1A2B3C4D becomes 439041101, 00C0FFEE
        // becomes 12648430. The sizes are beyond 32 bits on purpose; 8000000000 cut to 32 bits
        // would read 3705032704.
        simulate(
            driveXml('E', "label=\"NAVI\" serial=\"1A2B3C4D\" total=\"8000000000\" free=\"5000000000\"") +
                driveXml('F', "label=\"CARD\" serial=\"00C0FFEE\" total=\"4000000000\" free=\"3000000000\"") +
                extraDrives,
            {makerDevice("SN1", "E", "F")});
    }

    // Standard output of the latest getInfo() call; each call overwrites it.
    std::string m_trace;
};

// A fixed drive and an empty device tree: the run still succeeds and writes a file, whose root is
// one self-closed element.
TEST_F(GetInfoTest, NoDeviceGivesTheEmptyRoot) {
    simulate(driveXml('E', "type=\"fixed\""), {});
    EXPECT_EQ(getInfo(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + rootName() + "/>\n");
}

// Compares the whole answer as text, so element order, indentation and empty elements are all
// fixed here. Changing any of them in the writer means changing this text too.
TEST_F(GetInfoTest, RealisticDeviceWithCard) {
    realisticDevice();
    // The element holds a digest of the first 100 kb only. These files are a few bytes long, so
    // the digest of the full text is the same value.
    const std::string cityMd5 = devtest::md5Hex("city map bytes");
    const std::string europeMd5 = devtest::md5Hex("europe west map");
    const std::string extraMd5 = devtest::md5Hex("extra");
    const std::string r = rootName();
    // Derived values to keep in step with realisticDevice(): the device's space is the sum of both
    // drives, 8000000000 + 4000000000 total and 5000000000 + 3000000000 free. Map sizes are the
    // byte counts of the written texts, 15, 14 and 5. The registered map comes first, then the
    // unregistered one of E, then that of F. The top-level drive letter, name and serial number
    // are those of E.
    EXPECT_EQ(getInfo(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + r +
                             ">\n"
                             "    <removable type=\"multiple\">\n"
                             "        <disks>\n"
                             "            <disk type=\"storage_for_software\">\n"
                             "                <driveletter>E:</driveletter>\n"
                             "                <name>NAVI</name>\n"
                             "                <writeable>1</writeable>\n"
                             "                <serialNumber>439041101</serialNumber>\n"
                             "                <space>\n"
                             "                    <total>8000000000</total>\n"
                             "                    <free>5000000000</free>\n"
                             "                </space>\n"
                             "            </disk>\n"
                             "            <disk type=\"storage_for_content\">\n"
                             "                <driveletter>F:</driveletter>\n"
                             "                <name>CARD</name>\n"
                             "                <writeable>1</writeable>\n"
                             "                <serialNumber>12648430</serialNumber>\n"
                             "                <space>\n"
                             "                    <total>4000000000</total>\n"
                             "                    <free>3000000000</free>\n"
                             "                </space>\n"
                             "            </disk>\n"
                             "        </disks>\n"
                             "        <kml>yes</kml>\n"
                             "        <driveletter>E:</driveletter>\n"
                             "        <name>NAVI</name>\n"
                             "        <writeable>1</writeable>\n"
                             "        <serialNumber>439041101</serialNumber>\n"
                             "        <MIS>MIS line\n</MIS>\n"
                             "        <software>\n"
                             "            <brand>ZORIVAN</brand>\n"
                             "            <platform>NX4</platform>\n"
                             "            <version>5.2.0</version>\n"
                             "            <hardwareID>HW-1</hardwareID>\n"
                             "            <gts>G1</gts>\n"
                             "            <deviceUID>UID-1</deviceUID>\n"
                             "            <IMEI>356938035643809</IMEI>\n"
                             "            <style>day</style>\n"
                             "            <apps>\n"
                             "                <app>\n"
                             "                    <name>Navigator</name>\n"
                             "                    <brand>ZORIVAN</brand>\n"
                             "                    <version>5.2.1</version>\n"
                             "                    <category>navigation</category>\n"
                             "                </app>\n"
                             "                <app>\n"
                             "                    <name>Music</name>\n"
                             "                    <brand></brand>\n"
                             "                    <version>1.0.0</version>\n"
                             "                    <category>player</category>\n"
                             "                </app>\n"
                             "            </apps>\n"
                             "            <contents>\n"
                             "                <content>\n"
                             "                    <company>ZORIVAN</company>\n"
                             "                    <name>Voices</name>\n"
                             "                    <version>1.0.0</version>\n"
                             "                    <category>voice</category>\n"
                             "                    <deletable>1</deletable>\n"
                             "                </content>\n"
                             "            </contents>\n"
                             "            <maps>\n"
                             "                <map>\n"
                             "                    <name>Europe West</name>\n"
                             "                    <file>EuropeWest.map</file>\n"
                             "                    <md5SumFirst100kb>" +
                             europeMd5 +
                             "</md5SumFirst100kb>\n"
                             "                    <size>15</size>\n"
                             "                    <deletable>1</deletable>\n"
                             "                    <company>MapHouse</company>\n"
                             "                    <version>2024.03</version>\n"
                             "                    <storageForSoftware>false</storageForSoftware>\n"
                             "                </map>\n"
                             "                <map>\n"
                             "                    <name>City.map</name>\n"
                             "                    <file>City.map</file>\n"
                             "                    <md5SumFirst100kb>" +
                             cityMd5 +
                             "</md5SumFirst100kb>\n"
                             "                    <size>14</size>\n"
                             "                    <deletable>0</deletable>\n"
                             "                    <company></company>\n"
                             "                    <version></version>\n"
                             "                    <storageForSoftware>true</storageForSoftware>\n"
                             "                </map>\n"
                             "                <map>\n"
                             "                    <name>Extra.MAP</name>\n"
                             "                    <file>Extra.MAP</file>\n"
                             "                    <md5SumFirst100kb>" +
                             extraMd5 +
                             "</md5SumFirst100kb>\n"
                             "                    <size>5</size>\n"
                             "                    <deletable>0</deletable>\n"
                             "                    <company></company>\n"
                             "                    <version></version>\n"
                             "                    <storageForSoftware>false</storageForSoftware>\n"
                             "                </map>\n"
                             "            </maps>\n"
                             "            <serialNumber>439041101</serialNumber>\n"
                             "        </software>\n"
                             "        <seconddriveletter>F:</seconddriveletter>\n"
                             "        <space>\n"
                             "            <total>12000000000</total>\n"
                             "            <free>8000000000</free>\n"
                             "        </space>\n"
                             "    </removable>\n"
                             "</" +
                             r + ">\n");
    // The hidden markers on the described drive, and only there.
    for (const char* marker : {"/.Trashes", "/.metadata_never_index", "/.fseventsd/no_log"}) {
        // Checked after the run because the job itself creates the markers; realisticDevice()
        // writes none of them.
        EXPECT_TRUE(devtest::fileExists(drive('E') + marker)) << marker;
        EXPECT_EQ(devicetest::fs::file_size(drive('E') + marker), 0u);
        EXPECT_FALSE(exists(drive('F') + marker)) << marker;
    }
    EXPECT_NE(m_trace.find("Disk identification ended"), std::string::npos);
}

// A registered map that is a FIFO on the card (put there after the card's maps were listed, or named by
// the registry only) is taken as a file that cannot be read: GET_INFO answers at once, never waiting for
// a writer that does not come.
TEST_F(GetInfoTest, ARegisteredMapThatIsAFifoIsNeverWaitedOn) {
    realisticDevice();
    // The regular file has to go first, since mkfifo fails when the name is already taken.
    devicetest::fs::remove(drive('F') + "/ZORIVAN/MAP/EuropeWest.map");
    ASSERT_EQ(::mkfifo((drive('F') + "/ZORIVAN/MAP/EuropeWest.map").c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody
    // does here. The guard is a local declared before the run, so it is in place while the job
    // goes through the maps.
    harness::NoWaitGuard guard;
    const std::string answer = getInfo();
    // The other maps are described as ever; the FIFO is no map file, as a missing one is not.
    EXPECT_NE(answer.find(devtest::md5Hex("city map bytes")), std::string::npos) << answer;
    EXPECT_NE(answer.find(devtest::md5Hex("extra")), std::string::npos) << answer;
    // The registered map drops out as a whole; it is not listed with an empty digest. The name is
    // searched with its tags so that only a name element can match.
    EXPECT_EQ(answer.find("<name>Europe West</name>"), std::string::npos) << answer;
}

// With maps off, the maps are still listed but their digest elements stay empty. The placeholder
// text must not reach the answer in this form, unlike in the folder form tested in FolderForms.
TEST_F(GetInfoTest, WithoutComputeMapsInfoDigestsAreEmpty) {
    realisticDevice();
    const std::string answer = getInfo(L"", L"", false);
    EXPECT_EQ(answer.find("MD5NOTNEEDTOCOMPUTED"), std::string::npos);
    // The search text spans two elements, so it also depends on the line break and the 20 spaces
    // of indentation. It proves that the digest element is present and empty, where a search for
    // the file name alone would not.
    EXPECT_NE(answer.find("<file>City.map</file>\n                    <md5SumFirst100kb></md5SumFirst100kb>"),
              std::string::npos);
    // init() leaves the choice in this variable outside the job, where it is still readable after
    // the run.
    EXPECT_EQ(computeMapsInfo, false);
}

TEST_F(GetInfoTest, SingleVolumeDeviceAndWriteProtectedCard) {
    // A single-volume device next to a device whose card is write-protected: the card is not paired,
    // so the internal drive gets its summed space at once and the card joins it as its second volume.
    writeFile(drive('E') + "/ZORIVAN/version.xml", kVersionXml);
    // G has its own description and its own device in the tree, so it must get a second removable
    // element and not join the first.
    writeFile(drive('G') + "/ZORIVAN/version.xml", kVersionXml);
    simulate(driveXml('E', "total=\"100\" free=\"40\"") +
                 driveXml('F', "readonly=\"true\" total=\"50\" free=\"10\"") +
                 driveXml('G', "serial=\"0000000A\" total=\"7\" free=\"3\" label=\"SOLO\""),
             {makerDevice("SN1", "E", "F"), makerDevice("SN2", "G")});
    // The document owns its nodes, so it must outlive every element pointer taken from it below.
    tinyxml2::XMLDocument document;
    ASSERT_TRUE(parseXmlText(document, getInfo()));
    const tinyxml2::XMLElement* first = document.RootElement()->FirstChildElement("removable");
    ASSERT_NE(first, nullptr);
    std::vector<std::string> names;
    for (const tinyxml2::XMLElement* e = first->FirstChildElement(); e; e = e->NextSiblingElement())
        names.push_back(e->Name());
    // The element names are compared in order and with repeats: space occurs twice here, once
    // before the card's letter and once after it.
    EXPECT_EQ(names,
              (std::vector<std::string>{"disks", "kml", "driveletter", "name", "writeable", "serialNumber",
                                        "MIS", "software", "space", "seconddriveletter", "space"}));
    // The last space element is the one that includes the card: 100 + 50 total and 40 + 10 free.
    // Asking for the first one would reach the element written before the card joined.
    EXPECT_STREQ(first->LastChildElement("space")->FirstChildElement("total")->GetText(), "150");
    EXPECT_STREQ(first->LastChildElement("space")->FirstChildElement("free")->GetText(), "50");
    // The write-protected card is the last disk listed; its readonly attribute comes out as
    // writeable 0.
    EXPECT_STREQ(first->FirstChildElement("disks")
                     ->LastChildElement("disk")
                     ->FirstChildElement("writeable")
                     ->GetText(),
                 "0");

    const tinyxml2::XMLElement* single = first->NextSiblingElement("removable");
    ASSERT_NE(single, nullptr);
    EXPECT_STREQ(single->Attribute("type"), "single");
    names.clear();
    for (const tinyxml2::XMLElement* e = single->FirstChildElement(); e; e = e->NextSiblingElement())
        names.push_back(e->Name());
    // A device with one volume has no disks element and no second drive letter, and its space
    // comes before MIS and software.
    EXPECT_EQ(names, (std::vector<std::string>{"kml", "driveletter", "name", "writeable", "serialNumber",
                                               "space", "MIS", "software"}));
    // The serial 0000000A is hex and loses its leading zeros in decimal.
    EXPECT_STREQ(single->FirstChildElement("serialNumber")->GetText(), "10");
    EXPECT_STREQ(single->FirstChildElement("name")->GetText(), "SOLO");
    EXPECT_EQ(single->NextSiblingElement(), nullptr);
}

// F has no medium and G sits on the same disk. The expected answer has two devices: the first
// without a second drive letter, the second made of the card alone.
TEST_F(GetInfoTest, AReplacedCardStartsADeviceOfItsOwn) {
    writeFile(drive('E') + "/ZORIVAN/version.xml", kVersionXml);
    // The card's disk carries both letters.
    devicetest::SimNode device = makerDevice("SN1", "E", "F");
    // children[1] is the node of the second letter given to makerDevice(), so G becomes a further
    // volume beside F. Adding it to the device itself would not put both letters on one disk.
    device.children[1].children.push_back(harness::simVolume("STORAGE\\VOLUME\\1&G", "G"));
    simulate(driveXml('E', "total=\"100\" free=\"40\"") + driveXml('F', "media=\"false\"") +
                 driveXml('G', "total=\"20\" free=\"5\""),
             {device});
    tinyxml2::XMLDocument document;
    ASSERT_TRUE(parseXmlText(document, getInfo()));
    const tinyxml2::XMLElement* pair = document.RootElement()->FirstChildElement("removable");
    ASSERT_NE(pair, nullptr);
    // The pair of the internal drive and its new card; the card then starts its own device.
    EXPECT_EQ(pair->FirstChildElement("seconddriveletter"), nullptr);
    const tinyxml2::XMLElement* card = pair->NextSiblingElement("removable");
    ASSERT_NE(card, nullptr);
    EXPECT_STREQ(card->Attribute("type"), "multiple");
    std::vector<std::string> names;
    for (const tinyxml2::XMLElement* e = card->FirstChildElement(); e; e = e->NextSiblingElement())
        names.push_back(e->Name());
    // The card's entry has no drive letter, name or software of its own; the card appears only as
    // a content disk and as second drive letter.
    EXPECT_EQ(names, (std::vector<std::string>{"disks", "kml", "seconddriveletter", "space"}));
    EXPECT_STREQ(card->FirstChildElement("disks")->FirstChildElement("disk")->Attribute("type"),
                 "storage_for_content");
    EXPECT_STREQ(card->FirstChildElement("seconddriveletter")->GetText(), "G:");
    // The space is that of G alone, 20 and 5; the 100 and 40 of the internal drive must not be
    // added.
    EXPECT_STREQ(card->FirstChildElement("space")->FirstChildElement("total")->GetText(), "20");
    EXPECT_STREQ(card->FirstChildElement("space")->FirstChildElement("free")->GetText(), "5");
}

TEST_F(GetInfoTest, MarkersAreLeftAloneWhenInPlaceAndRecreatedOtherwise) {
    // The tests write through this native folder, while createDeviceMarkers() is given the drive
    // form E:\. simulate() connects the two through the drive's root attribute.
    const std::string e = drive('E');
    writeFile(e + "/.Trashes", "");
    writeFile(e + "/.metadata_never_index", "");
    writeFile(e + "/.fseventsd/no_log", "");
    // Serves as a witness: the folder is emptied when markers are made anew, so this file tells
    // whether that happened.
    writeFile(e + "/.fseventsd/other", "kept while the markers are in place");
    simulate(driveXml('E'), {});
    GetInfoXml::createDeviceMarkers(L"E:\\");
    EXPECT_TRUE(devtest::fileExists(e + "/.fseventsd/other"));

    // One marker with content is enough to have all of them made again. The witness file then goes
    // with the old .fseventsd folder, and all three markers end up empty.
    writeFile(e + "/.Trashes", "not empty");
    GetInfoXml::createDeviceMarkers(L"E:\\");
    EXPECT_FALSE(exists(e + "/.fseventsd/other"));
    for (const char* marker : {"/.Trashes", "/.metadata_never_index", "/.fseventsd/no_log"})
        EXPECT_EQ(readFile(e + marker), "") << marker;

    // A marker name taken by a folder: the folder goes, the marker comes.
    devicetest::fs::remove(e + "/.metadata_never_index");
    // writeFile() creates missing parent folders, which turns the marker name into a folder with a
    // file in it. The marker file had to be removed before, as a folder cannot be created over it.
    writeFile(e + "/.metadata_never_index/inside", "x");
    GetInfoXml::createDeviceMarkers(L"E:\\");
    EXPECT_TRUE(devtest::fileExists(e + "/.metadata_never_index"));
}

// Covers the job when it is given native folders: one folder, two folders, and the cases where the
// first is empty or missing. The order matters, because the last runs describe all devices and
// create markers on E, while the check for no markers must come before them.
TEST_F(GetInfoTest, FolderForms) {
    realisticDevice();
    const std::wstring first = fromUtf8(drive('E'));
    const std::wstring second = fromUtf8(drive('F'));

    // One folder gives a single device even though the simulated machine has a card paired with E.
    tinyxml2::XMLDocument single;
    ASSERT_TRUE(parseXmlText(single, getInfo(first)));
    const tinyxml2::XMLElement* device = single.RootElement()->FirstChildElement("removable");
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(device->Attribute("type"), "single");
    std::vector<std::string> names;
    for (const tinyxml2::XMLElement* e = device->FirstChildElement(); e; e = e->NextSiblingElement())
        names.push_back(e->Name());
    // Unlike the form for all devices there is no kml and no serialNumber, and space occurs both
    // before MIS and at the end.
    EXPECT_EQ(names, (std::vector<std::string>{"driveletter", "name", "writeable", "space", "MIS", "software",
                                               "space"}));
    // In this form the letter element holds the folder as it was given, not "E:", and the name is
    // not the drive's label NAVI.
    EXPECT_STREQ(device->FirstChildElement("driveletter")->GetText(), drive('E').c_str());
    EXPECT_STREQ(device->FirstChildElement("name")->GetText(), "ZORIVAN");
    // The element is there but empty although MIS.txt exists in the folder; GetText() gives null
    // for an element without text.
    EXPECT_EQ(device->FirstChildElement("MIS")->GetText(), nullptr);
    // No markers in this form.
    EXPECT_FALSE(exists(drive('E') + "/.Trashes"));

    tinyxml2::XMLDocument pair;
    ASSERT_TRUE(parseXmlText(pair, getInfo(first, second)));
    // From here on the pointer refers to the second document; the first one still exists but is no
    // longer looked at.
    device = pair.RootElement()->FirstChildElement("removable");
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(device->Attribute("type"), "multiple");
    const tinyxml2::XMLElement* disk = device->FirstChildElement("disks")->FirstChildElement("disk");
    EXPECT_STREQ(disk->Attribute("type"), "storage_for_software");
    EXPECT_STREQ(disk->NextSiblingElement("disk")->Attribute("type"), "storage_for_content");
    EXPECT_STREQ(disk->NextSiblingElement("disk")->FirstChildElement("driveletter")->GetText(),
                 drive('F').c_str());
    // Maps of the card folder come with the description; the digest marker stays as it is here.
    const std::string text = getInfo(first, second, false);
    EXPECT_NE(text.find("<file>Extra.MAP</file>"), std::string::npos);
    // The opposite of WithoutComputeMapsInfoDigestsAreEmpty: with folders given, the placeholder
    // is written to the answer instead of an empty digest.
    EXPECT_NE(text.find("MD5NOTNEEDTOCOMPUTED"), std::string::npos);

    // Without its first folder the device cannot be described: every device is.
    for (const auto& [a, b] : {std::pair<std::wstring, std::wstring>{L"", second},
                               std::pair<std::wstring, std::wstring>{first + L"/missing", second}}) {
        // A document per round, so the pointer is set again before each use. The first round has
        // an empty first folder, the second one that does not exist; a valid second folder does
        // not help in either.
        tinyxml2::XMLDocument all;
        ASSERT_TRUE(parseXmlText(all, getInfo(a, b)));
        device = all.RootElement()->FirstChildElement("removable");
        ASSERT_NE(device, nullptr);
        ASSERT_NE(device->FirstChildElement("driveletter"), nullptr);
        // "E:" instead of a folder path shows that the answer came from the search over all
        // devices.
        EXPECT_STREQ(device->FirstChildElement("driveletter")->GetText(), "E:");
    }
}

// The registry is looked up through an index built per run: a second run in the same process sees the
// maps, registrations and files as they are then, not as the first run found them.
TEST_F(GetInfoTest, ListedMapsFollowTheDeviceBetweenTwoRuns) {
    realisticDevice();
    // Runs the whole job again on each call and returns the digest of each listed map by name. An
    // empty digest element is stored as an empty string, because a std::string cannot be made from
    // null.
    const auto listedDigests = [this]() {
        tinyxml2::XMLDocument answer;
        EXPECT_TRUE(parseXmlText(answer, getInfo()));
        std::map<std::string, std::string> digests;
        const tinyxml2::XMLElement* maps =
            answer.RootElement()->FirstChildElement("removable")->FirstChildElement("software")->FirstChildElement(
                "maps");
        for (const tinyxml2::XMLElement* map = maps ? maps->FirstChildElement("map") : nullptr; map;
             map = map->NextSiblingElement("map")) {
            const char* md5 = map->FirstChildElement("md5SumFirst100kb")->GetText();
            digests[map->FirstChildElement("name")->GetText()] = md5 ? md5 : "";
        }
        return digests;
    };
    // A map that is missing from the answer would give an empty string here, which differs from
    // any digest, so the comparison also proves that it is listed.
    EXPECT_EQ(listedDigests()["Europe West"], devtest::md5Hex("europe west map"));

    // A map installed between the runs, and a listed map's file replaced.
    std::string version = kVersionXml;
    // Nordic must be in both files to be listed under its name: the description names the map, and
    // the registry leads to its file.
    version.insert(version.find("</config>"),
                   "  <map><name>Nordic</name><company>MapHouse</company><version>1</version></map>\n");
    writeFile(drive('E') + "/ZORIVAN/version.xml", version);
    std::string updates = kUpdatesXml;
    // An ordinary string, so the backslashes are doubled; the file gets the same single ones as
    // from kUpdatesXml.
    updates.insert(updates.find("</updates>"),
                   "<update><company>MapHouse</company><name>Nordic</name><version>1</version>"
                   "<uninstall>0</uninstall><file><client>ZORIVAN\\MAP\\Nordic.map</client></file></update>\n");
    writeFile(drive('E') + "/ZORIVAN/updates.xml", updates);
    writeFile(drive('E') + "/ZORIVAN/MAP/Nordic.map", "nordic map");
    // Same name and same registration, only the content differs. A digest kept from the first run
    // would show up as the old value.
    writeFile(drive('F') + "/ZORIVAN/MAP/EuropeWest.map", "europe west map, newer");
    std::map<std::string, std::string> digests = listedDigests();
    EXPECT_EQ(digests["Nordic"], devtest::md5Hex("nordic map"));
    EXPECT_EQ(digests["Europe West"], devtest::md5Hex("europe west map, newer"));

    // Its registration gone again: the map has no file to digest and is left out of the answer.
    writeFile(drive('E') + "/ZORIVAN/updates.xml", kUpdatesXml);
    // version.xml still names Nordic and Nordic.map still lies in the folder; only the link
    // between them is gone.
    digests = listedDigests();
    // count() and not operator[], which would insert the missing name and could not tell an absent
    // map from one with an empty digest.
    EXPECT_EQ(digests.count("Nordic"), 0u);
    EXPECT_EQ(digests["Nordic.map"], devtest::md5Hex("nordic map")); // now a file found in the folder
    EXPECT_EQ(digests["Europe West"], devtest::md5Hex("europe west map, newer"));
}

} // namespace

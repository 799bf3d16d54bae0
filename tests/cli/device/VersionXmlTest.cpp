// A storage's version description: version numbers in three parts, every record read, which folder's
// description wins, the backup copy renewed and restored from, and what stays empty when unreadable.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "DeviceTestSupport.h"
#include "cli/core/Utf8Text.h"
#include "cli/device/ClientUpdatesXmlFile.h"
#include "cli/device/ClientVersionXmlFile.h"
#include "cli/device/VersionXml.h"

using namespace ZorivanLorix;
using devtest::driveFolder;
using devtest::fixture;
using devtest::readFile;
using devtest::writeFile;

namespace {

const std::string kCorrupt = "<?xml version=\"1.0\"?>\n<config><software><brand>ZORIVAN</brand><platf";

class VersionXmlTest : public ::testing::Test {
protected:
    void SetUp() override {
        devtest::clearDrives();
        computeMapsInfo = false;
    }
    void TearDown() override { computeMapsInfo = false; }
    std::string backupPath() const {
        return driveFolder('E') + "/.DeviceConfigurationBackupFile/version_bkp";
    }
};

// What a drive reader gets for one storage.
struct Described {
    std::wstring filePath;
    bool zorivan = false, qx6 = false;
    ClientSoftware software;
    std::vector<ClientApplication> apps;
    std::vector<ClientContent> contents;
    std::vector<ClientMap> maps;
};

Described describe(const std::wstring& root, const std::wstring& secondRoot) {
    ClientVersionXmlFile file(root);
    ClientUpdatesXmlFile updates(root, false);
    VersionXml description(&file, &updates, secondRoot);
    Described result;
    result.filePath = file.getFilePath();
    result.zorivan = file.isZorivanFolder();
    result.qx6 = file.isQx6Folder();
    result.software = description.software();
    result.apps = description.apps();
    result.contents = description.contents();
    result.maps = description.maps();
    return result;
}

} // namespace

TEST(VersionNormalisation, GivesThreeParts) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"5", L"5.0.0"},  {L"5.2", L"5.2.0"},  {L"5.2.1", L"5.2.1"},       {L"5.2.1.7", L"5.2.1.7"},
        {L".4", L"0.4.0"}, {L"5.", L"5.0.0"},   {L"5..1", L"5.0.1"},        {L"..", L"0.0.0"},
        {L"", L"0.0.0"},   {L"5.2.", L"5.2.0"}, {L"2024.03", L"2024.03.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalizeVersionText(c.first), c.second) << toUtf8(c.first);
        EXPECT_EQ(normalizeVersionText(c.second), c.second); // stable
        ClientContent content;
        content.setVersion(c.first);
        EXPECT_EQ(content.getVersion(), c.second);
    }
    ClientSoftware software;
    EXPECT_FALSE(software.isValid());
    software.setBrand(L"ZORIVAN");
    software.setPlatform(L"NX4");
    software.setVersion(L"0.0.0");
    EXPECT_FALSE(software.isValid());
    software.setVersion(L"4");
    EXPECT_EQ(software.getVersion(), L"4.0.0");
    EXPECT_TRUE(software.isValid());
    ClientMap map;
    map.setVersion(L"5");
    EXPECT_EQ(map.getVersion(), L"5"); // maps keep their text
}

TEST_F(VersionXmlTest, ReadsEveryRecordAndRenewsTheBackup) {
    writeFile(driveFolder('E') + "/ZORIVAN/version.xml", fixture("version_zorivan.xml"));
    writeFile(driveFolder('E') + "/ZORIVAN/updates.xml", fixture("updates_maps.xml"));
    writeFile(driveFolder('E') + "/ZORIVAN/Settings/UserSettings.xml",
              "<Settings><MapUpdateFlag><Date>2024-05-01</Date></MapUpdateFlag></Settings>");
    writeFile(backupPath(), "older copy");
    const std::string bigMap = [] {
        std::string bytes(150000, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 7919) >> 3);
        return bytes;
    }();
    writeFile(driveFolder('E') + "/Maps/EuropeWest.poi", "0123456789");
    writeFile(driveFolder('F') + "/Maps/EuropeWest.map", bigMap);
    writeFile(driveFolder('E') + "/../EuropeWest.map", std::string(777, 'x')); // outside the storage
    writeFile(driveFolder('E') + "/Maps/Alps.map", std::string(5000, 'a'));
    computeMapsInfo = true;

    const Described d = describe(L"E:", L"F:");
    EXPECT_EQ(d.filePath, L"E:\\ZORIVAN\\version.xml");
    EXPECT_TRUE(d.zorivan);
    EXPECT_EQ(d.software.getBrand(), L"ZORIVAN");
    EXPECT_EQ(d.software.getPlatform(), L"NX4");
    EXPECT_EQ(d.software.getVersion(), L"5.2.0");
    EXPECT_EQ(d.software.getId(), L"HW-0042");
    EXPECT_EQ(d.software.getGts(), L"2024-05-01"); // empty in the description: the user settings' date
    EXPECT_EQ(d.software.getProductid(), L"UID-123456");
    EXPECT_EQ(d.software.getIMEI(), L"356938035643809");
    EXPECT_EQ(d.software.getStyle(), L"night");
    EXPECT_TRUE(d.software.isValid());
    EXPECT_EQ(readFile(backupPath()), fixture("version_zorivan.xml"));

    ASSERT_EQ(d.apps.size(), 3u);
    EXPECT_EQ(d.apps[0].getCategory(), L"navigation");
    EXPECT_EQ(d.apps[0].getName(), L"Navigator");
    EXPECT_EQ(d.apps[0].getVersion(), L"5.0.0");
    EXPECT_EQ(d.apps[1].getCategory(), L"tools"); // a comment gives its text
    EXPECT_EQ(d.apps[1].getName(), L"");
    EXPECT_EQ(d.apps[1].getVersion(), L"0.0.0");
    EXPECT_EQ(d.apps[2].getVersion(), L"1.0.2");
    EXPECT_EQ(d.apps[2].getBrand(), L"");

    ASSERT_EQ(d.contents.size(), 2u);
    EXPECT_EQ(d.contents[0].getCategory(), L"voice");
    EXPECT_EQ(d.contents[0].getVersion(), L"1.0.0");
    EXPECT_EQ(d.contents[0].getDeletable(), 1);
    EXPECT_EQ(d.contents[1].getName(), L"Fuel stations");
    EXPECT_EQ(d.contents[1].getDeletable(), 0);

    ASSERT_EQ(d.maps.size(), 3u);
    // Europe West: the first file on the internal memory, the second only on the card (sized and digested
    // there); the entry that leaves the storage is never followed.
    EXPECT_EQ(d.maps[0].getVersion(), L"2024.03");
    EXPECT_EQ(d.maps[0].getFile(), L"EuropeWest.poi");
    EXPECT_EQ(d.maps[0].getSize(), 150010);
    EXPECT_EQ(d.maps[0].getDeletable(), 1);
    EXPECT_EQ(toUtf8(d.maps[0].getMd5()), devtest::md5Hex(bigMap.substr(0, 102400)));
    // Alps: the last listed file exists nowhere, so its digest is empty whatever the first gave.
    EXPECT_EQ(d.maps[1].getFile(), L"Alps.map");
    EXPECT_EQ(d.maps[1].getSize(), 5000);
    EXPECT_EQ(d.maps[1].getMd5(), L"");
    EXPECT_EQ(d.maps[1].getDeletable(), 0);
    EXPECT_EQ(d.maps[2].getFile(), L"");
    EXPECT_EQ(d.maps[2].getSize(), 0);
    EXPECT_EQ(d.maps[2].getMd5(), L"");

    // Without digests the marker stands in; without a card the second place is not looked at.
    computeMapsInfo = false;
    const Described noCard = describe(L"E:\\", L"");
    EXPECT_EQ(noCard.maps[0].getSize(), 10);
    EXPECT_EQ(noCard.maps[0].getMd5(), L"MD5NOTNEEDTOCOMPUTED");
    EXPECT_EQ(noCard.maps[1].getMd5(), L"MD5NOTNEEDTOCOMPUTED");
    EXPECT_EQ(noCard.maps[2].getMd5(), L"");
}

TEST_F(VersionXmlTest, ZorivanDescriptionComesBeforeQx6) {
    writeFile(driveFolder('E') + "/ZORIVAN/version.xml", fixture("version_zorivan.xml"));
    writeFile(driveFolder('E') + "/QX6/version.xml", fixture("version_qx6.xml"));
    Described d = describe(L"E:", L"");
    EXPECT_EQ(d.filePath, L"E:\\ZORIVAN\\version.xml");
    EXPECT_TRUE(d.zorivan);
    EXPECT_FALSE(d.qx6);
    EXPECT_EQ(d.software.getPlatform(), L"NX4");

    devtest::clearDrives();
    writeFile(driveFolder('E') + "/QX6/version.xml", fixture("version_qx6.xml"));
    d = describe(L"E:", L"");
    EXPECT_EQ(d.filePath, L"E:\\QX6\\version.xml");
    EXPECT_TRUE(d.qx6);
    EXPECT_EQ(d.software.getPlatform(), L"QX6");
    EXPECT_EQ(d.software.getVersion(), L"6.0.0");
    EXPECT_EQ(d.software.getGts(), L"2023-12-24");
    EXPECT_EQ(readFile(backupPath()), fixture("version_qx6.xml"));
}

TEST_F(VersionXmlTest, CorruptDescriptionIsRestoredFromTheBackup) {
    writeFile(driveFolder('E') + "/ZORIVAN/version.xml", kCorrupt);
    writeFile(backupPath(), fixture("version_zorivan.xml"));
    const Described d = describe(L"E:", L"");
    EXPECT_EQ(readFile(driveFolder('E') + "/ZORIVAN/version.xml"), fixture("version_zorivan.xml"));
    EXPECT_EQ(d.filePath, L"E:\\ZORIVAN\\version.xml");
    EXPECT_EQ(d.software.getBrand(), L"ZORIVAN");
    EXPECT_EQ(d.software.getVersion(), L"5.2.0");
    const std::string log = devtest::takeLog();
    const std::size_t used = log.find("Backup of version.xml will be used!");
    ASSERT_NE(used, std::string::npos) << log;
    EXPECT_NE(log.find("Backuped to path: E:\\ZORIVAN\\version.xml", used), std::string::npos) << log;
}

TEST_F(VersionXmlTest, RestoreGoesToQx6WhenBothFoldersExist) {
    // Neither description: the copy lands under QX6.
    devtest::makeFolder(driveFolder('E') + "/ZORIVAN");
    devtest::makeFolder(driveFolder('E') + "/QX6");
    writeFile(backupPath(), fixture("version_qx6.xml"));
    Described d = describe(L"E:", L"");
    EXPECT_EQ(d.filePath, L"E:\\QX6\\version.xml");
    EXPECT_TRUE(d.qx6);
    EXPECT_FALSE(d.zorivan);
    EXPECT_EQ(d.software.getPlatform(), L"QX6");

    // A ZORIVAN description without brand: restored under QX6, both flags stand, the software block
    // of the restored file is read.
    devtest::clearDrives();
    writeFile(driveFolder('E') + "/ZORIVAN/version.xml",
              "<config><software><platform>NX4</platform><version>5</version></software></config>");
    devtest::makeFolder(driveFolder('E') + "/QX6");
    writeFile(backupPath(), fixture("version_zorivan.xml"));
    d = describe(L"E:", L"");
    EXPECT_EQ(d.filePath, L"E:\\QX6\\version.xml");
    EXPECT_TRUE(d.qx6);
    EXPECT_TRUE(d.zorivan);
    EXPECT_EQ(d.software.getBrand(), L"ZORIVAN");
    EXPECT_EQ(readFile(driveFolder('E') + "/QX6/version.xml"), fixture("version_zorivan.xml"));
}

TEST_F(VersionXmlTest, WhatCannotBeReadStaysEmpty) {
    // Nothing at all.
    Described d = describe(L"E:", L"");
    EXPECT_EQ(d.filePath, L"");
    EXPECT_FALSE(d.software.isValid());
    EXPECT_TRUE(d.apps.empty() && d.contents.empty() && d.maps.empty());
    EXPECT_NE(devtest::takeLog().find("Fail to find version xml at path: "), std::string::npos);

    // Corrupt without a backup: logged, left alone, no backup made.
    writeFile(driveFolder('E') + "/ZORIVAN/version.xml", kCorrupt);
    d = describe(L"E:", L"");
    EXPECT_EQ(d.filePath, L"E:\\ZORIVAN\\version.xml");
    EXPECT_FALSE(d.software.isValid());
    EXPECT_NE(devtest::takeLog().find("Version xml corrupted! Error id: "), std::string::npos);
    EXPECT_EQ(readFile(driveFolder('E') + "/ZORIVAN/version.xml"), kCorrupt);
    EXPECT_FALSE(devtest::fileExists(backupPath()));

    // A description that loads without brand leaves the older backup alone; only a qx6 block under
    // ZORIVAN reads as an empty software block.
    writeFile(backupPath(), "older copy");
    writeFile(driveFolder('E') + "/ZORIVAN/version.xml",
              "<config><qx6><brand>B</brand><platform>P</platform><version>6</version></qx6>"
              "<map><name>M</name></map></config>");
    d = describe(L"E:", L"");
    EXPECT_EQ(d.software.getBrand(), L"");
    EXPECT_FALSE(d.software.isValid());
    EXPECT_EQ(readFile(backupPath()), "older copy");
    ASSERT_EQ(d.maps.size(), 1u);
    EXPECT_EQ(d.maps[0].getName(), L"M");
    EXPECT_EQ(d.maps[0].getMd5(), L""); // no registry: name, company and version only

    // A root not named config: only the maps are read (no backup now, which would replace it).
    std::filesystem::remove(backupPath());
    writeFile(driveFolder('E') + "/ZORIVAN/version.xml",
              "<device><software><brand>B</brand></software><map><name>M2</name></map></device>");
    d = describe(L"E:", L"");
    EXPECT_EQ(d.software.getBrand(), L"");
    ASSERT_EQ(d.maps.size(), 1u);
    EXPECT_EQ(d.maps[0].getName(), L"M2");
}

// The device software summary a backup records: read from either description folder as it stands, a
// missing description reported, and the creation date taken at Greenwich.
#include <ctime>
#include <gtest/gtest.h>
#include <string>

#include "DeviceTestSupport.h"
#include "cli/core/Utf8Text.h"
#include "cli/device/DeviceSoftwareInfo.h"

using namespace ZorivanLorix;
using devtest::driveFolder;
using devtest::fixture;
using devtest::writeFile;

namespace {

class DeviceSoftwareInfoTest : public ::testing::Test {
protected:
    void SetUp() override { devtest::clearDrives(); }
};

} // namespace

TEST_F(DeviceSoftwareInfoTest, ReadsTheSoftwareBlockAsItStands) {
    writeFile(driveFolder('E') + "/ZORIVAN/version.xml",
              "<config><software><brand>ZORIVAN</brand><platform>NX4</platform><version>5</version>"
              "<id>HW-1</id><productid>UID-1</productid></software></config>");
    writeFile(driveFolder('E') + "/QX6/version.xml", fixture("version_qx6.xml"));
    DeviceSoftwareInfo info;
    info.name = L"Backup 1";
    info.size = 42;
    const std::wstring today = utcDateText(static_cast<std::int64_t>(std::time(nullptr)));
    EXPECT_EQ(readDeviceSoftwareInfo(info, L"E:"), 0);
    EXPECT_EQ(info.brand, L"ZORIVAN");
    EXPECT_EQ(info.platform, L"NX4");
    EXPECT_EQ(info.version, L"5"); // not normalised
    EXPECT_EQ(info.hardwareID, L"HW-1");
    EXPECT_EQ(info.deviceUID, L"UID-1");
    EXPECT_EQ(info.creationdate, today);
    EXPECT_EQ(info.name, L"Backup 1");
    EXPECT_EQ(info.size, 42);

    // An unreadable ZORIVAN description: the QX6 one with its qx6 block. A folder path works alike.
    writeFile(driveFolder('E') + "/ZORIVAN/version.xml", "<config><software>");
    DeviceSoftwareInfo qx6;
    EXPECT_EQ(readDeviceSoftwareInfo(qx6, fromUtf8(driveFolder('E'))), 0);
    EXPECT_EQ(qx6.platform, L"QX6");
    EXPECT_EQ(qx6.version, L"6");
    EXPECT_EQ(qx6.deviceUID, L"UID-QX6");

    // Loads, but holds only a qx6 block under ZORIVAN: success with empty texts.
    writeFile(driveFolder('E') + "/ZORIVAN/version.xml", fixture("version_qx6.xml"));
    DeviceSoftwareInfo empty;
    empty.brand = L"old";
    EXPECT_EQ(readDeviceSoftwareInfo(empty, L"E:\\"), 0);
    EXPECT_EQ(empty.brand, L"");
    EXPECT_EQ(empty.platform, L"");
}

TEST_F(DeviceSoftwareInfoTest, MissingDescriptionIsReported) {
    DeviceSoftwareInfo info;
    info.brand = L"kept";
    EXPECT_EQ(readDeviceSoftwareInfo(info, L"F:"), -1);
    EXPECT_EQ(info.brand, L"kept");
    EXPECT_EQ(info.creationdate.size(), 10u);
    const std::string status = devtest::lastStatusDocument();
    EXPECT_NE(status.find("<description0>100</description0>"), std::string::npos) << status;
    EXPECT_NE(
        status.find("<description1>The version xml could not be found in the source folder!</description1>"),
        std::string::npos);
    EXPECT_NE(status.find("<description2>F:</description2>"), std::string::npos);
    EXPECT_NE(status.find("<exitCode>1149</exitCode>"), std::string::npos);
}

TEST(UtcDate, IsTheDateAtGreenwich) {
    EXPECT_EQ(utcDateText(0), L"1970-01-01");
    // 2024-03-01 00:30 in UTC+2 is still February 29 at Greenwich.
    EXPECT_EQ(utcDateText(1709245800 - 2 * 3600), L"2024-02-29");
}

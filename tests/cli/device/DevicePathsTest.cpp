// Paths read from the device's files: which stay below the storage root, the one form of each spelling,
// and joining a drive with a folder.
#include <gtest/gtest.h>
#include <string>

#include "cli/device/DevicePaths.h"

using namespace ZorivanLorix;

TEST(DevicePaths, ConfinementOfPathsFromDeviceFiles) {
    const std::pair<std::wstring, bool> cases[] = {
        {L"Maps\\Europe.map", true},
        {L"ZORIVAN/Voices/en.voice", true},
        {L"a..b\\..c", true},
        {L".\\Maps\\x.map", true},
        {L"..", false},
        {L"..\\x", false},
        {L"Maps\\..\\..\\x", false},
        {L"Maps/../x", false},
        {L"Maps\\..", false},
        {L"Maps\\.. \\x", false},
        {L"Maps/.../x", false},
        {L"Maps/ ..", false},
        {L"\\Maps\\x.map", false},
        {L"/etc/passwd", false},
        {L"E:\\x.map", false},
        {L"E:x.map", false},
        {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isConfinedClientPath(c.first), c.second) << std::string(c.first.begin(), c.first.end());
}

// The one form of a device path is what the device's file system makes of it: spellings of one file or
// folder have one form, a folder keeps a trailing "/", and a step of two dots or more among blanks stays
// a parent step (refused by the confinement checks).
TEST(DevicePaths, OneFormOfEverySpelling) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"ZORIVAN/POI/a.poi", L"ZORIVAN/POI/a.poi"},
        {L"ZORIVAN\\POI\\a.poi", L"ZORIVAN/POI/a.poi"},
        {L"ZORIVAN\\POI/a.poi", L"ZORIVAN/POI/a.poi"},
        {L"ZORIVAN/POI/", L"ZORIVAN/POI/"},
        {L"ZORIVAN\\POI\\", L"ZORIVAN/POI/"},
        {L"ZORIVAN/POI/.", L"ZORIVAN/POI/"},
        {L"ZORIVAN\\POI\\.", L"ZORIVAN/POI/"},
        {L"ZORIVAN/POI/./.", L"ZORIVAN/POI/"},
        {L"ZORIVAN/POI/. ", L"ZORIVAN/POI/"},
        {L"ZORIVAN/POI// ", L"ZORIVAN/POI/"},
        {L"./x", L"x"},
        {L"/x", L"x"},
        {L"ZORIVAN//POI/./a.poi", L"ZORIVAN/POI/a.poi"},
        {L"ZORIVAN/POI /a.poi ", L"ZORIVAN/POI/a.poi"},
        {L"ZORIVAN/POI./a.poi.. .", L"ZORIVAN/POI/a.poi"},
        {L" x/ y", L" x/ y"},
        {L"a..b/..c/.d", L"a..b/..c/.d"},
        {L"ZORIVAN/POI/..", L"ZORIVAN/POI/.."},
        {L"ZORIVAN/.. /x", L"ZORIVAN/../x"},
        {L"ZORIVAN/. ../x", L"ZORIVAN/../x"},
        {L"...", L".."},
        {L".", L"/"},
        {L"/", L"/"},
        {L"./ .", L"/"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clientPathForm(c.first), c.second) << std::string(c.first.begin(), c.first.end());
        // The first step alone is the form's, whatever follows it.
        EXPECT_EQ(firstStepForm(c.first), c.second.substr(0, c.second.find(L'/')))
            << std::string(c.first.begin(), c.first.end());
    }
}

TEST(DevicePaths, JoinAndLastComponent) {
    EXPECT_EQ(joinDevicePath(L"E:", L"ZORIVAN"), L"E:\\ZORIVAN");
    EXPECT_EQ(joinDevicePath(L"E:\\", L"ZORIVAN"), L"E:\\ZORIVAN");
    EXPECT_EQ(joinDevicePath(L"/media/navi/", L"ZORIVAN"), L"/media/navi/ZORIVAN");
    EXPECT_EQ(lastPathComponent(L"Maps\\Sub/x.map"), L"x.map");
    EXPECT_EQ(lastPathComponent(L"x.map"), L"x.map");
}

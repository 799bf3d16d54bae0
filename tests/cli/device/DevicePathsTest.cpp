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
        {L"\\Maps\\x.map", false},
        {L"/etc/passwd", false},
        {L"E:\\x.map", false},
        {L"E:x.map", false},
        {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isConfinedClientPath(c.first), c.second) << std::string(c.first.begin(), c.first.end());
}

TEST(DevicePaths, JoinAndLastComponent) {
    EXPECT_EQ(joinDevicePath(L"E:", L"ZORIVAN"), L"E:\\ZORIVAN");
    EXPECT_EQ(joinDevicePath(L"E:\\", L"ZORIVAN"), L"E:\\ZORIVAN");
    EXPECT_EQ(joinDevicePath(L"/media/navi/", L"ZORIVAN"), L"/media/navi/ZORIVAN");
    EXPECT_EQ(lastPathComponent(L"Maps\\Sub/x.map"), L"x.map");
    EXPECT_EQ(lastPathComponent(L"x.map"), L"x.map");
}

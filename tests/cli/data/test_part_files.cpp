// The names the back end gives a copy in progress on the device are the names the next run of its kind
// takes for an unfinished copy, and no other name is.

#include <gtest/gtest.h>

#include <string>

#include "cli/core/File_platformIndependent.h"
#include "cli/data/DeviceDataPaths.h"

namespace ZorivanLorix {
namespace {

TEST(PartFiles, TheCopiesNamesAreTheOnesTheNextRunRemoves) {
    const std::wstring longName(240, L'n');
    for (const std::wstring& target : {std::wstring(L"E:\\ZORIVAN\\Tracks\\tour.kml"),
                                       std::wstring(L"E:\\ZORIVAN\\Tracks\\") + longName + L".kml",
                                       std::wstring(L"E:\\ZORIVAN\\Contacts\\contacts.txt")}) {
        const std::wstring copy = lastPathComponent(workNameBeside(target));
        EXPECT_TRUE(isWorkName(copy)) << std::string(copy.begin(), copy.end());
    }
    struct Row {
        const wchar_t* name;
        bool leftover;
    };
    const Row rows[] = {
        {L"tour.kml.123.lorixpart", true},
        {L"tour.kml.-123.lorixpart", true},
        {L"123.lorixpart", true},
        {L".lorixpart", false},
        {L"lorixpart", false},
        {L"tour.kml.lorixpart", false},
        {L"tour.kml.12a.lorixpart", false},
        {L"tour.kml.-.lorixpart", false},
        {L"tour.kml.123.part", false},
        {L"tour.kml.123.lorixpart.kml", false},
        {L"tour.kml.123.LORIXPART", false},
    };
    for (const Row& row : rows) {
        const std::wstring name = row.name;
        EXPECT_EQ(isWorkName(name), row.leftover) << std::string(name.begin(), name.end());
    }
}

} // namespace
} // namespace ZorivanLorix

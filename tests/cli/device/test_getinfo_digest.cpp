// The map digest of the GET_INFO answer: the same text as md5OfFileStart over the first 100 KB.

#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "cli/core/MD5.h"
#include "cli/core/TextHelpers.h"
#include "cli/device/MapDigest.h"

namespace {

using namespace ZorivanLorix;

// MD5 appends one marker byte and an eight-byte length, so 55 bytes still fit one 64-byte block
// while 56 need a second; 119 and 120 repeat this one block later.
TEST(MapDigestTest, AgreesWithTheFileStartDigestAtEveryPaddingBoundary) {
    const std::string file = devtest::tempFolder() + "/digest.map";
    std::string bytes;
    // The bytes vary with their position, so a block that is skipped or read twice changes the
    // digest.
    for (std::size_t i = 0; i < 150000; ++i)
        bytes += static_cast<char>((i * 131 + i / 7) & 0xff);
    for (std::size_t size : {0, 1, 55, 56, 63, 64, 65, 119, 120, 4096, 102399, 102400, 102401, 150000}) {
        SCOPED_TRACE(size);
        devtest::writeFile(file, bytes.substr(0, size));
        EXPECT_EQ(mapDigest(fromUtf8(file)), md5OfFileStart(fromUtf8(file)));
    }
    devtest::writeFile(file, "abc");
    // A fixed value in upper case, which catches both functions going wrong in the same way.
    EXPECT_EQ(mapDigest(fromUtf8(file)), L"900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(mapDigest(fromUtf8(devtest::tempFolder() + "/missing.map")), L"");
    EXPECT_EQ(mapDigest(fromUtf8(devtest::tempFolder())), L"");
}

} // namespace

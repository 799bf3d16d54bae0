// The core's readers and writers of device files never wait on what stands under a name: a FIFO there
// (put in place before the open, or swapped in right after it) ends them as a file that cannot be read
// or written, at once, and a file once opened is read through that open, not opened by name again.

#include "cli/core/File_platformIndependent.h"
#include "cli/core/MD5.h"
#include "cli/core/XmlPath.h"
#include "files_test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/harness/NoWaitGuard.h"
#include "tests/harness/SwapAtOpen.h"

using namespace ZorivanLorix;
using lorix_files_test::readAll;
using lorix_files_test::wide;
using lorix_files_test::writeAll;
namespace fs = std::filesystem;

namespace {

class OutsideOpens : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(tree.path("device"));
        tree.simulate("<drive letter=\"E\" root=\"" + tree.path("device") + "\"/>\n");
        ASSERT_EQ(::mkfifo(tree.path("device/pipe").c_str(), 0600), 0);
    }
    bool isFifo(const std::string& path) const {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
    }

    lorix_files_test::TempTree tree;
};

TEST_F(OutsideOpens, AFifoUnderTheNameIsNeitherReadNorWrittenNorWaitedOn) {
    harness::NoWaitGuard guard;
    // The digests of GET_INFO's maps and of an installation's files.
    EXPECT_EQ(md5OfFile(L"E:\\pipe"), L"");
    EXPECT_EQ(md5OfFileStart(L"E:\\pipe"), L"");
    // The device's documents, read and written back.
    tinyxml2::XMLDocument document;
    EXPECT_FALSE(loadXmlFile(document, L"E:\\pipe"));
    document.Parse("<updates/>");
    EXPECT_FALSE(saveXmlFile(document, L"E:\\pipe"));
    // A copy from it, and onto it.
    writeAll(tree.path("device/map.bin"), "map");
    EXPECT_EQ(copyFileBuffered(L"E:\\pipe", L"E:\\copy.bin"), -1);
    EXPECT_FALSE(fs::exists(tree.path("device/copy.bin")));
    EXPECT_TRUE(isFifo(tree.path("device/pipe")));
}

// A document is written through the open that was checked: an existing file keeps its place and is
// replaced whole, a longer old text leaving nothing behind.
TEST_F(OutsideOpens, ADocumentIsWrittenWholeThroughItsOpen) {
    writeAll(tree.path("device/updates.xml"), std::string(4096, ' ') + "<old/>");
    tinyxml2::XMLDocument document;
    document.Parse("<updates><update/></updates>");
    ASSERT_TRUE(saveXmlFile(document, L"E:\\updates.xml"));
    tinyxml2::XMLDocument read;
    ASSERT_TRUE(loadXmlFile(read, L"E:\\updates.xml"));
    ASSERT_NE(read.RootElement(), nullptr);
    EXPECT_STREQ(read.RootElement()->Name(), "updates");
    EXPECT_EQ(readAll(tree.path("device/updates.xml")).find("old"), std::string::npos);
}

// The source is swapped for a FIFO as soon as the copy opened it: a copy that went on through its own
// open has the old bytes, one that opened the name again would wait on the FIFO.
TEST_F(OutsideOpens, ACopyReadsTheFileItOpenedWhateverTheNameBecomes) {
    const std::string data(3 << 20, 'm');
    writeAll(tree.path("device/source.map"), data);
    harness::SwapAtOpen swap(tree.path("device/source.map"));
    if (!swap.available())
        GTEST_SKIP() << "opens cannot be watched here (needs the administrator's right to watch files)";
    harness::NoWaitGuard guard;
    EXPECT_EQ(copyFileBuffered(L"E:\\source.map", L"E:\\copied.map"), 0);
    EXPECT_EQ(swap.opens(), 1);
    EXPECT_TRUE(isFifo(tree.path("device/source.map")));
    EXPECT_EQ(readAll(tree.path("device/copied.map")), data);
}

} // namespace

// The digest itself against the published test suite, and the file digests over the block boundaries
// where a wrong remaining-size computation would show.

#include "cli/core/MD5.h"
#include "files_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace ZorivanLorix;
namespace fs = std::filesystem;

namespace {

// Feeds the text in one update and gives the upper-case hex digest as narrow text. The other tests
// use it for their expected values, so they rest on the published digests checked below. The size
// is cast to 32 bits, so the text must stay under 4 GiB.
std::string digestOf(const std::string& text) {
    setup2::MD5 md5;
    md5.init();
    md5.update(reinterpret_cast<const unsigned char*>(text.data()), static_cast<std::uint32_t>(text.size()));
    return md5.hexDigest();
}

// Deterministic, non-repeating content so that a block read twice or skipped changes the digest.
std::string patternBytes(std::size_t count) {
    std::string bytes(count, '\0');
    // The xorshift state must start non-zero: from zero each step gives zero again and every byte
    // would be the same. With a fixed seed, a shorter pattern is also the beginning of a longer
    // one.
    std::uint32_t x = 2463534242u;
    for (std::size_t i = 0; i < count; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = static_cast<char>(x & 0xff);
    }
    return bytes;
}

using lorix_files_test::wide;

class Md5File : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = m_dir + "/" + name;
        // The stream is a temporary that is destroyed at the end of this statement, so the file is
        // flushed and closed before its path is returned and read.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    lorix_files_test::TempTree m_tree;
    // Initialized from m_tree, so it must stay declared after it.
    std::string m_dir = m_tree.root();
};

} // namespace

// The 62-byte input has no room in its first block for the padding byte and the 8-byte length, so
// the padding runs into a second block. The 80-byte input fills one block and part of another.
TEST(Md5Digest, Rfc1321TestSuiteInUpperCase) {
    const struct {
        std::string input;
        std::string digest;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(digestOf(c.input), c.digest) << "input: " << c.input;
}

TEST(Md5Digest, UpdatesInPiecesEqualOneUpdate) {
    // Pieces that straddle the 64-byte block and the 56-byte padding boundary.
    const std::string data = patternBytes(1000);
    for (std::size_t piece : {1u, 7u, 55u, 56u, 63u, 64u, 65u, 127u}) {
        setup2::MD5 md5;
        md5.init();
        for (std::size_t at = 0; at < data.size(); at += piece) {
            // The last piece is cut to what is left: with pieces of 7, 142 of them cover 994 bytes
            // and the last one has 6.
            std::size_t n = std::min(piece, data.size() - at);
            md5.update(reinterpret_cast<const unsigned char*>(data.data() + at),
                       static_cast<std::uint32_t>(n));
        }
        EXPECT_EQ(md5.hexDigest(), digestOf(data)) << "piece " << piece;
    }
}

TEST(Md5Digest, ObjectIsReusableAfterInit) {
    setup2::MD5 md5;
    md5.init();
    md5.update(reinterpret_cast<const unsigned char*>("xyz"), 3);
    // The text is dropped here. The call finishes the first message, so that the next init has a
    // used state to clear.
    md5.hexDigest();
    md5.init();
    md5.update(reinterpret_cast<const unsigned char*>("abc"), 3);
    EXPECT_EQ(md5.hexDigest(), "900150983CD24FB0D6963F7D28E17F72");
}

TEST_F(Md5File, EmptyFileGivesDigestOfNoBytes) {
    // An empty file counts as read and gives a real digest. Empty text is the answer for a path
    // that cannot be read.
    EXPECT_EQ(md5OfFile(wide(write("empty", ""))), L"D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(md5OfFileStart(wide(write("empty2", ""))), L"D41D8CD98F00B204E9800998ECF8427E");
}

TEST_F(Md5File, WholeFileAcrossSeveralBlocks) {
    // Over 2 MiB and not a multiple of the 1 MiB block.
    const std::string data = patternBytes(2 * 1048576 + 12345);
    EXPECT_EQ(md5OfFile(wide(write("big", data))), wide(digestOf(data)));
}

TEST_F(Md5File, FileStartDigestsOnlyTheFirstLimitBytes) {
    const std::string shortData = patternBytes(50000);
    const std::wstring shortPath = wide(write("short", shortData));
    // 50,000 bytes lie below the default limit, so the start of the file is the whole file.
    EXPECT_EQ(md5OfFileStart(shortPath), md5OfFile(shortPath));
    EXPECT_EQ(md5OfFileStart(shortPath), wide(digestOf(shortData)));

    const std::string longData = patternBytes(300000);
    const std::wstring longPath = wide(write("long", longData));
    EXPECT_EQ(md5OfFileStart(longPath), wide(digestOf(longData.substr(0, 102400))));
    EXPECT_NE(md5OfFileStart(longPath), md5OfFile(longPath));

    // A smaller block size reads the same bytes in more pieces.
    EXPECT_EQ(md5OfFileStart(longPath, 102400, 4096), wide(digestOf(longData.substr(0, 102400))));
    // The limit is no multiple of the block here: three reads of 300 bytes leave 100, and a full
    // fourth read would digest 1,200 bytes.
    EXPECT_EQ(md5OfFileStart(longPath, 1000, 300), wide(digestOf(longData.substr(0, 1000))));
}

TEST_F(Md5File, MissingFileOrFolderGivesEmptyTextSilently) {
    EXPECT_EQ(md5OfFile(wide(m_dir + "/missing.bin")), L"");
    EXPECT_EQ(md5OfFileStart(wide(m_dir + "/missing.bin")), L"");
    EXPECT_EQ(md5OfFile(wide(m_dir)), L"");
    EXPECT_EQ(md5OfFileStart(wide(m_dir)), L"");
    EXPECT_EQ(m_tree.logText().find("Error on reading"), std::string::npos);
}

TEST_F(Md5File, DrivePathsResolveThroughTheDriveTable) {
    const std::string data = patternBytes(1234);
    lorix_files_test::writeAll(m_dir + "/drive/x.bin", data);
    m_tree.simulate("<drive letter=\"E\" root=\"" + m_dir + "/drive\"/>\n");
    EXPECT_EQ(md5OfFile(L"E:\\x.bin"), wide(digestOf(data)));
    EXPECT_EQ(md5OfFileStart(L"e:/x.bin"), wide(digestOf(data)));
    // No drive Q is simulated, so the path leads to no file and the result is empty text, as for a
    // missing file.
    EXPECT_EQ(md5OfFile(L"Q:\\x.bin"), L"");
}

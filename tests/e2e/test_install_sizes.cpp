// The real LorixCLI given a package that is not what its description says: an entry that inflates past
// the size its description declares or its archive gives it, or files that together pass the room the
// space check found because the description let it count less. Each ends as a damaged package before
// more is written, and its file is not left on the device.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/InstallRunSupport.h"

namespace ZorivanLorix {
namespace {

using namespace harness;
using packagetest::md5Of;
namespace fs = std::filesystem;

class InstallSizesRunTest : public installrun::InstallRunFixture {
protected:
    // INSTALL_PACKAGE of a local package: a small file, then `big.bin` with the sizes its description
    // declares for it and for the update.
    std::string command(const std::string& zip, std::int64_t declaredBig, std::int64_t updateSize) {
        const std::string description =
            "<install version=\"1\"><update install_location=\"storage_for_software\" update_size=\"" +
            std::to_string(updateSize) +
            "\"><company>Zorivan</company><name>Big</name><version>1.0</version>"
            "<file file_size=\"4\"><client updateflag=\"0\">ZORIVAN/POI/a.poi</client><local>a.poi</local>"
            "</file><file file_size=\"" +
            std::to_string(declaredBig) +
            "\"><client updateflag=\"0\">ZORIVAN/POI/big.bin</client><local>big.bin</local></file>"
            "</update></install>";
        const std::string bytes = readFile(zip);
        const std::string packed =
            packagetest::zipBytes(tree.path("description.zip"), {{"install.xml", description}});
        const std::string content = "<content><fileSize>" + std::to_string(bytes.size()) +
                                    "</fileSize><fileSizeUncompressed>" + std::to_string(updateSize) +
                                    "</fileSizeUncompressed><md5>" + md5Of(bytes) + "</md5><url>" +
                                    installrun::escaped(zip) + "</url><name>Big</name><installXML>" +
                                    base64(packed) + "</installXML><id>Big-id</id></content>";
        return installCommand({content}, true, false, false);
    }

    std::uintmax_t bytesOnDevice() const {
        std::uintmax_t total = 0;
        for (const auto& item : fs::recursive_directory_iterator(device))
            if (item.is_regular_file())
                total += item.file_size();
        return total;
    }
};

TEST_F(InstallSizesRunTest, AnEntryOrPackageLargerThanDeclaredEndsAsDamagedBeforeItIsWritten) {
    const std::string inflated(3 << 20, '\0'); // a few kilobytes in the archive
    const std::string small = "poi\n";
    const std::string honest = tree.path("packages/honest.zip");
    const std::string lying = tree.path("packages/lying.zip");
    packagetest::writeZip(honest, {{"a.poi", small}, {"big.bin", inflated}});
    // The archive says the entry holds 11 bytes; its data inflates to 3 MiB.
    ASSERT_TRUE(packagetest::writeLyingZip(lying, "big.bin", inflated, 11, packagetest::crcOf(inflated),
                                           {{"a.poi", small}}));
    struct Row {
        const char* what;
        std::string zip;
        std::int64_t declaredBig;
        std::int64_t updateSize;
        const char* freeOnDevice; // empty: the folder's own
    };
    const std::vector<Row> rows = {
        {"the description declares 11 bytes of 3 MiB", honest, 11, 15, ""},
        {"the archive says 11 bytes of 3 MiB", lying, 3 << 20, 4 + (3 << 20), ""},
        // The check counts 4 bytes and finds 12 MB free, 10 MB of which it keeps: 2 MB for the files.
        {"the description lets the check count 4 bytes of 3 MiB", honest, 3 << 20, 4, "12000000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(device + "/ZORIVAN/POI");
        simulate(row.freeOnDevice, "");
        const ProcessResult result = run.runFileMode(command(row.zip, row.declaredBig, row.updateSize));
        EXPECT_EQ(result.exitCode, 255);
        XmlSummary status = run.status();
        EXPECT_EQ(status.stat(), 7);
        EXPECT_EQ(status.description(0), "100");
        EXPECT_EQ(status.exitCode(), "1126");
        EXPECT_NE(status.text("FILE").find("ZORIVAN/POI/big.bin"), std::string::npos);
        EXPECT_FALSE(fileExists(device + "/ZORIVAN/POI/big.bin"));
        EXPECT_LT(bytesOnDevice(), 64u * 1024u);
    }
}

// A description that gives a file no size declares none: the file is installed from its archive, within the
// room the check found, as descriptions without sizes have always been.
TEST_F(InstallSizesRunTest, AFileGivenNoSizeIsInstalledAsItsArchiveHoldsIt) {
    const std::string inflated(3 << 20, '\0');
    const std::string honest = tree.path("packages/honest.zip");
    packagetest::writeZip(honest, {{"a.poi", "poi\n"}, {"big.bin", inflated}});
    simulate("", "");
    const ProcessResult result = run.runFileMode(command(honest, 0, 4 + (3 << 20)));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(run.status().exitCode(), "1010");
    EXPECT_EQ(readFile(device + "/ZORIVAN/POI/big.bin"), inflated);
}

} // namespace
} // namespace ZorivanLorix

// Validation of installed files: MD5 of the device copy against the description's digest and, on a
// mismatch, against a fresh copy from the package; missing files and an abort request.

#include <array>
#include <deque>
#include <functional>

#include "cli/core/TextEdits.h"
#include "cli/core/Utf8Text.h"
#include "cli/install/PackageValidator.h"
#include "tests/cli/install/test_distribution_support.h"

namespace installtest {
namespace {

using ZorivanLorix::PackageValidator;
using ZorivanLorix::ValidatedFile;
using ZorivanLorix::ValidatedFileList;

// This digest is in lower case and the other two are in upper case, so a listed file with kGoodMd5
// also proves that the comparison ignores case. The validator reports device digests in upper
// case, which is why the tests raise this one with toUpperAscii before comparing it.
const char* const kGoodMd5 = "02cc6a6f7276b7105ca47ded763723c5";    // "good file"
const char* const kOtherMd5 = "D9C7ED1C8FABDD3069E584C6EA4CEA82";   // "other file"
const char* const kCorruptMd5 = "88ED91FAD91B8B69B62CE17AE542FF45"; // "corrupted"

// A test writes files to the device, names them with list() and runs a PackageValidator over the
// resulting list. The outcome is then read from three places: the return value, the deviceMd5
// noted in the list and the last reported status.
class ValidationTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        archive = root / "download" / "package.zip";
        ASSERT_TRUE(writeZip(archive, {{"data/good.bin", "good file"}, {"data/other.bin", "other file"}}));
    }
    // Lists files as the installer does, each with its record in the description: archive entry, device
    // path below E: and digest.
    void list(const std::vector<std::array<std::string, 3>>& wanted) {
        // Only the list starts afresh. The records of earlier calls stay in described, so a test
        // may call this repeatedly.
        files.clear();
        for (const auto& [entry, client, md5] : wanted) {
            ZorivanLorix::InstallFile& file = described.emplace_back();
            file.setTexts(entry, client, md5);
            files.add(wide(archive.string()), L"E:", file);
        }
    }
    // Counts what lies directly in the work folder; a subfolder would count as one. Zero after a
    // validation means that no extracted package copy was left behind.
    std::size_t workFiles() const {
        std::size_t n = 0;
        for (const auto& entry : fs::directory_iterator(work)) {
            (void)entry;
            ++n;
        }
        return n;
    }

    fs::path archive;
    // A deque keeps its elements in place when it grows at the end, so references to earlier
    // records stay valid, which a vector would not promise. It is declared before files and
    // therefore destroyed after it, so the records outlive the list.
    std::deque<ZorivanLorix::InstallFile> described;
    ValidatedFileList files;
};

TEST_F(ValidationTest, EmptyListValidatesWithoutReports) {
    PackageValidator validator(files);
    EXPECT_EQ(validator.validatePackageFiles(), 0);
    EXPECT_FALSE(lastStatus().present);
}

TEST_F(ValidationTest, DigestMatchesInAnyLetterCase) {
    writeFile(device / "ZORIVAN/good.bin", "good file");
    list({{"data/good.bin", "ZORIVAN/good.bin", kGoodMd5}});
    PackageValidator validator(files);
    EXPECT_EQ(validator.validatePackageFiles(), 0);
    // The device digest is noted only when it disagrees with the description, so it stays empty
    // for a match.
    EXPECT_TRUE(files[0].deviceMd5.empty());
    ReportedStatus progress = lastStatus();
    EXPECT_EQ(progress.stat, 17);
    EXPECT_EQ(progress.descriptions, (std::vector<std::string>{"100", "", "100", ""}));
    EXPECT_EQ(workFiles(), 0u); // nothing extracted for a match
}

TEST_F(ValidationTest, WrongDescriptionButGoodFileIsOnlyLogged) {
    writeFile(device / "ZORIVAN/good.bin", "good file");
    // An empty digest can match nothing, which forces the second comparison with a copy from the
    // package. That copy agrees with the device, so the result is still 0.
    list({{"data/good.bin", "ZORIVAN/good.bin", ""}});
    {
        // The validator is destroyed at the end of this block, so the list and the log below are
        // read after its work is completely over.
        PackageValidator validator(files);
        EXPECT_EQ(validator.validatePackageFiles(), 0);
        EXPECT_TRUE(validator.corruptFiles().empty());
    }
    EXPECT_EQ(files[0].deviceMd5, ZorivanLorix::toUpperAscii(wide(kGoodMd5)));
    EXPECT_TRUE(logged("!!!Install xml problems: 1 md5 missing or not agree from install xml! Files: "));
    EXPECT_TRUE(logged("File: E:/ZORIVAN/good.bin"));
    EXPECT_TRUE(logged("Install xml md5: "));
    EXPECT_TRUE(logged("START validation!"));
    EXPECT_TRUE(logged("END validation!"));
    EXPECT_EQ(workFiles(), 0u); // the second extraction is removed again
}

TEST_F(ValidationTest, CorruptFileAmongGoodOnes) {
    writeFile(device / "ZORIVAN/good.bin", "good file");
    writeFile(device / "ZORIVAN/other.bin", "corrupted");
    writeFile(device / "ZORIVAN/last.bin", "good file");
    // One file matches its digest, one is really damaged, and one is intact but described with a
    // wrong digest. Only the second may be reported, and it must not keep the third from being
    // validated.
    list({{"data/good.bin", "ZORIVAN/good.bin", kGoodMd5},
          {"data/other.bin", "ZORIVAN/other.bin", kOtherMd5},
          {"data/good.bin", "ZORIVAN/last.bin", "0000"}});
    PackageValidator validator(files);
    EXPECT_EQ(validator.validatePackageFiles(), 4);
    const std::vector<ValidatedFile> corrupt = validator.corruptFiles();
    ASSERT_EQ(corrupt.size(), 1u);
    EXPECT_EQ(corrupt[0].clientPath, L"ZORIVAN/other.bin");
    // Description and package agree on this digest, so this line cannot tell which of them it came
    // from; the next test separates them with an empty description.
    EXPECT_EQ(corrupt[0].expectedMd5, wide(kOtherMd5)); // the package's copy
    EXPECT_EQ(corrupt[0].deviceMd5, wide(kCorruptMd5));
    EXPECT_EQ(files[1].deviceMd5, wide(kCorruptMd5));
    // The third file was validated too: its wrong digest was noted.
    EXPECT_EQ(files[2].deviceMd5, ZorivanLorix::toUpperAscii(wide(kGoodMd5)));
    EXPECT_EQ(lastStatus().descriptions.at(0), "100");
}

TEST_F(ValidationTest, FileWithoutDigestThatDiffersFromThePackageIsCorrupt) {
    writeFile(device / "ZORIVAN/good.bin", "corrupted");
    list({{"data/good.bin", "ZORIVAN/good.bin", ""}});
    PackageValidator validator(files);
    EXPECT_EQ(validator.validatePackageFiles(), 4);
    const std::vector<ValidatedFile> corrupt = validator.corruptFiles();
    ASSERT_EQ(corrupt.size(), 1u);
    EXPECT_EQ(corrupt[0].expectedMd5, ZorivanLorix::toUpperAscii(wide(kGoodMd5))); // the package's copy
    EXPECT_EQ(corrupt[0].deviceMd5, wide(kCorruptMd5));
    EXPECT_TRUE(logged("Install xml md5: "));
    EXPECT_TRUE(logged(std::string("Device md5: ") + kCorruptMd5));
    EXPECT_EQ(workFiles(), 0u);
}

TEST_F(ValidationTest, PackageCopyThatCannotBeReadEndsTheValidation) {
    // The copy is named after the device file and not after the archive entry: the first case asks
    // for data/none.bin, yet the message ends in good.bin.
    const std::string shown = "File could not be extracted: " + work.string() + "/good.bin";
    struct Case {
        const char* name;
        // Runs after a fresh archive was written and before the validation, so each case breaks
        // only its own archive.
        std::function<void()> spoil;
        const char* entry;
        std::string text;
        const char* exitCode;
    };
    const std::vector<Case> cases = {
        {"entry not in the package", [] {}, "data/none.bin", shown, "1123"},
        {"package gone", [this] { fs::remove(archive); }, "data/good.bin", "Could not open the zip file!",
         "1119"},
        {"damaged entry",
         [this] {
             // A stored entry whose bytes changed after the archive was made: its checksum fails.
             ASSERT_TRUE(writeZip(archive, {{"data/good.bin", "good file", 0}}));
             // Level 0 stores the entry uncompressed, so its text can be found in the archive's
             // bytes. Changing it to "Xood file" leaves the recorded checksum that of "good file".
             std::string bytes = readFile(archive);
             bytes[bytes.find("good file")] = 'X';
             writeFile(archive, bytes);
         },
         "data/good.bin", shown, "1126"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for every case, because an earlier one may have removed or damaged the archive.
        ASSERT_TRUE(writeZip(archive, {{"data/good.bin", "good file"}}));
        c.spoil();
        clearStatus();
        writeFile(device / "ZORIVAN/good.bin", "good file");
        // The empty digest makes the validator need the package; with a matching one it would
        // extract nothing and the spoiled archive would go unnoticed.
        list({{c.entry, "ZORIVAN/good.bin", ""}});
        PackageValidator validator(files);
        // The device file is intact, but without a package copy it cannot be judged, so the result
        // is -1 and not 4, the result for a corrupt file.
        EXPECT_EQ(validator.validatePackageFiles(), -1);
        const ReportedStatus status = lastStatus();
        EXPECT_EQ(status.stat, 7);
        EXPECT_EQ(status.descriptions, (std::vector<std::string>{"100", c.text}));
        EXPECT_EQ(status.exitCode(), c.exitCode);
        EXPECT_EQ(workFiles(), 0u);
    }
}

TEST_F(ValidationTest, MissingFile) {
    list({{"data/good.bin", "ZORIVAN/none.bin", kGoodMd5}});
    {
        PackageValidator validator(files);
        EXPECT_EQ(validator.validatePackageFiles(), -1);
    }
    ReportedStatus status = lastStatus();
    EXPECT_EQ(status.stat, 7);
    EXPECT_EQ(status.descriptions, (std::vector<std::string>{"100", "File not existsE:\\ZORIVAN\\none.bin"}));
    EXPECT_EQ(status.exitCode(), "1290");

    // The same list is validated again. With the whole storage gone the report must blame the
    // connection (1287) and not a single missing file (1290).
    fs::remove_all(device); // the storage is gone
    clearStatus();
    PackageValidator validator(files);
    EXPECT_EQ(validator.validatePackageFiles(), -1);
    status = lastStatus();
    EXPECT_EQ(
        status.descriptions.at(1),
        "Your device seems to be disconnected. Lorix was not able to access file: E:\\ZORIVAN\\none.bin");
    EXPECT_EQ(status.exitCode(), "1287");
}

TEST_F(ValidationTest, AbortAfterTheFirstFile) {
    writeFile(device / "ZORIVAN/good.bin", "good file");
    // This file is corrupt on purpose: had it been validated, its deviceMd5 would be filled and
    // the result would be 4 instead of 5.
    writeFile(device / "ZORIVAN/other.bin", "corrupted");
    list({{"data/good.bin", "ZORIVAN/good.bin", kGoodMd5},
          {"data/other.bin", "ZORIVAN/other.bin", kOtherMd5}});
    // The request already exists when the validation starts.
    writeFile(
        ZorivanLorix::toUtf8(ZorivanLorix::StatusXml::instance().abortFilePath()),
        "<lorixCLIAbortSequence><Command><abortFlag>true</abortFlag></Command></lorixCLIAbortSequence>");
    PackageValidator validator(files);
    EXPECT_EQ(validator.validatePackageFiles(), 5);
    ReportedStatus status = lastStatus();
    EXPECT_EQ(status.stat, 8);
    EXPECT_EQ(status.exitCode(), "1020");
    EXPECT_TRUE(files[1].deviceMd5.empty()); // not validated
}

} // namespace
} // namespace installtest

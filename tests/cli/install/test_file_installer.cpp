// The file installer: each update flag on a small device, the records for the validation, refused
// updates that leave the device untouched, and a failed extraction.

#include <deque>

#include "cli/core/ProcessEnd.h"
#include "cli/core/ProgressObserver.h"
#include "cli/install/DefaultFileUpdateInstaller.h"
#include "tests/cli/install/test_distribution_support.h"

namespace installtest {
namespace {

using ZorivanLorix::DefaultFileUpdateInstaller;
using ZorivanLorix::ValidatedFile;
using ZorivanLorix::ValidatedFileList;

class FileInstallerTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        archive = root / "download" / "package.zip";
        ASSERT_TRUE(writeZip(archive, {{"bin/a.bin", "AAAA"},
                                       {"bin/b.bin", "BBBB"},
                                       {"bin/c.bin", "CCCC"},
                                       {"bin/version.xml", "<config/>"}}));
        recordedExitCode() = 0;
        ZorivanLorix::setProcessExitStandIn(&recordExit);
    }
    void TearDown() override {
        ZorivanLorix::setProcessExitStandIn(nullptr);
        DeviceTest::TearDown();
    }

    // Installs onto the primary storage (E), the card (F) being the other storage. The update stays, as a
    // job's descriptions do: the records point into it.
    bool install(DefaultFileUpdateInstaller& installer, const UpdateSpec& wanted) {
        return installer.install(updates.emplace_back(makeUpdate(wanted)), wide(archive.string()), L"E:",
                                 L"E:", L"F:", nullptr);
    }
    std::string onDevice(const std::string& client) const { return readFile(device / client); }

    fs::path archive;
    std::deque<ZorivanLorix::InstallUpdate> updates;
    ValidatedFileList records;
};

TEST_F(FileInstallerTest, WritingFlagsExtractAndRecord) {
    DefaultFileUpdateInstaller installer(records);
    ASSERT_TRUE(install(installer, {"software",
                                    0,
                                    {{0, 4, "ZORIVAN/a.bin", "bin/a.bin", "hashA"},
                                     {1, 4, "ZORIVAN\\b.bin", "bin/b.bin", "hashB"},
                                     {2, 4, "ZORIVAN/Deep/c.bin", "bin/c.bin", ""}}}));
    EXPECT_EQ(onDevice("ZORIVAN/a.bin"), "AAAA");
    EXPECT_EQ(onDevice("ZORIVAN/b.bin"), "BBBB");
    EXPECT_EQ(onDevice("ZORIVAN/Deep/c.bin"), "CCCC");
    ASSERT_EQ(records.size(), 3u);
    const ValidatedFile& second = records[1];
    EXPECT_EQ(second.packagePath, wide(archive.string()));
    EXPECT_EQ(second.archiveEntry, L"bin/b.bin");
    EXPECT_EQ(second.targetRoot, L"E:");
    EXPECT_EQ(second.clientPath, L"ZORIVAN/b.bin"); // "/" separated for the validation
    EXPECT_EQ(second.expectedMd5, L"hashB");
    EXPECT_TRUE(second.deviceMd5.empty());
}

TEST_F(FileInstallerTest, ConditionalAndRemovingFlags) {
    put('E', "ZORIVAN/keep.bin", 3, 'k');    // flag 1: stays
    put('F', "ZORIVAN/moved.bin", 3, 'm');   // flag 3: only on the other storage
    put('E', "ZORIVAN/removed.bin", 3, 'r'); // flag 4: not removed here
    fs::create_directories(device / "ZORIVAN/Empty/Sub/Deeper");
    fs::create_directories(card / "ZORIVAN/Empty/Other");
    put('E', "ZORIVAN/Full/Sub/file.bin", 3); // flag 7 on a folder that holds a file
    fs::create_directories(device / "ZORIVAN/Tree/Sub");
    DefaultFileUpdateInstaller installer(records);
    ASSERT_TRUE(install(installer, {"software",
                                    0,
                                    {{1, 4, "ZORIVAN/keep.bin", "bin/a.bin"},
                                     {3, 4, "ZORIVAN/moved.bin", "bin/b.bin"},
                                     {3, 4, "ZORIVAN/nowhere.bin", "bin/c.bin"},
                                     {4, 0, "ZORIVAN/removed.bin"},
                                     {7, 0, "ZORIVAN/Empty"},
                                     {7, 0, "ZORIVAN/Full"},
                                     {8, 0, "ZORIVAN/Tree"}}}));
    EXPECT_EQ(onDevice("ZORIVAN/keep.bin"), "kkk");
    EXPECT_FALSE(fs::exists(card / "ZORIVAN/moved.bin"));
    EXPECT_EQ(onDevice("ZORIVAN/moved.bin"), "BBBB");
    EXPECT_FALSE(fs::exists(device / "ZORIVAN/nowhere.bin"));
    EXPECT_FALSE(fs::exists(card / "ZORIVAN/nowhere.bin"));
    EXPECT_TRUE(fs::exists(device / "ZORIVAN/removed.bin"));
    EXPECT_FALSE(fs::exists(device / "ZORIVAN/Empty"));
    EXPECT_FALSE(fs::exists(card / "ZORIVAN/Empty"));
    EXPECT_TRUE(fs::exists(device / "ZORIVAN/Full/Sub/file.bin"));
    EXPECT_TRUE(fs::exists(device / "ZORIVAN/Tree/Sub"));
    ASSERT_EQ(records.size(), 1u); // only the flag-3 file was extracted
    EXPECT_EQ(records[0].clientPath, L"ZORIVAN/moved.bin");
}

TEST_F(FileInstallerTest, VersionDescriptionInAFolderIsNotRecorded) {
    DefaultFileUpdateInstaller installer(records);
    ASSERT_TRUE(install(installer, {"software",
                                    0,
                                    {{0, 9, "ZORIVAN\\version.xml", "bin/version.xml"},
                                     {0, 9, "version.xml", "bin/version.xml"},
                                     {0, 9, "ZORIVAN/Version.XML", "bin/version.xml"}}}));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].clientPath, L"version.xml");
    EXPECT_EQ(records[1].clientPath, L"ZORIVAN/Version.XML");
}

TEST_F(FileInstallerTest, WithoutAListNothingIsRecorded) {
    DefaultFileUpdateInstaller installer;
    std::unique_ptr<ZorivanLorix::IUpdateInstaller> clone = installer.clone();
    ASSERT_TRUE(clone->install(makeUpdate({"software", 0, {{0, 4, "ZORIVAN/a.bin", "bin/a.bin"}}}),
                               wide(archive.string()), L"E:", L"E:", L"F:", nullptr));
    EXPECT_EQ(onDevice("ZORIVAN/a.bin"), "AAAA");
}

TEST_F(FileInstallerTest, UnsupportedFlagRefusesTheWholeUpdateBeforeWriting) {
    const std::vector<std::pair<int, std::string>> cases = {
        {5, "1176"}, {6, "1177"}, {9, "1178"}, {-1, "1178"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        clearStatus();
        recordedExitCode() = 0;
        records.clear();
        put('F', "ZORIVAN/other.bin", 2);
        DefaultFileUpdateInstaller installer(records);
        EXPECT_FALSE(install(installer, {"software",
                                         0,
                                         {{0, 4, "ZORIVAN/a.bin", "bin/a.bin"},
                                          {3, 4, "ZORIVAN/other.bin", "bin/b.bin"},
                                          {c.first, 4, "ZORIVAN/b.bin", "bin/b.bin"}}}));
        EXPECT_EQ(recordedExitCode(), -1);
        ReportedStatus status = lastStatus();
        EXPECT_EQ(status.stat, 7);
        EXPECT_EQ(status.descriptions, (std::vector<std::string>{"100", "Operation not supported!!!"}));
        EXPECT_EQ(status.exitCode(), c.second);
        EXPECT_FALSE(fs::exists(device / "ZORIVAN/a.bin"));
        EXPECT_TRUE(fs::exists(card / "ZORIVAN/other.bin"));
        EXPECT_TRUE(records.empty());
    }
}

TEST_F(FileInstallerTest, DevicePathLeavingTheStorageIsRefused) {
    DefaultFileUpdateInstaller installer(records);
    EXPECT_FALSE(install(
        installer,
        {"software", 0, {{0, 4, "ZORIVAN/a.bin", "bin/a.bin"}, {0, 4, "ZORIVAN/../../x.bin", "bin/b.bin"}}}));
    EXPECT_EQ(lastStatus().exitCode(), "1113");
    EXPECT_FALSE(fs::exists(device / "ZORIVAN/a.bin"));
    EXPECT_FALSE(fs::exists(root / "x.bin"));
}

TEST_F(FileInstallerTest, MissingArchiveEntryStopsTheUpdate) {
    DefaultFileUpdateInstaller installer(records);
    EXPECT_FALSE(install(installer, {"software",
                                     0,
                                     {{0, 4, "ZORIVAN/a.bin", "bin/a.bin"},
                                      {0, 4, "ZORIVAN/gone.bin", "bin/gone.bin"},
                                      {0, 4, "ZORIVAN/c.bin", "bin/c.bin"}}}));
    EXPECT_EQ(lastStatus().exitCode(), "1123");
    EXPECT_TRUE(logged("File not extracted!!!bin/gone.bin"));
    EXPECT_TRUE(fs::exists(device / "ZORIVAN/a.bin"));
    EXPECT_FALSE(fs::exists(device / "ZORIVAN/c.bin"));
    EXPECT_EQ(records.size(), 1u);
}

TEST_F(FileInstallerTest, ProgressPhaseNamesTheFile) {
    ZorivanLorix::ProgressObserver* observer = ZorivanLorix::ProgressObserver::instance();
    ZorivanLorix::ProgressPhase phase;
    phase.total = 100;
    ASSERT_TRUE(observer->setPhases({phase}));
    DefaultFileUpdateInstaller installer;
    ASSERT_TRUE(installer.install(makeUpdate({"software", 0, {{0, 4, "ZORIVAN/a.bin", "bin/a.bin"}}}),
                                  wide(archive.string()), L"E:", L"E:", L"", observer));
    EXPECT_EQ(observer->phases()[0].primaryText, wide(archive.string()));
    EXPECT_EQ(observer->phases()[0].secondaryText, L"E:\\ZORIVAN/a.bin");
    EXPECT_EQ(observer->done(), 4);
    ZorivanLorix::ProgressObserver::release(observer);
}

} // namespace
} // namespace installtest

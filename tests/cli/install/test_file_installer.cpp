// The file installer: each update flag on a small device, the records for the validation, refused
// updates that leave the device untouched, and a failed extraction.

#include <deque>
#include <functional>

#include "cli/core/ProcessEnd.h"
#include "cli/core/ProgressObserver.h"
#include "cli/install/DefaultFileUpdateInstaller.h"
#include "cli/install/InstallRun.h"
#include "platform/Platform.h"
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

    // Installs one update of `package` onto E, the copies that the space check counted as given back
    // there (`credited`, by client path and bytes) held until their replacements stand.
    bool installHolding(DefaultFileUpdateInstaller& installer, const fs::path& package,
                        const UpdateSpec& wanted,
                        const std::vector<std::pair<std::string, std::int64_t>>& credited) {
        const ZorivanLorix::InstallUpdate& update = updates.emplace_back(makeUpdate(wanted));
        std::vector<ZorivanLorix::CreditedCopy> copies;
        for (const auto& [client, bytes] : credited)
            for (const ZorivanLorix::InstallFile& file : update.fileList())
                if (file.client() == wide(client))
                    copies.push_back({&update, &file, false, false, copies.size(), bytes});
        const std::wstring packagePath = wide(package.string());
        installer.holdReplacedCopies(copies, {{&update, packagePath, L"E:", L"F:"}}, L"E:", L"F:");
        return installer.install(update, packagePath, L"E:", L"E:", L"F:", nullptr);
    }

    // What is made, renamed and removed on the device while `run` runs, as "File name", "Rename name" or
    // "Removal name".
    std::vector<std::string> changesDuring(const std::function<void()>& run) {
        std::vector<std::string> changes;
        ZorivanLorix::platform::setEntryCheckedHook(
            [&changes](ZorivanLorix::platform::EntryChange change, const std::string& native) {
                const char* kind = change == ZorivanLorix::platform::EntryChange::File      ? "File "
                                   : change == ZorivanLorix::platform::EntryChange::Rename  ? "Rename "
                                   : change == ZorivanLorix::platform::EntryChange::Removal ? "Removal "
                                                                                            : "Folder ";
                changes.push_back(kind + fs::path(native).filename().string());
            });
        run();
        ZorivanLorix::platform::setEntryCheckedHook(nullptr);
        return changes;
    }

    // The files of a device folder, by name.
    static std::vector<std::string> namesIn(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(folder))
            names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path archive;
    std::deque<ZorivanLorix::InstallUpdate> updates;
    ValidatedFileList records;
    ZorivanLorix::InstallRun installRun;
};

// Text that deflates, of `size` bytes.
std::string mapBytes(std::size_t size, unsigned seed) {
    std::string text;
    std::uint32_t state = seed * 2654435761u + 1;
    while (text.size() < size) {
        state = state * 1103515245u + 12345u;
        text += "segment " + std::to_string((state >> 16) % 5000) + ";";
    }
    return text.substr(0, size);
}

TEST_F(FileInstallerTest, WritingFlagsExtractAndRecord) {
    DefaultFileUpdateInstaller installer(installRun, records);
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
    DefaultFileUpdateInstaller installer(installRun, records);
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
    DefaultFileUpdateInstaller installer(installRun, records);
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
    DefaultFileUpdateInstaller installer(installRun);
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
        DefaultFileUpdateInstaller installer(installRun, records);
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
    DefaultFileUpdateInstaller installer(installRun, records);
    EXPECT_FALSE(install(
        installer,
        {"software", 0, {{0, 4, "ZORIVAN/a.bin", "bin/a.bin"}, {0, 4, "ZORIVAN/../../x.bin", "bin/b.bin"}}}));
    EXPECT_EQ(lastStatus().exitCode(), "1113");
    EXPECT_FALSE(fs::exists(device / "ZORIVAN/a.bin"));
    EXPECT_FALSE(fs::exists(root / "x.bin"));
}

TEST_F(FileInstallerTest, MissingArchiveEntryStopsTheUpdate) {
    DefaultFileUpdateInstaller installer(installRun, records);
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
    DefaultFileUpdateInstaller installer(installRun);
    ASSERT_TRUE(installer.install(makeUpdate({"software", 0, {{0, 4, "ZORIVAN/a.bin", "bin/a.bin"}}}),
                                  wide(archive.string()), L"E:", L"E:", L"", observer));
    EXPECT_EQ(observer->phases()[0].primaryText, wide(archive.string()));
    EXPECT_EQ(observer->phases()[0].secondaryText, L"E:\\ZORIVAN/a.bin");
    EXPECT_EQ(observer->done(), 4);
    ZorivanLorix::ProgressObserver::release(observer);
}

// A file that takes the place of the user's copy (code 0 in any case, 3 where the copy stands) is put in
// place only whole and checked: whatever is wrong with its entry (its deflated bytes, its checksum alone,
// its size, more than its description declares), the user's copy stays as it was and no temporary file is
// left. A digest in the description that the entry does not have is no fault of the entry: the package's
// copy goes in place, and telling a wrong digest from a damaged copy is the validation's. The new copy is
// written beside the old and renamed over it; where the room its storage has left holds only one, the entry
// is read whole before the old copy goes.
TEST_F(FileInstallerTest, AFileThatFailsItsChecksLeavesTheCopyItWasToReplace) {
    const std::string fresh = mapBytes(300000, 3);
    const std::string old(200000, 'o');
    const fs::path packages = root / "packages";
    ASSERT_TRUE(writeZip(packages / "good.zip", {{"map/europe.map", fresh}}));
    ASSERT_TRUE(
        writeDamagedZip(packages / "deflate.zip", "map/europe.map", fresh, EntryDamage::deflateBytes));
    ASSERT_TRUE(writeDamagedZip(packages / "checksum.zip", "map/europe.map", fresh, EntryDamage::checksum));
    ASSERT_TRUE(writeDamagedZip(packages / "size.zip", "map/europe.map", fresh, EntryDamage::size));
    const std::int64_t size = static_cast<std::int64_t>(fresh.size());
    const std::string digest = md5Of(fresh);
    const struct Kind {
        const char* name;
        const char* package;
        std::int64_t declared;
        std::string digest;
        bool whole;
    } kinds[] = {
        {"a whole entry", "good.zip", size, digest, true},
        {"a whole entry, no digest given", "good.zip", size, "", true},
        {"deflated bytes damaged", "deflate.zip", size, digest, false},
        {"its checksum alone damaged", "checksum.zip", size, digest, false},
        {"its size not its archive's", "size.zip", size, digest, false},
        {"a whole entry, another digest given", "good.zip", size, md5Of("another map"), true},
        {"more than its description declares", "good.zip", size - 1, digest, false},
    };
    const std::string client = "ZORIVAN/MAP/europe.map";
    for (const int flag : {0, 3}) {
        for (const bool nearlyFull : {false, true}) {
            for (const Kind& kind : kinds) {
                SCOPED_TRACE(std::string(kind.name) + ", code " + std::to_string(flag) +
                             (nearlyFull ? ", nearly full" : ", roomy"));
                put('E', client, old.size(), 'o');
                const std::int64_t oldBytes = givenBack(old.size());
                clearStatus();
                ZorivanLorix::InstallRun run;
                // The check counted the old copy as given back: with it still there, the room holds the new
                // copy beside it, or one byte less.
                run.room.set(L"E:", (nearlyFull ? size - 1 : size + 1000000) + oldBytes);
                DefaultFileUpdateInstaller installer(run, records);
                bool installed = false;
                const std::vector<std::string> changes = changesDuring([&] {
                    installed = installHolding(
                        installer, packages / kind.package,
                        {"software", 0, {{flag, kind.declared, client, "map/europe.map", kind.digest}}},
                        {{client, oldBytes}});
                });
                EXPECT_EQ(namesIn(device / "ZORIVAN/MAP"), std::vector<std::string>{"europe.map"});
                EXPECT_EQ(recordedExitCode(), 0); // the package's fault, not the device's
                const bool renamed =
                    std::find(changes.begin(), changes.end(), "Rename europe.map") != changes.end();
                if (kind.whole) {
                    EXPECT_TRUE(installed);
                    EXPECT_TRUE(onDevice(client) == fresh);
                    EXPECT_TRUE(renamed);
                    EXPECT_EQ(run.room.left(L"E:"), (nearlyFull ? -1 : 1000000) + oldBytes);
                    continue;
                }
                EXPECT_FALSE(installed);
                EXPECT_EQ(lastStatus().exitCode(), "1126");
                EXPECT_TRUE(onDevice(client) == old);
                EXPECT_FALSE(renamed);
            }
        }
    }
}

// A file that needs the room of a copy a later file replaces takes it only once that later file's entry
// has been read whole: a package accepted for the room its replacements give back installs whatever the
// order of its files, and a damaged later entry costs the user nothing.
TEST_F(FileInstallerTest, RoomNeededBeforeItsReplacementComesIsTakenOnlyFromAWholeEntry) {
    const std::string added = mapBytes(150000, 5);
    const std::string fresh = mapBytes(100000, 6);
    const std::string old(120000, 'o');
    const fs::path packages = root / "packages";
    ASSERT_TRUE(writeZip(packages / "good.zip", {{"added.poi", added}, {"map.map", fresh}}));
    ASSERT_TRUE(writeDamagedZip(packages / "damaged.zip", "map.map", fresh, EntryDamage::checksum,
                                {{"added.poi", added}}));
    const std::int64_t oldBytes = givenBack(old.size());
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "the later entry whole" : "the later entry damaged");
        std::error_code ignored;
        fs::remove_all(device / "ZORIVAN", ignored);
        put('E', "ZORIVAN/map.map", old.size(), 'o');
        clearStatus();
        ZorivanLorix::InstallRun run;
        // Both new files, the old copy counted as given back (the new one is smaller): with the old copy
        // still there, the added file alone passes what is free.
        const std::int64_t both = static_cast<std::int64_t>(added.size() + fresh.size());
        run.room.set(L"E:", both);
        ASSERT_LT(both - oldBytes, static_cast<std::int64_t>(added.size()));
        DefaultFileUpdateInstaller installer(run, records);
        const bool installed =
            installHolding(installer, packages / (whole ? "good.zip" : "damaged.zip"),
                           {"software",
                            0,
                            {{0, static_cast<std::int64_t>(added.size()), "ZORIVAN/added.poi", "added.poi"},
                             {0, static_cast<std::int64_t>(fresh.size()), "ZORIVAN/map.map", "map.map"}}},
                           {{"ZORIVAN/map.map", oldBytes}});
        EXPECT_EQ(installed, whole);
        if (whole) {
            EXPECT_TRUE(onDevice("ZORIVAN/added.poi") == added);
            EXPECT_TRUE(onDevice("ZORIVAN/map.map") == fresh);
            continue;
        }
        EXPECT_EQ(lastStatus().exitCode(), "1126");
        EXPECT_TRUE(onDevice("ZORIVAN/map.map") == old);
        EXPECT_FALSE(fs::exists(device / "ZORIVAN/added.poi"));
    }
}

} // namespace
} // namespace installtest

// The storage probe and format before a full restore: which formats run in which order, what each
// failure answers, and that a refusal changes nothing. The machine is a scripted stand-in; emptying a
// storage runs on a simulated drive.

#include "test_backup_support.h"

#include <sys/mount.h>

#include <functional>

#include "cli/core/BackendLogger.h"
#include "cli/device/PendingActionFile.h"
#include "cli/device/StorageFormatter.h"
#include "tests/harness/OwnMounts.h"
#include "tests/support/SimulationFile.h"

namespace ZorivanLorix {
namespace {

using namespace backuptest;

// Answers probes and formats from a script and records every format asked for.
class ScriptedFormatter : public StorageFormatter {
public:
    using StorageFormatter::StorageFormatter;

    std::map<std::wstring, std::wstring> fileSystems;       // storage -> probe answer
    std::map<std::wstring, std::vector<int>> formatResults; // storage -> results in order (default 0)
    std::vector<std::wstring> devices = {L"E:", L"F:"};
    int lunType = 0;
    std::vector<std::string> calls;

protected:
    std::wstring probeFileSystem(const std::wstring& path) override { return fileSystems[path]; }
    int formatWith(const std::wstring& path, const char* fileSystem, const std::wstring& label) override {
        calls.push_back(toUtf8(path) + " " + fileSystem + " " + toUtf8(label));
        std::vector<int>& results = formatResults[path];
        if (results.empty()) {
            return 0;
        }
        const int result = results.front();
        results.erase(results.begin());
        return result;
    }
    int lunTypeOf(const std::wstring&) override { return lunType; }
    bool isDeviceStorage(const std::wstring& path) override {
        return std::find(devices.begin(), devices.end(), path) != devices.end();
    }
};

TEST(StorageFormatterTest, FormatsInOrderAndFallsBackFromFat32ToFat) {
    struct Case {
        const char* what;
        std::wstring primaryFs, cardFs;
        std::vector<int> primaryResults, cardResults;
        std::wstring cardPath;
        int lunType;
        int expected;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"both FAT32", L"FAT32", L"FAT32", {}, {}, L"F:", 0, 0, {"E: FAT32 ZORIVAN", "F: FAT32 ROREVAVID"}},
        {"FAT32 fails, FAT works",
         L"FAT32",
         L"FAT32",
         {5},
         {},
         L"F:",
         0,
         0,
         {"E: FAT32 ZORIVAN", "E: FAT ZORIVAN", "F: FAT32 ROREVAVID"}},
        {"primary fails twice, card untouched",
         L"FAT32",
         L"FAT32",
         {5, 5},
         {},
         L"F:",
         0,
         -1,
         {"E: FAT32 ZORIVAN", "E: FAT ZORIVAN"}},
        {"card fails twice",
         L"FAT32",
         L"FAT32",
         {},
         {1, 1},
         L"F:",
         0,
         -2,
         {"E: FAT32 ZORIVAN", "F: FAT32 ROREVAVID", "F: FAT ROREVAVID"}},
        {"not FAT32: FAT only", L"NTFS", L"FAT", {}, {}, L"F:", 0, 0, {"E: FAT ZORIVAN", "F: FAT ROREVAVID"}},
        {"not FAT32, FAT fails", L"exFAT", L"FAT32", {2}, {}, L"F:", 0, -1, {"E: FAT ZORIVAN"}},
        {"no card", L"FAT32", L"", {}, {}, L"", 0, 0, {"E: FAT32 ZORIVAN"}},
        {"primary on the second unit: labels swap",
         L"FAT32",
         L"FAT32",
         {},
         {},
         L"F:",
         1,
         0,
         {"E: FAT32 ROREVAVID", "F: FAT32 ZORIVAN"}},
        {"primary file system unknown", L"", L"FAT32", {}, {}, L"F:", 0, -3, {}},
        {"card file system unknown: the primary stays too", L"FAT32", L"", {}, {}, L"F:", 0, -3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StorageFormatSettings settings;
        settings.primaryPath = L"E:";
        settings.cardPath = c.cardPath;
        ScriptedFormatter formatter(settings);
        formatter.fileSystems = {{L"E:", c.primaryFs}, {L"F:", c.cardFs}};
        formatter.formatResults = {{L"E:", c.primaryResults}, {L"F:", c.cardResults}};
        formatter.lunType = c.lunType;
        EXPECT_EQ(formatter.checkAndFormatDevice(), c.expected);
        EXPECT_EQ(formatter.calls, c.calls);
    }
}

TEST(StorageFormatterTest, StoragesOfNoDeviceAreRefusedBeforeAnythingChanges) {
    StorageFormatSettings settings;
    settings.primaryPath = L"E:";
    settings.cardPath = L"F:";
    for (const auto& [devices, expected] : {std::make_pair(std::vector<std::wstring>{L"F:"}, -1),
                                            std::make_pair(std::vector<std::wstring>{L"E:"}, -2),
                                            std::make_pair(std::vector<std::wstring>{}, -1)}) {
        ScriptedFormatter formatter(settings);
        formatter.fileSystems = {{L"E:", L"FAT32"}, {L"F:", L"FAT32"}};
        formatter.devices = devices;
        EXPECT_EQ(formatter.checkAndFormatDevice(), expected);
        EXPECT_TRUE(formatter.calls.empty());
    }
}

// A storage a format would find busy is refused before anything changes, naming the entry and why, so that
// the user can act on it: a program holds it, the user may not remove it, or whether a program holds it
// cannot be told.
TEST(StorageFormatterTest, ABusyStorageIsRefusedNamingWhatKeepsItBusy) {
    class BusyFormatter : public ScriptedFormatter {
    public:
        using ScriptedFormatter::ScriptedFormatter;
        std::map<std::wstring, platform::BusyEntry> busy;

    protected:
        platform::BusyEntry busyEntryOf(const std::wstring& path) override { return busy[path]; }
    };
    StorageFormatSettings settings;
    settings.primaryPath = L"E:";
    settings.cardPath = L"F:";
    const struct {
        const char* what;
        std::wstring storage;
        platform::Emptied fate;
        int expected;
        const char* cause;
    } rows[] = {
        {"the primary's map held", L"E:", platform::Emptied::Held, -1, "IN_USE"},
        {"the card's song held", L"F:", platform::Emptied::Held, -2, "IN_USE"},
        {"the primary's map not the user's to remove", L"E:", platform::Emptied::Unremovable, -1,
         "UNREMOVABLE"},
        {"another user's map on the primary, its holders unknown", L"E:", platform::Emptied::Unchecked, -1,
         "UNCHECKED"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        BusyFormatter formatter(settings);
        formatter.fileSystems = {{L"E:", L"FAT32"}, {L"F:", L"FAT32"}};
        formatter.busy[row.storage] = {"MAP/a.map", row.fate};
        EXPECT_EQ(formatter.checkAndFormatDevice(), row.expected);
        EXPECT_TRUE(formatter.calls.empty());
        const std::wstring named = row.storage + L"/MAP/a.map";
        EXPECT_EQ(formatter.refusalValues(), (StatusValues{{fileKey, named}, {fromUtf8(row.cause), named}}));
    }
}

TEST(StorageFormatterTest, OnlyADriveRootNamesAStorage) {
    EXPECT_EQ(storageRootLetter(L"E:"), 'E');
    EXPECT_EQ(storageRootLetter(L"e:\\"), 'e');
    EXPECT_EQ(storageRootLetter(L"E:/"), 'E');
    EXPECT_EQ(storageRootLetter(L"E:\\ZORIVAN"), 0);
    EXPECT_EQ(storageRootLetter(L"/tmp/device"), 0);
    EXPECT_EQ(storageRootLetter(L""), 0);
    EXPECT_EQ(storageRootLetter(L"1:"), 0);
}

// Emptying on a simulated device: E: internal memory, F: card, G: a drive of no device.
class StorageEmptyTest : public BackupTest {
protected:
    void SetUp() override {
        BackupTest::SetUp();
        fs::create_directories(tree / "loose");
        writeSimulation(R"(  <drive letter="G" root=")" + (tree / "loose").string() + R"(" filesystem=""/>
)" + harness::nodeXml(harness::deviceTree("SN1", "E", "F")));
        for (const fs::path& root : {internal, card, tree / "loose"}) {
            writeText(root / "ZORIVAN" / "MAP" / "a.map", "map");
            writeText(root / ".hidden", "h");
            fs::permissions(root / ".hidden", fs::perms::owner_read);
            fs::create_directories(root / "emptyFolder");
        }
    }

    int run(const std::wstring& primary, const std::wstring& cardPath) {
        StorageFormatSettings settings;
        settings.primaryPath = primary;
        settings.cardPath = cardPath;
        settings.primaryFolder = std::make_shared<Directory_new>(primary, true);
        settings.cardFolder = std::make_shared<Directory_new>(cardPath, true);
        settings.primaryDisableFormat = true;
        settings.cardDisableFormat = true;
        return StorageFormatter(settings).checkAndFormatDevice();
    }
};

TEST_F(StorageEmptyTest, EmptyingRemovesEverythingInsideAndKeepsTheRoot) {
    ASSERT_EQ(run(L"E:", L"F:"), 0);
    for (const fs::path& root : {internal, card}) {
        EXPECT_TRUE(fs::is_directory(root));
        EXPECT_TRUE(fs::is_empty(root)) << root;
    }
}

TEST_F(StorageEmptyTest, APcFolderOrADriveOfNoDeviceIsNeverEmptied) {
    const std::wstring pcFolder = fromUtf8((tree / "loose").string());
    EXPECT_EQ(run(pcFolder, L""), -1);
    EXPECT_EQ(run(L"G:", L""), -1);
    EXPECT_EQ(run(L"E:\\ZORIVAN", L""), -1);
    EXPECT_EQ(run(L"E:", L"G:"), -2);
    EXPECT_EQ(run(L"E:", fromUtf8(backupRoot.string())), -2);
    EXPECT_TRUE(fs::exists(internal / "ZORIVAN" / "MAP" / "a.map"));
    EXPECT_TRUE(fs::exists(tree / "loose" / "ZORIVAN" / "MAP" / "a.map"));
}

// Emptying a storage file by file never reaches into another mount: a folder or file of elsewhere bound
// into the storage (at its top or deeper) or a tmpfs mounted in it stays with all it holds, its modes too,
// everything else of the storage goes, and the log names the folder the emptying could not take.
TEST_F(StorageEmptyTest, EmptyingLeavesEveryMountInTheStorageWhole) {
    const fs::path outside = tree / "outside";
    const struct {
        const char* what;
        fs::path mountPoint;         // what the emptying leaves, below the storage
        std::function<bool()> plant; // false: the mount could not be made
        const char* logged;          // the entry the log names
    } rows[] = {
        {"an outside folder bound at a folder of the storage", "bound",
         [&] {
             return fs::create_directory(internal / "bound") && harness::bindAt(outside, internal / "bound");
         },
         "E:\\bound"},
        {"an outside folder bound deeper", "ZORIVAN/MAP/bound",
         [&] {
             return fs::create_directory(internal / "ZORIVAN" / "MAP" / "bound") &&
                    harness::bindAt(outside, internal / "ZORIVAN" / "MAP" / "bound");
         },
         "E:\\ZORIVAN"},
        {"an outside file bound at a file of the storage", "top.bin",
         [&] {
             writeText(internal / "top.bin", "");
             return harness::bindAt(outside / "thesis.odt", internal / "top.bin");
         },
         "E:\\top.bin"},
        {"a tmpfs in the storage", "ZORIVAN/tmp",
         [&] {
             if (!harness::mountTmpfsAt(internal / "ZORIVAN" / "tmp"))
                 return false;
             harness::writeUsersFiles(internal / "ZORIVAN" / "tmp");
             return true;
         },
         "E:\\ZORIVAN"},
    };
    const fs::path log = tree / "log.xml";
    std::string expected;
    for (const auto& row : rows)
        expected += std::string(row.what) + ": 0\n  kept, logged 1\n";
    const std::optional<std::string> written = harness::writtenInOwnMounts([&](std::ostream& out) {
        for (const auto& row : rows) {
            fs::remove_all(outside);
            harness::writeUsersFiles(outside);
            writeText(internal / "ZORIVAN" / "MAP" / "a.map", "map");
            writeText(internal / "own.txt", "the device's own");
            writeText(log, "");
            BackendLogger::resetForTests();
            BackendLogger::instance(fromUtf8(log.string()));
            if (!row.plant())
                return false;
            const fs::path mounted = internal / row.mountPoint;
            const std::string inside = harness::treeWithModes(mounted);
            const std::string outsideBefore = harness::treeWithModes(outside);
            out << row.what << ": " << run(L"E:", L"") << "\n";
            // Only the mount and the folders that lead to it stand.
            for (const auto& entry : fs::recursive_directory_iterator(internal)) {
                const std::string relative = fs::relative(entry.path(), internal).string();
                const std::string kept = row.mountPoint.string();
                if (relative != kept && kept.rfind(relative + "/", 0) != 0 &&
                    relative.rfind(kept + "/", 0) != 0)
                    out << "  left " << relative << "\n";
            }
            const bool kept = fs::exists(mounted) && harness::treeWithModes(outside) == outsideBefore &&
                              harness::treeWithModes(mounted) == inside;
            out << "  " << (kept ? "kept" : "changed") << ", logged "
                << (readText(log).find(std::string(row.logged) + "<") != std::string::npos) << "\n";
            BackendLogger::resetForTests();
            ::umount2(mounted.c_str(), MNT_DETACH);
        }
        return true;
    });
    if (!written)
        GTEST_SKIP() << "no mount namespace with mounts of its own here";
    EXPECT_EQ(*written, expected);
}

// A format takes the whole storage, the pending-action file with it. The file is back after every
// attempt on the internal memory, a failed one too, before whatever comes next: the FAT attempt after a
// failed FAT32 one, the card's format, the end of the run.
TEST_F(StorageEmptyTest, ThePendingActionFileIsBackAfterEveryFormatOfTheInternalMemory) {
    class WipingFormatter : public ScriptedFormatter {
    public:
        WipingFormatter(const StorageFormatSettings& settings, std::map<std::wstring, fs::path> roots)
            : ScriptedFormatter(settings), m_roots(std::move(roots)) {}
        std::vector<bool> recordAtCall;
        fs::path record;
        // Something the format leaves in the record's way on the internal memory, so that it cannot be
        // put back.
        bool blockRecord = false;

    protected:
        int formatWith(const std::wstring& path, const char* fileSystem, const std::wstring& label) override {
            recordAtCall.push_back(fs::is_regular_file(record));
            for (const auto& entry : fs::directory_iterator(m_roots.at(path)))
                fs::remove_all(entry.path());
            if (blockRecord && path == L"E:")
                fs::create_directories(record / "in the way");
            return ScriptedFormatter::formatWith(path, fileSystem, label);
        }

    private:
        std::map<std::wstring, fs::path> m_roots;
    };
    struct Case {
        const char* what;
        std::vector<int> primaryResults;
        int expected;
        std::vector<bool> recordAtCall;
        bool blockRecord = false;
    };
    // A record that cannot be put back stops nothing (the storage is formatted either way): the card is
    // formatted all the same, and the run's end is told to write the record again.
    const std::vector<Case> cases = {
        {"FAT32 fails, FAT works", {5, 0}, 0, {true, true, true}},
        {"both fail", {5, 5}, -1, {true, true}},
        {"the record cannot be put back", {0}, 0, {true, false}, true},
    };
    const char* pending = "<?xml version=\"1.0\"?>\n<pendingAction>restore</pendingAction>\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetDeviceChange();
        fs::remove_all(internal / "lorix-action.xml");
        writeText(internal / "lorix-action.xml", pending);
        StorageFormatSettings settings;
        settings.primaryPath = L"E:";
        settings.cardPath = L"F:";
        settings.pendingActionContent = pending;
        WipingFormatter formatter(settings, {{L"E:", internal}, {L"F:", card}});
        formatter.record = internal / "lorix-action.xml";
        formatter.fileSystems = {{L"E:", L"FAT32"}, {L"F:", L"FAT32"}};
        formatter.formatResults = {{L"E:", c.primaryResults}};
        formatter.blockRecord = c.blockRecord;
        EXPECT_EQ(formatter.checkAndFormatDevice(), c.expected);
        EXPECT_EQ(formatter.recordAtCall, c.recordAtCall);
        EXPECT_EQ(pendingActionPutBackFailed(), c.blockRecord);
        if (!c.blockRecord) {
            EXPECT_EQ(readText(internal / "lorix-action.xml"), pending);
        }
    }
    resetDeviceChange();
}

TEST(StorageFormatterTest, WithFormattingDisabledAnUnknownFileSystemDoesNotMatter) {
    StorageFormatSettings settings;
    settings.primaryPath = L"E:";
    settings.cardPath = L"F:";
    settings.primaryDisableFormat = true;
    ScriptedFormatter formatter(settings);
    formatter.fileSystems = {{L"E:", L""}, {L"F:", L"FAT32"}};
    EXPECT_EQ(formatter.checkAndFormatDevice(), 0);
    EXPECT_EQ(formatter.calls, (std::vector<std::string>{"F: FAT32 ROREVAVID"}));
}

} // namespace
} // namespace ZorivanLorix

// RESTORE_DEVICE with local packages on a simulated device: the storages are formatted (or emptied),
// the pending-action file comes back and the packages are installed again; failures before the format
// leave the device as it was.

#include "test_device_restore_support.h"

#include <chrono>
#include <functional>

#include "cli/core/Utf8Text.h"
#include "cli/device/PendingActionFile.h"
#include "platform/Platform.h"
#include "tests/harness/RecordWatch.h"
#include "tests/harness/RewriteInPlace.h"

namespace packagetest {
namespace {

using namespace ZorivanLorix;

std::map<std::string, std::string> contentsOf(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file())
            files[fs::relative(it->path(), folder).string()] = readFile(it->path());
    return files;
}

std::string labelOf(char letter) {
    platform::VolumeInformation info;
    return platform::volumeInformation(letter, info) ? info.label : std::string("?");
}

const char* const kPending = "<?xml version=\"1.0\"?>\n<pendingAction>restore</pendingAction>\n";

class DeviceRestoreTest : public RestoreJobTest {
protected:
    void SetUp() override {
        RestoreJobTest::SetUp();
        deviceSimulation("8000000000", "8000000000");
        writeFile(device / "junk" / "old.map", "old");
        writeFile(device / "lorix-action.xml", kPending);
        writeFile(card / "Music" / "song.mp3", "song");
    }

    // The delivered software: a base on the primary storage, making `baseEdits` to device files, and
    // maps on the card.
    std::vector<InstallPackageEntry> deliveredPackages(const std::vector<XmlChangeSpec>& baseEdits = {}) {
        UpdateSpec base;
        base.name = "Base";
        base.files = {{"ZORIVAN/version.xml", "version.xml", 0, "<config/>", ""},
                      {"ZORIVAN/App/app.bin", "app.bin", 0, "app", ""}};
        base.changes = baseEdits;
        UpdateSpec maps;
        maps.name = "Maps";
        maps.location = std::string("storage_for_content");
        maps.files = {{"ZORIVAN/MAP/europe.map", "europe.map", 0, "europe", ""}};
        return {localPackage("base.zip", {base}), localPackage("maps.zip", {maps})};
    }

    int restore(const CommandRecord& command, const char* pending = kPending) {
        DeviceRestoreJob job;
        int result = job.init(command);
        if (result == 0) {
            job.setPendingActionContent(pending);
            result = job.run();
        }
        return result;
    }

    void requestAbort() {
        writeFile(
            toUtf8(StatusXml::instance().abortFilePath()),
            "<lorixCLIAbortSequence><Command><abortFlag>true</abortFlag></Command></lorixCLIAbortSequence>");
    }
};

TEST_F(DeviceRestoreTest, FormatsBothStoragesAndInstallsTheDeliveredPackages) {
    const std::vector<InstallPackageEntry> packages = deliveredPackages();
    ASSERT_EQ(restore(restoreRecord(packages)), 0);
    ReportedStatus status = lastStatus();
    EXPECT_EQ(status.stat, 9);
    EXPECT_EQ(status.exitCode(), "1010");
    // The serial number travels only in the reports of the installation.
    EXPECT_EQ(status.values.count("serialNumber"), 0u);

    EXPECT_EQ(contentsOf(device), (std::map<std::string, std::string>{{"ZORIVAN/version.xml", "<config/>"},
                                                                      {"ZORIVAN/App/app.bin", "app"},
                                                                      {"lorix-action.xml", kPending}}));
    EXPECT_EQ(contentsOf(card), (std::map<std::string, std::string>{{"ZORIVAN/MAP/europe.map", "europe"}}));
    EXPECT_EQ(labelOf('E'), "ZORIVAN");
    EXPECT_EQ(labelOf('F'), "ROREVAVID");
    // Local packages are the user's: they stay.
    EXPECT_TRUE(fs::exists(root / "packages" / "base.zip"));
}

TEST_F(DeviceRestoreTest, WithFormattingDisabledTheStoragesAreEmptiedAndKeepTheirLabels) {
    CommandRecord command = restoreRecord(deliveredPackages());
    command.disableFormatStorageCard = true;
    command.disableFormatSecond = true;
    ASSERT_EQ(restore(command, nullptr), 0);
    EXPECT_FALSE(fs::exists(device / "junk"));
    EXPECT_FALSE(fs::exists(device / "lorix-action.xml"));
    EXPECT_FALSE(fs::exists(card / "Music"));
    EXPECT_TRUE(fs::exists(card / "ZORIVAN" / "MAP" / "europe.map"));
    EXPECT_EQ(labelOf('E'), "ELABEL");
}

// A device restore cut off at any moment of the emptying leaves the record of the unfinished run on the
// device, whichever way each storage is emptied and whether there is a card: no change is made on either
// storage while the record is missing, and the record itself is never taken away (the simulated format
// leaves it, and it is put back by a rename over it). A file of the record's name on the card is not the
// record.
TEST_F(DeviceRestoreTest, TheRecordOfTheRunIsOnTheDeviceAtEveryStepOfTheEmptying) {
    struct Case {
        const char* what;
        bool primaryDisableFormat, cardDisableFormat, withCard;
    };
    const std::vector<Case> cases = {
        {"both formatted", false, false, true},
        {"both emptied", true, true, true},
        {"primary formatted, card emptied", false, true, true},
        {"primary emptied, card formatted", true, false, true},
        {"no card, formatted", false, false, false},
        {"no card, emptied", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const fs::path& storage : {device, card}) {
            fs::remove_all(storage);
            fs::create_directories(storage);
        }
        deviceSimulation("8000000000", "8000000000");
        for (const char* name : {"a.txt", "m.txt", "z.txt"}) {
            writeFile(device / name, name);
            writeFile(card / name, name);
        }
        writeFile(device / "junk" / "old.map", "old");
        writeFile(card / "Music" / "song.mp3", "song");
        writeFile(card / "lorix-action.xml", "the card's own");
        writeFile(device / "lorix-action.xml", kPending);
        std::vector<InstallPackageEntry> packages = deliveredPackages();
        if (!c.withCard)
            packages.pop_back();
        CommandRecord command = restoreRecord(packages, c.withCard);
        command.disableFormatStorageCard = c.primaryDisableFormat;
        command.disableFormatSecond = c.cardDisableFormat;

        harness::RecordWatch watch(device / "lorix-action.xml", {device, card});
        ASSERT_EQ(restore(command), 0);
        const harness::RecordWatch::Verdict verdict = watch.verdict();
        ASSERT_TRUE(verdict.watched);
        EXPECT_GE(verdict.removals, c.withCard ? 10 : 5);
        EXPECT_EQ(verdict.unguarded, std::vector<std::string>());
        EXPECT_EQ(verdict.recordTakenAway, 0);
        EXPECT_EQ(readFile(device / "lorix-action.xml"), kPending);
        EXPECT_FALSE(fs::exists(device / "z.txt"));
        if (c.withCard) {
            EXPECT_EQ(contentsOf(card),
                      (std::map<std::string, std::string>{{"ZORIVAN/MAP/europe.map", "europe"}}));
        }
    }
}

TEST_F(DeviceRestoreTest, PackagesAreInstalledInIndexOrderKeepingTheCommandOrderOfEqualIndexes) {
    std::vector<InstallPackageEntry> packages;
    for (const auto& [name, index] :
         {std::make_pair("ten", "10"), std::make_pair("twoA", "2"), std::make_pair("twoB", "2")}) {
        UpdateSpec update;
        update.name = name;
        update.files = {{"order.txt", std::string(name) + ".txt", 0, name, ""}};
        InstallPackageEntry package = localPackage(std::string(name) + ".zip", {update});
        package.content.secondText = fromUtf8(index);
        packages.push_back(package);
    }
    DeviceRestoreJob job;
    ASSERT_EQ(job.init(restoreRecord(packages)), 0);
    ASSERT_EQ(job.run(), 0);
    std::vector<std::wstring> order;
    for (const InstallPackageEntry& package : job.packages())
        order.push_back(package.content.id);
    EXPECT_EQ(order, (std::vector<std::wstring>{L"twoA.zip", L"twoB.zip", L"ten.zip"}));
    EXPECT_EQ(readFile(device / "order.txt"), "ten");
}

TEST_F(DeviceRestoreTest, AbortBeforeTheFormatLeavesTheDeviceAsItWas) {
    const auto before = contentsOf(device);
    requestAbort();
    EXPECT_EQ(restore(restoreRecord(deliveredPackages())), 0);
    ReportedStatus status = lastStatus();
    EXPECT_EQ(status.stat, 8);
    EXPECT_EQ(status.exitCode(), "");
    EXPECT_EQ(contentsOf(device), before);
    EXPECT_EQ(readFile(card / "Music" / "song.mp3"), "song");
}

TEST_F(DeviceRestoreTest, CorruptFilesAfterTheInstallationAreNamed) {
    // The second update overwrites what the first one installed: the first one's files no longer match.
    UpdateSpec first, second;
    first.name = "First";
    first.files = {{"x.txt", "x1.txt", 0, "one", ""}, {"y.txt", "y1.txt", 0, "1", ""}};
    second.name = "Second";
    second.files = {{"x.txt", "x2.txt", 0, "two", ""}, {"y.txt", "y2.txt", 0, "2", ""}};
    CommandRecord command = restoreRecord({localPackage("p.zip", {first, second})});
    command.checkHashFile = true;
    EXPECT_EQ(restore(command), -1);
    ReportedStatus status = lastStatus();
    EXPECT_EQ(status.stat, 7);
    EXPECT_EQ(status.exitCode(), "1289");
    EXPECT_EQ(status.values["fileName"], "E:/x.txt; E:/y.txt");

    // Files that match pass.
    CommandRecord clean = restoreRecord(deliveredPackages());
    clean.checkHashFile = true;
    EXPECT_EQ(restore(clean), 0);
    EXPECT_EQ(lastStatus().exitCode(), "1010");
}

// A device file the restore edits is not taken by the device, be it the last one edited (put in place
// once the updates are installed) or one put in place when the next file came: the restore must not
// report success, and ends as for a device that stopped taking writes, naming that file.
TEST_F(DeviceRestoreTest, AnEditedFileTheDeviceDoesNotTakeEndsTheRun) {
    const XmlChangeSpec refused{"Settings\\app.xml", 3, "prefs/item", "name/a", {}};
    const XmlChangeSpec taken{"ZORIVAN\\version.xml", 3, "config/contents/poi", "on", {}};
    const struct {
        const char* what;
        std::vector<XmlChangeSpec> edits;
    } cases[] = {
        {"the last edited file", {taken, refused}},
        {"a file edited before another one", {refused, taken}},
    };
    writeProtectedFolders = {device / "Settings"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        deviceSimulation("8000000000", "8000000000");
        recordedExitCode() = -1;
        clearStatus();
        EXPECT_EQ(restore(restoreRecord(deliveredPackages(c.edits))), -1);
        EXPECT_EQ(recordedExitCode(), 1);
        ReportedStatus status = lastStatus();
        EXPECT_EQ(status.stat, 7);
        EXPECT_EQ(status.exitCode(), "1234");
        EXPECT_NE(status.values["FILE"].find("Settings"), std::string::npos) << status.values["FILE"];
        EXPECT_FALSE(fs::exists(device / "Settings" / "app.xml"));
        EXPECT_NE(readFile(device / "ZORIVAN" / "version.xml").find("poi"), std::string::npos);
    }
}

TEST_F(DeviceRestoreTest, FailuresBeforeTheFormatLeaveTheDeviceUntouched) {
    struct Case {
        const char* what;
        std::string capacityE, capacityF, freeDownloads, extraE, extraF;
        bool withCard;
        int stat;
        std::string exitCode;
        bool deviceChanged;
    };
    const std::vector<Case> cases = {
        {"card package without a card", "8000000000", "8000000000", "", "", "", false, 10, "1276", false},
        {"primary too small", "20000000", "8000000000", "", "", "", true, 10, "1254", false},
        {"downloads do not fit", "8000000000", "8000000000", "10", "", "", true, 7, "1253", false},
        {"primary format fails", "8000000000", "8000000000", "", "format=\"1\"", "", true, 7, "1255", false},
        {"card format fails", "8000000000", "8000000000", "", "", "format=\"2\"", true, 7, "1259", true},
        {"file system unknown", "8000000000", "8000000000", "", "filesystem=\"\"", "", true, 7, "1260",
         false},
        // A package naming the record by a name that reaches it (a folder link to the root here, the
        // record's short name on a FAT volume, which the emptying keeps as it keeps the record).
        {"a name reaching the record", "8000000000", "8000000000", "", "", "", true, 7, "1168", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(device / "junk" / "old.map", "old");
        writeFile(card / "Music" / "song.mp3", "song");
        deviceSimulation(c.capacityE, c.capacityF, c.freeDownloads, c.extraE, c.extraF);
        std::vector<InstallPackageEntry> packages = deliveredPackages();
        if (c.exitCode == "1254") {
            packages[0].installXml->updates()[0].setToSoftwareStorage(true);
            InstallUpdateInfo info = packages[0].installXml->updates()[0].info();
            info.setUpdateSize(20000000);
            packages[0].installXml->updates()[0].setInfo(info);
        }
        fs::remove(device / "up");
        if (c.exitCode == "1168") {
            fs::create_directory_symlink(".", device / "up");
            InstallFile removal;
            removal.setUpdateFlag(4);
            removal.setClient(L"up/lorix-action.xml");
            packages[0].installXml->updates()[0].fileList().push_back(removal);
        }
        clearStatus();
        EXPECT_EQ(restore(restoreRecord(packages, c.withCard)), -1);
        ReportedStatus status = lastStatus();
        EXPECT_EQ(status.stat, c.stat);
        EXPECT_EQ(status.exitCode(), c.exitCode);
        EXPECT_EQ(fs::exists(device / "junk" / "old.map"), !c.deviceChanged);
        EXPECT_TRUE(fs::exists(card / "Music" / "song.mp3"));
        EXPECT_FALSE(fs::exists(device / "ZORIVAN" / "App" / "app.bin"));
        EXPECT_EQ(readFile(device / "lorix-action.xml"), kPending);
        if (c.exitCode == "1276") {
            EXPECT_EQ(status.values["availableSpaceContentStorage"], "0");
            EXPECT_EQ(status.values["neededSpaceContentStorage"],
                      std::to_string(6 + 32768 - 6 + 10485761)); // europe.map and its cluster
            EXPECT_EQ(status.values["DriveNameExternal"], "");
        }
    }
}

// A local package that is not the file the command describes (gone from the PC, a folder in its place,
// another size, another content) refuses the restore before the device is emptied: the device keeps its
// files, nothing of the packages is installed, and no change of the device is under way for the run's
// record to stand for. The failure names the package.
TEST_F(DeviceRestoreTest, ALocalPackageThatIsNotTheDescribedFileRefusesTheRestoreBeforeTheFormat) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& package, InstallPackageEntry& entry)> spoil;
    };
    const Case cases[] = {
        {"gone from the PC", [](const fs::path& package, InstallPackageEntry&) { fs::remove(package); }},
        {"a folder in its place",
         [](const fs::path& package, InstallPackageEntry&) {
             fs::remove(package);
             fs::create_directories(package / "inside");
         }},
        {"another size than listed",
         [](const fs::path&, InstallPackageEntry& entry) { entry.content.fileSize += 1; }},
        {"another MD5 than listed",
         [](const fs::path& package, InstallPackageEntry&) {
             std::string bytes = readFile(package);
             bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
             writeFile(package, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        deviceSimulation("8000000000", "8000000000");
        fs::remove_all(root / "packages");
        std::vector<InstallPackageEntry> packages = deliveredPackages();
        const fs::path second = root / "packages" / "maps.zip";
        c.spoil(second, packages[1]);
        const auto deviceBefore = contentsOf(device);
        const auto cardBefore = contentsOf(card);
        finishDeviceChange();
        clearStatus();
        EXPECT_EQ(restore(restoreRecord(packages)), -1);
        ReportedStatus status = lastStatus();
        EXPECT_EQ(status.stat, 7);
        EXPECT_EQ(status.exitCode(), "1235");
        EXPECT_EQ(status.values["FILE"], second.string());
        EXPECT_EQ(contentsOf(device), deviceBefore);
        EXPECT_EQ(contentsOf(card), cardBefore);
        EXPECT_TRUE(fs::exists(device / "ZORIVAN" / "version.xml"));
        EXPECT_EQ(labelOf('E'), "ELABEL");
        EXPECT_FALSE(fs::exists(root / "sim.xml.format"));
        EXPECT_FALSE(deviceChangeUnfinished());
    }
}

// A local package that another program changes once its check has read it, at the same size (another
// file renamed over its name, or its bytes rewritten in place, its write time put back or not), is never
// reported installed, with or without the check of the installed files; the failure is that of a package
// that fails its check, naming it as the one changed. Changed before the device is emptied, it refuses the
// restore with the device as it was. Changed after, the restore has installed what the check read, and the
// run's record stays on the device for the next start.
TEST_F(DeviceRestoreTest, ALocalPackageChangedAfterItsCheckIsNeverReportedInstalled) {
    enum class How { RenamedOver, RewrittenInPlace, RewrittenWithItsWriteTimePutBack };
    for (const bool beforeTheDeviceChanges : {true, false}) {
        for (const How how :
             {How::RenamedOver, How::RewrittenInPlace, How::RewrittenWithItsWriteTimePutBack}) {
            for (const bool checkHashFile : {false, true}) {
                SCOPED_TRACE(std::string(beforeTheDeviceChanges ? "before the emptying, " : "after it, ") +
                             (how == How::RenamedOver        ? "renamed over"
                              : how == How::RewrittenInPlace ? "rewritten in place"
                                                             : "rewritten, its write time put back") +
                             (checkHashFile ? ", files checked" : ", no check"));
                for (const fs::path& storage : {device, card}) {
                    fs::remove_all(storage);
                    fs::create_directories(storage);
                }
                fs::remove_all(root / "packages");
                deviceSimulation("8000000000", "8000000000");
                writeFile(device / "junk" / "old.map", "old");
                writeFile(device / "lorix-action.xml", kPending);
                const std::vector<InstallPackageEntry> packages = deliveredPackages();
                const fs::path maps = root / "packages" / "maps.zip";
                // The other program's package: the same entry, other bytes, the same size.
                const fs::path other = root / "other.zip";
                ASSERT_TRUE(writeZip(other, {{"europe.map", "EUROPE"}}));
                ASSERT_EQ(fs::file_size(other), fs::file_size(maps));
                // An older package than anything written now, so that a rewrite shows in its times.
                fs::last_write_time(maps, fs::last_write_time(maps) - std::chrono::hours(24));
                bool changed = false;
                const auto change = [&] {
                    changed = true;
                    if (how == How::RenamedOver) {
                        fs::rename(other, maps);
                        return;
                    }
                    harness::rewriteInPlace(maps.string(), readFile(other),
                                            how == How::RewrittenWithItsWriteTimePutBack);
                };
                // After the emptying: at the first change on the device once the packages are checked.
                bool checked = false;
                setLocalPackagesCheckedHook([&] {
                    checked = true;
                    if (beforeTheDeviceChanges)
                        change();
                });
                platform::setEntryCheckedHook([&](platform::EntryChange, const std::string& native) {
                    const bool onDevice = native.rfind(device.string() + "/", 0) == 0 ||
                                          native.rfind(card.string() + "/", 0) == 0;
                    if (checked && onDevice && !changed)
                        change();
                });
                const auto deviceBefore = contentsOf(device);
                const auto cardBefore = contentsOf(card);
                resetDeviceChange();
                clearStatus();
                CommandRecord command = restoreRecord(packages);
                command.checkHashFile = checkHashFile;
                const int result = restore(command);
                setLocalPackagesCheckedHook(nullptr);
                platform::setEntryCheckedHook(nullptr);
                ASSERT_TRUE(changed);
                EXPECT_EQ(result, -1);
                ReportedStatus status = lastStatus();
                EXPECT_EQ(status.stat, 7);
                EXPECT_EQ(status.exitCode(), "1235");
                EXPECT_EQ(status.values["FILE"], maps.string());
                EXPECT_EQ(status.values["CHANGED"], maps.string());
                EXPECT_EQ(readFile(device / "lorix-action.xml"), kPending);
                if (beforeTheDeviceChanges) {
                    EXPECT_EQ(contentsOf(device), deviceBefore);
                    EXPECT_EQ(contentsOf(card), cardBefore);
                    EXPECT_FALSE(deviceChangeUnfinished());
                    continue;
                }
                EXPECT_FALSE(fs::exists(device / "junk"));
                EXPECT_EQ(readFile(device / "ZORIVAN" / "App" / "app.bin"), "app");
                // Read through the opening its check read: the bytes checked, whatever the name holds now.
                if (how == How::RenamedOver) {
                    EXPECT_EQ(readFile(card / "ZORIVAN" / "MAP" / "europe.map"), "europe");
                }
                EXPECT_TRUE(deviceChangeUnfinished());
            }
        }
    }
}

TEST_F(DeviceRestoreTest, InitRefusesMissingOrProtectedStoragesAndInvalidDescriptions) {
    struct Case {
        const char* what;
        std::wstring primary, cardPath;
        std::string extraE, extraF;
        bool invalidDescription;
        std::string exitCode;
    };
    const std::vector<Case> cases = {
        {"primary missing", L"Q:", L"F:", "", "", false, "1250"},
        {"primary write-protected", L"E:", L"F:", "readonly=\"true\"", "", false, "1256"},
        {"card write-protected", L"E:", L"F:", "", "readonly=\"true\"", false, "1257"},
        {"card missing", L"E:", L"Q:", "", "", false, "1258"},
        {"invalid install description", L"E:", L"F:", "", "", true, "1251"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        deviceSimulation("8000000000", "8000000000", "", c.extraE, c.extraF);
        CommandRecord command = restoreRecord(deliveredPackages());
        command.storageCardDrive = c.primary;
        command.secondDrive = c.cardPath;
        if (c.invalidDescription)
            command.packages[1].installXml = std::make_shared<InstallXml>();
        DeviceRestoreJob job;
        clearStatus();
        EXPECT_EQ(job.init(command), -1);
        EXPECT_EQ(lastStatus().exitCode(), c.exitCode);
        EXPECT_EQ(lastStatus().descriptions.size(), 2u);
        clearStatus();
        EXPECT_EQ(job.run(), -1);
        EXPECT_EQ(job.checkSize(), -1);
        EXPECT_FALSE(lastStatus().present);
    }
}

} // namespace
} // namespace packagetest

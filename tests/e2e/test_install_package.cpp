// The real LorixCLI installing and uninstalling packages on a simulated device: local packages with
// validation, a package from the stand-in download server, the lack of space, invalid descriptions, an
// abort before the installation and a command that mixes a package of the older kind with others.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "cli/core/MD5.h"
#include "tests/e2e/InstallRunSupport.h"
#include "tests/harness/OwnMounts.h"

namespace ZorivanLorix {
namespace {

using namespace harness;
using packagetest::md5Of;
namespace fs = std::filesystem;

using PackageServer = installrun::PackageServer;
using installrun::Package;

class InstallPackageRunTest : public installrun::InstallRunFixture {
protected:
    // A package's description zipped as the command carries it.
    std::string zippedDescription(const std::string& text) {
        return base64(packagetest::zipBytes(tree.path("d.zip"), {{"install.xml", text}}));
    }
    // The content item of the sound POI package, with `installXml` for its description.
    std::string poiDescribedAs(const std::string& installXml) {
        const std::string zip = tree.path("packages/Poi.zip");
        if (!fileExists(zip))
            packagetest::writeZip(zip, poi.entries());
        const std::string bytes = readFile(zip);
        return "<content><fileSize>" + std::to_string(bytes.size()) +
               "</fileSize><fileSizeUncompressed>22</fileSizeUncompressed><md5>" + md5Of(bytes) +
               "</md5><url>" + zip + "</url><name>Poi</name><installXML>" + installXml +
               "</installXML><id>1</id></content>";
    }
    // A description installing the POI package's a.poi, and `item` besides.
    std::string poiDescriptionWith(const std::string& item) {
        return zippedDescription(
            "<install><update install_location=\"storage_for_software\"><company>Z</company><name>P</name>"
            "<version>1</version><file><client>ZORIVAN/POI/a.poi</client><local>ZORIVAN/POI/a.poi</local>"
            "</file>" +
            item + "</update></install>");
    }
};

TEST_F(InstallPackageRunTest, LocalPackageIsInstalledValidatedAndRegistered) {
    const ProcessResult result = run.runFileMode(installCommand({localContent(poi)}, true, true));
    EXPECT_EQ(result.exitCode, 0);
    XmlSummary status = run.status();
    ASSERT_TRUE(status.valid());
    EXPECT_EQ(status.stat(), 9);
    EXPECT_EQ(status.exitCode(), "1010");
    EXPECT_EQ(readFile(device + "/ZORIVAN/POI/a.poi"), "points of interest");
    EXPECT_EQ(readFile(device + "/ZORIVAN/POI/b.poi"), "more");
    EXPECT_NE(registryText().find("<name>Poi</name>"), std::string::npos);
    EXPECT_NE(registryText().find("storage_for_software"), std::string::npos);
    EXPECT_NE(readFile(device + "/ZORIVAN/version.xml").find("<name>Poi</name>"), std::string::npos);
    EXPECT_FALSE(pendingActionFile());
    EXPECT_TRUE(fileExists(tree.path("packages/Poi.zip")));
    const std::vector<std::string> log = run.logEntries();
    EXPECT_NE(std::find(log.begin(), log.end(), "START validation!"), log.end());
}

TEST_F(InstallPackageRunTest, DownloadedPackageIsInstalledAndItsDownloadDeleted) {
    PackageServer server;
    const std::string served = tree.makeFolder("served/files");
    ASSERT_TRUE(server.start(tree.path("served")));
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/files/Poi.zip?token=1";
    const ProcessResult result =
        run.runFileMode(installCommand({content(poi, url, served + "/Poi.zip")}, false, false));
    EXPECT_EQ(result.exitCode, 0);
    XmlSummary status = run.status();
    EXPECT_EQ(status.stat(), 9);
    EXPECT_EQ(status.exitCode(), "1010");
    EXPECT_EQ(readFile(device + "/ZORIVAN/POI/a.poi"), "points of interest");
    const std::string downloads = run.userTempRoot() + "/ZORIVANLorix_tmp";
    EXPECT_FALSE(fileExists(downloads + "/Poi.zip"));
    EXPECT_FALSE(fileExists(downloads + "/Poi.zip_INCOMPLETE.xml"));
    EXPECT_FALSE(pendingActionFile());
}

TEST_F(InstallPackageRunTest, LackOfSpaceIsReportedAndTheDeviceStaysAsItWas) {
    const Package big{"Big", {{"ZORIVAN/POI/big.poi", std::string(1000, 'b')}}};
    simulate("10000000", "");
    const std::map<std::string, std::string> before = deviceFiles();
    const ProcessResult result = run.runFileMode(installCommand({localContent(big)}, true, false, false));
    EXPECT_EQ(result.exitCode, 255);
    XmlSummary status = run.status();
    EXPECT_EQ(status.stat(), 10);
    EXPECT_EQ(status.description(0), "110");
    EXPECT_EQ(status.exitCode(), "1100");
    EXPECT_EQ(status.text("availableSpaceSoftwareStorage"), "10000000");
    EXPECT_EQ(status.text("neededSpaceSoftwareStorage"), "518528");
    EXPECT_EQ(status.text("availableSpacePostInstSoftwareStorage"), "9967232");
    EXPECT_EQ(status.text("DriveName"), "E:");
    EXPECT_EQ(deviceFiles(), before);
}

// A write-protected device can take no record of the run either: the installation goes on to its own
// report of the write protection, and the device stays as it was.
TEST_F(InstallPackageRunTest, AWriteProtectedDeviceIsReportedAsSuch) {
    Simulation simulation;
    simulation.drives = {{"E", device, {{"readonly", "true"}}}, {"F", card, {}}};
    simulation.nodes.push_back(deviceTree("SN0001", "E", "F"));
    simulation.processes.push_back("Lorix");
    run.setSimulation(simulation);
    const std::map<std::string, std::string> before = deviceFiles();
    const ProcessResult result = run.runFileMode(installCommand({localContent(poi)}, true, false));
    EXPECT_EQ(result.exitCode, 255);
    XmlSummary status = run.status();
    EXPECT_EQ(status.stat(), 7);
    EXPECT_EQ(status.exitCode(), "1095");
    EXPECT_EQ(deviceFiles(), before);
    EXPECT_FALSE(pendingActionFile());
}

TEST_F(InstallPackageRunTest, InvalidDescriptionsLeaveNothingOnTheDevice) {
    struct Case {
        std::string name;
        std::string installXml;
        std::string description0;
        std::string exitCode;
    };
    const auto zipped = [this](const std::string& text) { return zippedDescription(text); };
    std::vector<Case> cases = {
        {"not an archive", base64("plain text"), "106", "1030"},
        {"not XML", zipped("no xml at all"), "100", "1167"},
        {"another root", zipped("<uninstall/>"), "100", "1168"},
        {"no usable update", zipped("<install><update><name>x</name></update></install>"), "100", "1168"},
        {"path leaving the storage",
         zipped(
             "<install><update install_location=\"storage_for_software\"><company>Z</company><name>P</name>"
             "<version>1</version><file><client>../escape.poi</client><local>ZORIVAN/POI/a.poi</local>"
             "</file></update></install>"),
         "100", "1168"},
    };
    // The run's own pending-action file, however the package spells it, in whatever code: neither
    // removed, nor written, nor edited, and the package not installed either.
    for (const auto& [what, item] : std::vector<std::pair<std::string, std::string>>{
             {"removed", "<file><client updateflag=\"4\">\\LORIX-ACTION.XML</client></file>"},
             {"written", "<file><client>./Lorix-Action.xml.</client><local>ZORIVAN/POI/b.poi</local></file>"},
             {"edited", "<xmlentry><file>lorix-action.xml</file><key creationflag=\"3\"><base>lorixAction"
                        "</base><condition>actionType/x</condition><alter>packageName/forged</alter></key>"
                        "</xmlentry>"}})
        cases.push_back({"the pending-action file " + what, poiDescriptionWith(item), "100", "1168"});
    tree.writeFile("device/lorix-action.xml", "an unfinished run's record");
    const std::map<std::string, std::string> before = deviceFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A sound package in every other way: only its description is refused.
        const ProcessResult result =
            run.runFileMode(installCommand({poiDescribedAs(c.installXml)}, true, false));
        EXPECT_EQ(result.exitCode, 255);
        XmlSummary status = run.status();
        EXPECT_EQ(status.stat(), 7);
        EXPECT_EQ(status.description(0), c.description0);
        EXPECT_EQ(status.exitCode(), c.exitCode);
        EXPECT_EQ(deviceFiles(), before);
        EXPECT_FALSE(fileExists(tree.path("escape.poi")));
    }
}

// The record reached under a name other than its own (here through a folder link to the storage's root,
// on a FAT volume by the record's short name) is the record all the same: the package is refused before
// anything on the device changes, and the record stands until the run's orderly end.
TEST_F(InstallPackageRunTest, ANameReachingThePendingActionFileIsRefused) {
    ASSERT_TRUE(fs::create_directories(device + "/ZORIVAN/POI"));
    tree.writeFile("device/ZORIVAN/POI/a.poi", "the device's own");
    fs::create_directory_symlink(".", device + "/up");
    for (const auto& [what, item] : std::vector<std::pair<std::string, std::string>>{
             {"removed", "<file><client updateflag=\"4\">up/lorix-action.xml</client></file>"},
             {"written",
              "<file><client>up\\lorix-action.xml</client><local>ZORIVAN/POI/b.poi</local></file>"},
             {"edited",
              "<xmlentry><file>up/lorix-action.xml</file><key creationflag=\"3\"><base>pendingAction"
              "</base><condition>actionType/x</condition><alter>packageName/forged</alter></key>"
              "</xmlentry>"}}) {
        SCOPED_TRACE(what);
        run.enableLog();
        const ProcessResult result =
            run.runFileMode(installCommand({poiDescribedAs(poiDescriptionWith(item))}, true, false));
        EXPECT_EQ(result.exitCode, 255);
        XmlSummary status = run.status();
        EXPECT_EQ(status.stat(), 7);
        EXPECT_EQ(status.exitCode(), "1168");
        EXPECT_EQ(readFile(device + "/ZORIVAN/POI/a.poi"), "the device's own");
        const std::vector<std::string> log = run.logEntries();
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [](const std::string& line) {
                                    return line.rfind("Refused device path in install description: up", 0) ==
                                           0;
                                }),
                  1);
        EXPECT_NE(std::find(log.begin(), log.end(), "Deleted indicator file!"), log.end());
        EXPECT_FALSE(pendingActionFile());
    }
}

// A device path whose last step is empty or "." names a folder however it is spelt (either separator, a
// step of a dot and a blank, which the device's file system drops): the folder is made and the
// installation ends as the device not taking a file there, never with a file in the folder's place, and
// the next installation into the folder succeeds.
TEST_F(InstallPackageRunTest, AClientPathNamingAFolderMakesTheFolderHoweverItIsSpelt) {
    for (const char* spelling :
         {"ZORIVAN/POI/", "ZORIVAN/POI/.", "ZORIVAN\\POI\\.", "ZORIVAN/POI/./.", "ZORIVAN/POI/. "}) {
        SCOPED_TRACE(spelling);
        fs::remove_all(device + "/ZORIVAN/POI");
        const Package folder{"Folder", {{spelling, "read me", "readme.txt"}}};
        const ProcessResult first = run.runFileMode(installCommand({localContent(folder)}, true, false));
        EXPECT_EQ(first.exitCode, 1);
        EXPECT_EQ(run.status().exitCode(), "1234");
        EXPECT_TRUE(fs::is_directory(device + "/ZORIVAN/POI"));

        const ProcessResult next = run.runFileMode(installCommand({localContent(poi)}, true, false));
        EXPECT_EQ(next.exitCode, 0);
        EXPECT_EQ(run.status().exitCode(), "1010");
        EXPECT_EQ(readFile(device + "/ZORIVAN/POI/a.poi"), "points of interest");
    }
}

// An abort asked for before the installation, by the GUI's abort file or by the system's request to end
// the process (a desktop session's end, a hang-up, Ctrl+C, here sent as the command document is read):
// the run ends in order as an abort, with the log's end written, and changes nothing.
TEST_F(InstallPackageRunTest, AbortBeforeTheInstallationChangesNothing) {
    const struct {
        const char* name;
        const char* signal; // nullptr: the abort file
        int number;
    } cases[] = {{"abort file", nullptr, 0},
                 {"SIGTERM", "SIGTERM", SIGTERM},
                 {"SIGHUP", "SIGHUP", SIGHUP},
                 {"SIGINT", "SIGINT", SIGINT}};
    const std::string abortFile = "tmp/ZORIVANLorix_tmp/ud_LorixCLI_abort.xml";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChildFaults faults;
        if (c.signal) {
            fs::remove(tree.path(abortFile));
            faults.launcher = straceLauncher({"-P", tree.path("commands.xml"), "-e", "trace=openat", "-e",
                                              std::string("inject=openat:signal=") + c.signal + ":when=1"},
                                             tree.path("strace.log"));
            if (faults.launcher.empty())
                GTEST_SKIP() << "strace is missing or cannot trace here";
        } else {
            tree.writeFile(abortFile, "<lorixCLIAbortSequence><Command><abortFlag>true</abortFlag></Command>"
                                      "</lorixCLIAbortSequence>");
        }
        const ProcessResult result =
            run.runFileMode(installCommand({localContent(poi)}, true, false), faults);
        EXPECT_FALSE(result.signaled);
        EXPECT_EQ(result.exitCode, 0);
        XmlSummary status = run.status();
        EXPECT_EQ(status.stat(), 8);
        EXPECT_FALSE(status.has("exitCode"));
        EXPECT_FALSE(fileExists(device + "/ZORIVAN/POI/a.poi"));
        EXPECT_FALSE(fileExists(device + "/ZORIVAN/updates.xml"));
        EXPECT_FALSE(pendingActionFile());
        const std::vector<std::string> log = run.logEntries();
        EXPECT_NE(std::find(log.begin(), log.end(), "Backend finish!"), log.end());
        if (c.signal) {
            EXPECT_NE(readFile(tree.path("strace.log")).find(std::string("--- ") + c.signal),
                      std::string::npos);
            EXPECT_NE(
                std::find(log.begin(), log.end(), "Abort asked for by signal " + std::to_string(c.number)),
                log.end());
        }
    }
}

TEST_F(InstallPackageRunTest, UninstallRemovesFilesXmlChangesAndTheRegistration) {
    const Package other{"Other", {{"ZORIVAN/POI/other.poi", "kept"}}};
    ASSERT_EQ(run.runFileMode(installCommand({localContent(poi), localContent(other)}, true, false)).exitCode,
              0);
    ASSERT_NE(readFile(device + "/ZORIVAN/version.xml").find("<name>Poi</name>"), std::string::npos);

    const ProcessResult result = run.runFileMode(uninstallCommand("Poi"));
    EXPECT_EQ(result.exitCode, 0);
    XmlSummary status = run.status();
    EXPECT_EQ(status.stat(), 9);
    EXPECT_EQ(status.exitCode(), "1010");
    EXPECT_FALSE(fileExists(device + "/ZORIVAN/POI/a.poi"));
    EXPECT_FALSE(fileExists(device + "/ZORIVAN/POI/b.poi"));
    EXPECT_EQ(readFile(device + "/ZORIVAN/POI/other.poi"), "kept");
    const std::string version = readFile(device + "/ZORIVAN/version.xml");
    EXPECT_EQ(version.find("<name>Poi</name>"), std::string::npos);
    EXPECT_NE(version.find("<name>Other</name>"), std::string::npos);
    EXPECT_EQ(registryText().find("<name>Poi</name>"), std::string::npos);
    EXPECT_NE(registryText().find("<name>Other</name>"), std::string::npos);
    EXPECT_FALSE(pendingActionFile());

    // Once more: the package is no longer registered.
    EXPECT_EQ(run.runFileMode(uninstallCommand("Poi")).exitCode, 255);
    EXPECT_EQ(run.status().exitCode(), "1137");
}

// Links on the device: one that stays inside is used as any folder; one that leads out is never
// followed, so that nothing outside the device is written or removed.
TEST_F(InstallPackageRunTest, LinksOnTheDeviceNeverLeadAnInstallOrUninstallOutOfIt) {
    const std::string outside = tree.makeFolder("outside");
    struct Case {
        const char* name;
        std::string linkAt;     // below the device
        std::string linkTarget; // absolute
        bool installs;
        std::string installedAt; // below the device, when it installs
    };
    const std::vector<Case> cases = {
        {"folder link out", "ZORIVAN/POI", outside, false, ""},
        // An install replaces whatever stands at a file's name: the link goes, never its target.
        {"file link out", "ZORIVAN/POI/a.poi", outside + "/victim.txt", true, "ZORIVAN/POI/a.poi"},
        {"link that stays inside", "ZORIVAN/POI", device + "/ZORIVAN/Real", true, "ZORIVAN/Real/a.poi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(device + "/ZORIVAN/POI");
        fs::remove_all(device + "/ZORIVAN/Real");
        fs::remove(device + "/ZORIVAN/updates.xml");
        fs::remove_all(outside);
        tree.writeFile("outside/victim.txt", "victim");
        fs::create_directories(device + "/ZORIVAN/Real");
        fs::create_directories(fs::path(device + "/" + c.linkAt).parent_path());
        fs::create_symlink(c.linkTarget, device + "/" + c.linkAt);

        const ProcessResult result = run.runFileMode(installCommand({localContent(poi)}, true, false));
        if (c.installs) {
            EXPECT_EQ(result.exitCode, 0);
            EXPECT_EQ(readFile(device + "/" + c.installedAt), "points of interest");
            EXPECT_FALSE(fs::is_symlink(fs::symlink_status(device + "/" + c.installedAt)));
        } else {
            EXPECT_EQ(result.exitCode, 255);
            XmlSummary status = run.status();
            EXPECT_EQ(status.stat(), 7);
            EXPECT_EQ(status.exitCode(), "1113");
        }
        EXPECT_EQ(readFile(outside + "/victim.txt"), "victim");
        EXPECT_FALSE(fileExists(outside + "/a.poi"));
    }

    // Installed through real folders, then the device's folder turned into a link to the PC's files of
    // the same names: the uninstall driven by the device's registry removes nothing there.
    fs::remove_all(device + "/ZORIVAN/POI");
    fs::remove(device + "/ZORIVAN/updates.xml");
    ASSERT_EQ(run.runFileMode(installCommand({localContent(poi)}, true, false)).exitCode, 0);
    fs::remove_all(device + "/ZORIVAN/POI");
    tree.writeFile("outside/a.poi", "a");
    tree.writeFile("outside/b.poi", "b");
    fs::create_symlink(outside, device + "/ZORIVAN/POI");
    run.runFileMode(uninstallCommand("Poi"));
    EXPECT_EQ(readFile(outside + "/a.poi"), "a");
    EXPECT_EQ(readFile(outside + "/b.poi"), "b");

    // A file link out is removed as a link; its target stays.
    fs::remove(device + "/ZORIVAN/POI");
    fs::remove(device + "/ZORIVAN/updates.xml");
    ASSERT_EQ(run.runFileMode(installCommand({localContent(poi)}, true, false)).exitCode, 0);
    fs::remove(device + "/ZORIVAN/POI/a.poi");
    fs::create_symlink(outside + "/a.poi", device + "/ZORIVAN/POI/a.poi");
    run.runFileMode(uninstallCommand("Poi"));
    EXPECT_EQ(readFile(outside + "/a.poi"), "a");
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(device + "/ZORIVAN/POI/a.poi")));
}

// A mount at or below the beside name of a file the package puts in place (a folder or a file of
// elsewhere bound there, of the same file system, or a tmpfs in a folder there) cannot be cleared: the
// installation is refused before anything on the device changes, naming the beside name, and nothing in
// the mount is touched, its modes neither.
TEST_F(InstallPackageRunTest, AMountAtTheBesideNameRefusesTheInstallationAndStaysWhole) {
    const std::string outside = tree.makeFolder("outside");
    const std::string beside = device + "/ZORIVAN/POI/a.poi.lorix-new";
    const struct {
        const char* what;
        std::string mountPoint;
        std::function<bool()> plant; // false: the mount could not be made
    } rows[] = {
        {"an outside folder bound at the beside name", beside,
         [&] { return fs::create_directory(beside) && harness::bindAt(outside, beside); }},
        {"an outside folder bound below a folder at the beside name", beside + "/sub",
         [&] {
             tree.writeFile("device/ZORIVAN/POI/a.poi.lorix-new/own.bin", "a run's leftover");
             return fs::create_directory(beside + "/sub") && harness::bindAt(outside, beside + "/sub");
         }},
        {"an outside file bound at the beside name", beside,
         [&] {
             tree.writeFile("device/ZORIVAN/POI/a.poi.lorix-new", "");
             return harness::bindAt(outside + "/thesis.odt", beside);
         }},
        {"a tmpfs in a folder at the beside name", beside + "/sub",
         [&] {
             if (!harness::mountTmpfsAt(beside + "/sub"))
                 return false;
             harness::writeUsersFiles(beside + "/sub");
             return true;
         }},
    };
    std::string expected;
    for (const auto& row : rows)
        expected += std::string(row.what) +
                    ": 255 7/1234 at E:/ZORIVAN/POI/a.poi.lorix-new, device as it was, outside as it was\n";
    const std::optional<std::string> written = harness::writtenInOwnMounts([&](std::ostream& out) {
        for (const auto& row : rows) {
            fs::remove_all(device + "/ZORIVAN/POI");
            tree.writeFile("device/ZORIVAN/POI/a.poi", "the old points");
            fs::remove_all(outside);
            harness::writeUsersFiles(outside);
            if (!row.plant())
                return false;
            const std::string deviceBefore = harness::treeWithModes(device);
            const std::string outsideBefore = harness::treeWithModes(outside);
            const ProcessResult result = run.runFileMode(installCommand({localContent(poi)}, true, false));
            const XmlSummary status = run.status();
            std::string named = status.text("FILE");
            std::replace(named.begin(), named.end(), '\\', '/');
            out << row.what << ": " << result.exitCode << " " << status.stat() << "/" << status.exitCode()
                << " at " << named << ", device "
                << (harness::treeWithModes(device) == deviceBefore ? "as it was" : "changed") << ", outside "
                << (harness::treeWithModes(outside) == outsideBefore ? "as it was" : "changed") << "\n";
            ::umount2(row.mountPoint.c_str(), MNT_DETACH);
        }
        return true;
    });
    if (!written)
        GTEST_SKIP() << "no mount namespace with mounts of its own here";
    EXPECT_EQ(*written, expected);
}

// Two back ends on one device: the second waits for the first and then installs, or gives up with the
// busy error and changes nothing; never does one lose the other's registry entry.
TEST_F(InstallPackageRunTest, TwoInstallsAtOnceOnOneDeviceKeepBothOrTheSecondIsToldTheDeviceIsBusy) {
    const Package other{"Other", {{"ZORIVAN/POI/other.poi", "other points"}}};
    const std::string first = installCommand({localContent(poi)}, true, false);
    const std::string second = installCommand({localContent(other)}, true, false);
    TempTree otherTree{"lorix-install-second"};
    BackendRun otherRun{otherTree};
    Simulation simulation;
    simulation.drives = {SimDrive{"E", device, {}}, SimDrive{"F", card, {}}};
    simulation.nodes.push_back(deviceTree("SN0001", "E", "F"));
    simulation.processes.push_back("Lorix");
    otherRun.setSimulation(simulation);

    ProcessResult firstResult, secondResult;
    std::thread firstRun([&] { firstResult = run.runFileMode(first); });
    std::thread secondRun([&] { secondResult = otherRun.runFileMode(second); });
    firstRun.join();
    secondRun.join();

    const std::string registry = registryText();
    for (auto [result, status, package] : {std::tuple{&firstResult, run.status(), &poi},
                                           std::tuple{&secondResult, otherRun.status(), &other}}) {
        SCOPED_TRACE(package->name);
        if (result->exitCode == 0) {
            EXPECT_NE(registry.find("<name>" + package->name + "</name>"), std::string::npos) << registry;
        } else {
            EXPECT_EQ(status.exitCode(), "1299");
            EXPECT_EQ(registry.find("<name>" + package->name + "</name>"), std::string::npos) << registry;
            EXPECT_FALSE(fileExists(device + "/" + package->files[0].client));
        }
    }
    EXPECT_TRUE(firstResult.exitCode == 0 || secondResult.exitCode == 0);
}

// A device held by another back end the whole time: the install gives up after a short wait with the
// busy error, before it writes even its pending-action file.
TEST_F(InstallPackageRunTest, DeviceHeldByAnotherBackEndIsReportedBusyAndLeftAlone) {
    const int held = ::open(device.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const std::map<std::string, std::string> before = deviceFiles();
    const ProcessResult result = run.runFileMode(installCommand({localContent(poi)}, true, false));
    ::close(held);
    EXPECT_EQ(result.exitCode, 255);
    XmlSummary status = run.status();
    EXPECT_EQ(status.stat(), 7);
    EXPECT_EQ(status.description(1), "The device is busy: another program is changing it!");
    EXPECT_EQ(status.exitCode(), "1299");
    EXPECT_EQ(deviceFiles(), before);
    EXPECT_FALSE(pendingActionFile());
}

TEST_F(InstallPackageRunTest, OlderPackageMixedWithOthersIsRefused) {
    Package older = poi;
    older.olderKind = true;
    const Package other{"Other", {{"ZORIVAN/POI/other.poi", "x"}}};
    const ProcessResult result =
        run.runFileMode(installCommand({localContent(older), localContent(other)}, true, false));
    EXPECT_EQ(result.exitCode, 255);
    XmlSummary status = run.status();
    EXPECT_EQ(status.stat(), 7);
    EXPECT_EQ(status.description(1), "This older package is not first and is not the only one!");
    EXPECT_EQ(status.exitCode(), "1098");
    EXPECT_FALSE(fileExists(device + "/ZORIVAN/POI/a.poi"));
    EXPECT_FALSE(fileExists(device + "/ZORIVAN/POI/other.poi"));
}

TEST_F(InstallPackageRunTest, OlderPackageOnTheCardIsRegisteredThereAndUninstallsFromIt) {
    Package older = poi;
    older.olderKind = true;
    simulate("5000000", "50000000");
    ASSERT_EQ(run.runFileMode(installCommand({localContent(older)}, true, true)).exitCode, 0);
    EXPECT_EQ(run.status().exitCode(), "1010");
    EXPECT_EQ(readFile(card + "/ZORIVAN/POI/a.poi"), "points of interest");
    EXPECT_NE(registryText().find("storage_for_content"), std::string::npos);

    EXPECT_EQ(run.runFileMode(uninstallCommand("Poi")).exitCode, 0);
    EXPECT_FALSE(fileExists(card + "/ZORIVAN/POI/a.poi"));
}

} // namespace
} // namespace ZorivanLorix

// The program's own update: downloaded from the local package server or taken from the user's file,
// the room check of the download folder, the installer extracted and reported, and what is deleted.

#include "PackageTestSupport.h"
#include "test_upload_support.h"

#include "cli/core/CommandRecord.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/MD5.h"
#include "cli/core/Numbers.h"
#include "cli/core/ProcessEnd.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/install/HttpUpdateZipDownloader.h"
#include "cli/install/ProgramUpdateJob.h"
#include "cli/install/ZipExtraction.h"

using namespace ZorivanLorix;
using namespace packagetest;
using namespace uploadtest;

namespace {

// The entry name inside the package, and also the file name the tests look for in the folder of
// the package after a run.
const std::string kInstaller = "LorixSetup.bin";

// Fixture for runs of the update job against real archives. SetUp lays out a download folder and a
// served folder, package() and command() describe what the job gets, and run() executes it. The
// tests then read the outcome from the last status, the files left on disk and the recorded exit
// code.
class ProgramUpdateTest : public PackageTestBase {
protected:
    void SetUp() override {
        PackageTestBase::SetUp();
        // -1 stands for "no process exit was asked for"; tests of runs that must return normally
        // compare against it at the end.
        recordedExitCode() = -1;
        // A short pause between attempts keeps a failing download from holding up the tests.
        HttpUpdateZipDownloader::setRetryPauseMilliseconds(10);
        // A real process exit would end the whole test program, so the exit code is recorded
        // instead.
        setProcessExitStandIn(recordExit);
        userTemp = root / "ut";
        downloads = userTemp / "ZORIVANLorix_tmp";
        fs::create_directories(downloads);
        setUserTempRoot(fromUtf8(userTemp.string()));
        setTempFolder(fromUtf8(downloads.string()));

        // 300016 bytes with a distinct tail, so an extraction that stops early cannot compare
        // equal.
        installerBytes = std::string(300000, 'i') + "end of installer";
        served = root / "served";
        ASSERT_TRUE(writeZip(served / "files" / "LorixUpdate.zip", {{kInstaller, installerBytes}}));
        // Read back from disk, because the declared size and the byte comparisons need the archive
        // as it was really written.
        packageBytes = readFile(served / "files" / "LorixUpdate.zip");
    }
    void TearDown() override {
        setProcessExitStandIn(nullptr);
        PackageTestBase::TearDown();
    }

    // The simulated machine with the download folder's free bytes.
    void setDownloadFolderFree(std::int64_t freeBytes) {
        // The free bytes are given for userTemp, the parent of the download folder; the no-room
        // report names that same path.
        writeFile(root / "sim.xml", "<platform>\n  <drive letter=\"E\" root=\"" + device.string() +
                                        "\" type=\"removable\"/>\n  <folder path=\"" + userTemp.string() +
                                        "\" free=\"" + std::to_string(freeBytes) +
                                        "\"/>\n  <process name=\"Lorix\"/>\n</platform>\n");
        // The platform has to read the rewritten simulation again, or a second call within one
        // test would have no effect.
        platform::reloadForTests();
    }

    // Size and MD5 are those of the served archive whatever the url names. A test that passes a
    // different user file therefore declares figures that do not belong to it.
    ContentDescription package(const std::string& url, std::int64_t uncompressed = 400000) const {
        ContentDescription content;
        content.fileSize = static_cast<std::int64_t>(packageBytes.size());
        content.fileSizeUncompressed = uncompressed;
        content.md5 = md5OfFile(fromUtf8((served / "files" / "LorixUpdate.zip").string()));
        content.url = fromUtf8(url);
        return content;
    }
    CommandRecord command(const std::vector<ContentDescription>& contents, bool local = false) const {
        CommandRecord record;
        record.commandName = L"INSTALL_LORIX";
        // With the flag set, the url of a package is the path of the user's file instead of an
        // address.
        record.localInstall = local;
        for (const ContentDescription& content : contents) {
            InstallPackageEntry entry;
            entry.content = content;
            record.packages.push_back(entry);
        }
        return record;
    }
    int run(const CommandRecord& record) {
        // Clearing first means that a status found afterwards comes from this run, which matters
        // where a test runs the job more than once.
        clearStatus();
        return ProgramUpdateJob().run(record);
    }
    // The user's own package on the PC.
    fs::path userPackage(const std::vector<ZipEntry>& entries) {
        fs::path path = root / "user files" / "LorixUpdate.zip";
        fs::remove(path);
        // EXPECT is used because a gtest ASSERT works only in functions that return void.
        EXPECT_TRUE(writeZip(path, entries));
        return path;
    }
    // The folder is the one the package lies in: the download folder for a download, the user's
    // own folder for a local package. A failed ASSERT leaves only this helper, and the calling
    // test goes on.
    void expectInstallerReported(const fs::path& folder) {
        ReportedStatus status = lastStatus();
        ASSERT_TRUE(status.present);
        EXPECT_EQ(status.stat, 9);
        ASSERT_EQ(status.descriptions.size(), 1u);
        EXPECT_EQ(status.descriptions[0], (folder / kInstaller).string());
        EXPECT_EQ(status.exitCode(), "1010");
        EXPECT_EQ(readFile(folder / kInstaller), installerBytes);
    }

    fs::path userTemp;
    fs::path downloads;
    fs::path served;
    std::string installerBytes;
    std::string packageBytes;
};

TEST_F(ProgramUpdateTest, DownloadsThePackageAndReportsTheInstaller) {
    LocalServer server;
    ASSERT_TRUE(server.start("package_server.py", {"--root", served.string()}));
    // Only the first package counts.
    ContentDescription second = package("http://127.0.0.1:1/files/Other.zip?x=1");
    EXPECT_EQ(run(command({package(server.address("/files/LorixUpdate.zip?build=7")), second})), 0);
    expectInstallerReported(downloads);
    // The download and its companion are gone; only the installer is left for the GUI.
    std::vector<std::string> left;
    // Comparing the complete listing catches a leftover under whatever name it has.
    for (const auto& entry : fs::directory_iterator(downloads))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{kInstaller});
    EXPECT_EQ(recordedExitCode(), -1);
}

TEST_F(ProgramUpdateTest, PackageAlreadyDownloadedIsNotFetchedAgain) {
    writeFile(downloads / "LorixUpdate.zip", packageBytes);
    // Stands for the companion of a download; its content is a mere placeholder, and it has to go
    // together with the archive.
    writeFile(downloads / "LorixUpdate.zip_INCOMPLETE.xml", "<x/>");
    // Nothing listens on this port, so a fetch would fail. Success shows that the archive already
    // in the folder was used, and that the query part of the url plays no role in finding it.
    const std::string nobody = "http://127.0.0.1:" + std::to_string(closedPort());
    EXPECT_EQ(run(command({package(nobody + "/files/LorixUpdate.zip?build=7")})), 0);
    expectInstallerReported(downloads);
    EXPECT_FALSE(fs::exists(downloads / "LorixUpdate.zip"));
    EXPECT_FALSE(fs::exists(downloads / "LorixUpdate.zip_INCOMPLETE.xml"));
}

TEST_F(ProgramUpdateTest, UsersOwnPackageStays) {
    fs::path own = userPackage({{kInstaller, installerBytes}});
    EXPECT_EQ(run(command({package(own.string())}, true)), 0);
    expectInstallerReported(own.parent_path());
    // The user's archive is built from the same entry as the served one, so this relies on
    // writeZip giving equal bytes for equal input.
    EXPECT_EQ(readFile(own), packageBytes);
}

TEST_F(ProgramUpdateTest, RoomOfTheDownloadFolder) {
    fs::path own = userPackage({{kInstaller, installerBytes}});
    const std::int64_t uncompressed = 5 * 1048576 + 12345;
    // The need is the archive plus its extracted content, and it is asked of the download folder
    // even for a user's own package that is extracted elsewhere.
    const std::int64_t needed = static_cast<std::int64_t>(packageBytes.size()) + uncompressed;

    setDownloadFolderFree(needed);
    EXPECT_EQ(run(command({package(own.string(), uncompressed)}, true)), 0);
    EXPECT_EQ(lastStatus().stat, 9) << "exactly enough room";

    // The first run left the installer here; without this the last check of the test would find
    // that one.
    fs::remove(own.parent_path() / kInstaller);
    setDownloadFolderFree(needed - 1);
    // A refusal for lack of room still returns 0, so it shows only in the status.
    EXPECT_EQ(run(command({package(own.string(), uncompressed)}, true)), 0);
    ReportedStatus status = lastStatus();
    ASSERT_TRUE(status.present);
    EXPECT_EQ(status.stat, 7);
    EXPECT_EQ(status.descriptions, std::vector<std::string>{"104"});
    EXPECT_EQ(status.exitCode(), "1043");
    EXPECT_EQ(status.values["PATH"], userTemp.string());
    EXPECT_EQ(status.values["DRIVE"], toUtf8(driveOfPath(fromUtf8(userTemp.string()))));
    // PATH_SIZE carries the whole need, not the single byte that is missing.
    EXPECT_EQ(status.values["PATH_SIZE"], toUtf8(formatDecimal2(static_cast<double>(needed))));
    EXPECT_EQ(status.values["UNIT"], "MB");
    EXPECT_FALSE(fs::exists(own.parent_path() / kInstaller));
}

TEST_F(ProgramUpdateTest, UnreadableRoomEndsWithTheNoRoomReport) {
    fs::path own = userPackage({{kInstaller, installerBytes}});
    // This folder was never created, so its free room cannot be read. The job has to stop as if
    // there were no room instead of extracting anyway.
    setTempFolder(fromUtf8((userTemp / "gone").string()));
    EXPECT_EQ(run(command({package(own.string())}, true)), 0);
    ReportedStatus status = lastStatus();
    ASSERT_TRUE(status.present);
    EXPECT_EQ(status.stat, 7);
    EXPECT_EQ(status.exitCode(), "1043");
    EXPECT_EQ(status.values["UNIT"], "MB");
    EXPECT_FALSE(fs::exists(own.parent_path() / kInstaller));
}

TEST_F(ProgramUpdateTest, CommandWithoutPackageEndsWithAFailure) {
    EXPECT_EQ(run(command({})), -1);
    ReportedStatus status = lastStatus();
    ASSERT_TRUE(status.present);
    EXPECT_EQ(status.stat, 7);
    EXPECT_EQ(status.exitCode(), "1031");
}

TEST_F(ProgramUpdateTest, FailedDownloadIsTheDownloadersReport) {
    LocalServer server;
    ASSERT_TRUE(server.start("package_server.py", {"--root", served.string()}));
    // The job returns 0 although the download failed: the status with stat 16 is the result, and
    // the job must not replace it with one of its own.
    EXPECT_EQ(run(command({package(server.address("/files/LorixUpdate.zip?status=404"))})), 0);
    ReportedStatus status = lastStatus();
    ASSERT_TRUE(status.present);
    EXPECT_EQ(status.stat, 16);
    EXPECT_EQ(status.exitCode(), "1142");
    EXPECT_FALSE(fs::exists(downloads / kInstaller));
}

TEST_F(ProgramUpdateTest, ExtractionFailuresFailTheCommandWithAReport) {
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
        bool notAZip;
        bool folderInTheWay;
        std::string exitCode;
    };
    // An archive that cannot be opened or has no entries gives 1118; an entry that cannot be
    // created, or whose name is refused, gives 1115.
    const Case cases[] = {
        {"not an archive", {}, true, false, "1118"},
        {"archive without entries", {}, false, false, "1118"},
        // The extraction leaves this one unreported; the command must not end without a status.
        {"installer cannot be created", {{kInstaller, "x"}}, false, true, "1115"},
        {"installer name climbs out of the folder", {{"../escaped.bin", "x"}}, false, false, "1115"},
        {"installer name with a drive", {{"C:/escaped.bin", "x"}}, false, false, "1115"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path own = userPackage(c.entries);
        // Overwrites the empty archive that userPackage has just written.
        if (c.notAZip)
            writeFile(own, "this is no zip archive");
        // remove_all also takes away a folder, which an earlier row may have left in the place of
        // the installer.
        fs::remove_all(own.parent_path() / kInstaller);
        if (c.folderInTheWay)
            fs::create_directories(own.parent_path() / kInstaller);
        // Taken after the row's preparation, so the later comparison shows that a failed run
        // leaves the user's file as it was.
        const std::string before = readFile(own);
        EXPECT_EQ(run(command({package(own.string(), 0)}, true)), -1);
        ReportedStatus status = lastStatus();
        ASSERT_TRUE(status.present);
        EXPECT_EQ(status.stat, 7);
        EXPECT_EQ(status.exitCode(), c.exitCode);
        EXPECT_EQ(readFile(own), before);
        // The archive lies in "user files" below root, so "../escaped.bin" would come out exactly
        // here.
        EXPECT_FALSE(fs::exists(root / "escaped.bin"));
        EXPECT_EQ(recordedExitCode(), -1);
    }
}

} // namespace

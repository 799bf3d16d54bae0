// The real LorixCLI running INSTALL_LORIX: the program's update fetched from the local package server
// or taken from a package the user chose, the installer's path reported, and what stays behind.

#include <gtest/gtest.h>

#include <string>

#include "cli/core/MD5.h"
#include "cli/core/Utf8Text.h"
#include "tests/cli/install/PackageTestSupport.h"
#include "tests/cli/install/test_upload_support.h"
#include "tests/harness/BackendHarness.h"

namespace ZorivanLorix {
namespace {

using namespace harness;
using uploadtest::LocalServer;

// The only entry of the update archive, and the file name in which the reported installer path
// ends.
const std::string kInstaller = "LorixSetup.bin";

class InstallLorixRunTest : public ::testing::Test {
protected:
    // Builds the archive once and takes its bytes and MD5 from the written file, so the size and
    // digest in the command match what is served or copied.
    void SetUp() override {
        // 200013 bytes in all. The distinct ending makes a shortened or incomplete extraction fail
        // the comparison of contents.
        installerBytes = std::string(200000, 's') + "installer end";
        served = tree.makeFolder("served/files");
        ASSERT_TRUE(packagetest::writeZip(served + "/LorixUpdate.zip", {{kInstaller, installerBytes}}));
        packageBytes = readFile(served + "/LorixUpdate.zip");
        md5 = toUtf8(md5OfFile(fromUtf8(served + "/LorixUpdate.zip")));
        tree.makeFolder("usertemp");
        setMachine("");
    }

    // The simulated machine; the downloader goes on only while the GUI runs. `downloadRoom` limits the
    // free bytes of the user temp folder when given.
    void setMachine(const std::string& downloadRoom) {
        Simulation simulation;
        simulation.drives.push_back({"E", tree.makeFolder("device"), {}});
        simulation.processes.push_back("Lorix");
        // An empty string adds no folder entry at all, which leaves the free space unlimited by
        // the simulation.
        if (!downloadRoom.empty())
            simulation.folders.push_back({run.userTempRoot(), {{"free", downloadRoom}}});
        run.setSimulation(simulation);
    }

    // `url` may be a web address or a local path and is inserted unescaped. Size and MD5 are those
    // of the archive made in SetUp, whatever file `url` names, and `uncompressed` is merely a
    // declared figure, by default above the installer's real 200013 bytes.
    std::string installCommand(const std::string& url, bool local, long long uncompressed = 300000) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CommandSequence>\n"
               "  <Command CommandName=\"INSTALL_LORIX\" LocalInstall=\"" +
               std::string(local ? "1" : "0") + "\">\n    <PackageSequence><content><fileSize>" +
               std::to_string(packageBytes.size()) + "</fileSize><fileSizeUncompressed>" +
               std::to_string(uncompressed) + "</fileSizeUncompressed><md5>" + md5 + "</md5><url>" + url +
               "</url><name>Lorix</name></content></PackageSequence>\n  </Command>\n</CommandSequence>\n";
    }

    std::string downloadFolder() const { return run.userTempRoot() + "/ZORIVANLorix_tmp"; }

    TempTree tree{"lorix-update"};
    BackendRun run{tree};
    std::string served;
    std::string installerBytes;
    std::string packageBytes;
    std::string md5;
};

TEST_F(InstallLorixRunTest, FromThePackageServer) {
    LocalServer server;
    // The served root is the parent of "files", hence the "/files/" in the requested path.
    ASSERT_TRUE(server.start("package_server.py", {"--root", tree.path("served")}));
    // The address carries a query, while the file names checked below are without it.
    ProcessResult result =
        run.runFileMode(installCommand(server.address("/files/LorixUpdate.zip?v=2"), false));
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    XmlSummary status = run.status();
    ASSERT_TRUE(status.valid());
    EXPECT_EQ(status.stat(), 9);
    // On success the first description is the full path of the unpacked installer, not a message
    // number.
    EXPECT_EQ(status.description(0), downloadFolder() + "/" + kInstaller);
    EXPECT_EQ(status.exitCode(), "1010");
    EXPECT_EQ(readFile(downloadFolder() + "/" + kInstaller), installerBytes);
    // Only the installer stays behind: the downloaded archive and its _INCOMPLETE.xml companion
    // are both gone.
    EXPECT_FALSE(fileExists(downloadFolder() + "/LorixUpdate.zip"));
    EXPECT_FALSE(fileExists(downloadFolder() + "/LorixUpdate.zip_INCOMPLETE.xml"));
}

TEST_F(InstallLorixRunTest, FromThePackageTheUserChose) {
    const std::string own = tree.writeFile("my downloads/LorixUpdate.zip", packageBytes);
    ProcessResult result = run.runFileMode(installCommand(own, true));
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    XmlSummary status = run.status();
    ASSERT_TRUE(status.valid());
    EXPECT_EQ(status.stat(), 9);
    // A package chosen by the user is unpacked beside itself, not in the download folder; the
    // blank in the folder name is part of the reported path.
    EXPECT_EQ(status.description(0), tree.path("my downloads/" + kInstaller));
    EXPECT_EQ(readFile(tree.path("my downloads/" + kInstaller)), installerBytes);
    EXPECT_EQ(readFile(own), packageBytes); // the user's file stays
}

TEST_F(InstallLorixRunTest, NoRoomInTheDownloadFolder) {
    const std::string own = tree.writeFile("my downloads/LorixUpdate.zip", packageBytes);
    setMachine("1048576");
    // The command declares 2097152 bytes unpacked against 1048576 free. The real installer would
    // fit, so the refusal rests on the declared size.
    ProcessResult result = run.runFileMode(installCommand(own, true, 2 * 1048576));
    // Lack of room is reported in the status alone; the process still ends with 0.
    EXPECT_EQ(result.exitCode, 0);
    XmlSummary status = run.status();
    ASSERT_TRUE(status.valid());
    EXPECT_EQ(status.stat(), 7);
    EXPECT_EQ(status.description(0), "104");
    EXPECT_EQ(status.exitCode(), "1043");
    // The path named is the user temp root, whose free space was limited, although the package
    // lies in another folder.
    EXPECT_EQ(status.text("PATH"), run.userTempRoot());
    EXPECT_EQ(status.text("UNIT"), "MB");
    EXPECT_FALSE(fileExists(tree.path("my downloads/" + kInstaller)));
}

TEST_F(InstallLorixRunTest, PackageThatIsNoArchiveFailsTheRun) {
    // The command still states the size and MD5 of the sound archive, so only the file's content
    // differs from the successful local case.
    const std::string own = tree.writeFile("my downloads/LorixUpdate.zip", "not an archive");
    ProcessResult result = run.runFileMode(installCommand(own, true));
    // Here the process itself fails, in contrast to the lack of room, which ends with 0 and the
    // same stat of 7.
    EXPECT_EQ(result.exitCode, 255);
    XmlSummary status = run.status();
    ASSERT_TRUE(status.valid());
    EXPECT_EQ(status.stat(), 7);
    EXPECT_EQ(status.exitCode(), "1118");
    // The user's own file is left untouched after a failure as well.
    EXPECT_EQ(readFile(own), "not an archive");
}

} // namespace
} // namespace ZorivanLorix

// The space check and the installation agree to the byte on a real file system: the real LorixCLI runs
// CHECK_SIZE and INSTALL_PACKAGE of one package against a small tmpfs that a child of the test mounts in
// a mount namespace of its own (so nothing else on the machine moves its free space, and the mount goes
// with the child). The package is declared exactly as large as the check lets it be: the check accepts
// it and the installation installs it, although the installation's command reader has written the
// pending-action record onto that storage first; one byte more is refused by both.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/cli/install/PackageTestSupport.h"
#include "tests/harness/BackendHarness.h"

namespace {

using namespace ZorivanLorix::harness;

constexpr int kCannotMount = 77;
constexpr const char* kIndicator = "<?xml version=\"1.0\"?>\n<pendingAction>install</pendingAction>\n";

// One local package of one file below the device's POI folder, whose description declares the update
// `updateSize` bytes large; as the command `name` (INSTALL_PACKAGE or CHECK_SIZE) carries it.
std::string commandOf(const TempTree& tree, const std::string& name, const std::string& zip,
                      std::int64_t fileSize, std::int64_t updateSize) {
    const std::string description =
        "<install version=\"1\"><update install_location=\"storage_for_software\" update_size=\"" +
        std::to_string(updateSize) +
        "\"><company>Zorivan</company><name>Edge</name><version>1.0</version><file file_size=\"" +
        std::to_string(fileSize) +
        "\"><client updateflag=\"0\">ZORIVAN/POI/edge.bin</client><local>edge.bin</local></file>"
        "</update></install>";
    const std::string bytes = readFile(zip);
    const std::string packed =
        packagetest::zipBytes(tree.path("description.zip"), {{"install.xml", description}});
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CommandSequence><Command CommandName=\"" + name +
           "\" LocalInstall=\"1\" CheckHashFile=\"false\"><StorageCardDriveLetter>" + base64("E:") +
           "</StorageCardDriveLetter><IndicatorFileContent>" + base64(kIndicator) +
           "</IndicatorFileContent><PackageSequence><content><fileSize>" + std::to_string(bytes.size()) +
           "</fileSize><fileSizeUncompressed>" + std::to_string(fileSize) + "</fileSizeUncompressed><md5>" +
           packagetest::md5Of(bytes) + "</md5><url>" + zip + "</url><name>Edge</name><installXML>" +
           base64(packed) + "</installXML><id>Edge-id</id></content></PackageSequence></Command>" +
           "</CommandSequence>\n";
}

// In the child: a tmpfs of its own at `device`, then the runs, each noted in `notes` as "<run> <status>
// <exitCode>". The exit code: 0, or kCannotMount where this machine gives no mount namespace.
int runAtTheEdge(const TempTree& tree, const std::string& device, const std::string& notes) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("lorix-edge", device.c_str(), "tmpfs", 0, "size=24m") != 0)
        return kCannotMount;
    tree.writeFile("device/ZORIVAN/version.xml",
                   "<config><software><version>1</version></software><contents/></config>");
    BackendRun run(tree);
    Simulation simulation;
    simulation.drives = {{"E", device, {}}};
    simulation.nodes.push_back(deviceTree("SN0001", "E"));
    simulation.processes.push_back("Lorix");
    run.setSimulation(simulation);
    const std::string data = packagetest::noise(100000, 3);
    const std::string zip = tree.path("packages/edge.zip");
    packagetest::writeZip(zip, {{"edge.bin", data}});
    const auto size = static_cast<std::int64_t>(data.size());

    std::ofstream out(notes);
    const auto runNoted = [&](const std::string& note, const std::string& name, std::int64_t updateSize) {
        run.runFileMode(commandOf(tree, name, zip, size, updateSize));
        const XmlSummary status = run.status();
        out << note << " " << status.stat() << " " << status.exitCode() << "\n";
        return status;
    };
    // Far too large: what the check finds missing takes the package to the edge.
    const std::int64_t tooLarge = 40000000;
    const XmlSummary refused = runNoted("far", "CHECK_SIZE", tooLarge);
    const std::int64_t edge = tooLarge - std::stoll(refused.text("neededSpaceSoftwareStorage"));
    runNoted("check-edge", "CHECK_SIZE", edge);
    runNoted("check-past", "CHECK_SIZE", edge + 1);
    runNoted("install-past", "INSTALL_PACKAGE", edge + 1);
    out << "nothing-installed " << !fileExists(device + "/ZORIVAN/POI/edge.bin") << "\n";
    runNoted("install-edge", "INSTALL_PACKAGE", edge);
    out << "installed " << (readFile(device + "/ZORIVAN/POI/edge.bin") == data) << "\n";
    return 0;
}

TEST(RoomEdgeTest, APackageTheCheckAcceptsAtTheEdgeIsInstalledAndOneByteMoreIsRefusedByBoth) {
    TempTree tree("lorix-room-edge");
    const std::string device = tree.makeFolder("device");
    const std::string notes = tree.path("notes.txt");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(runAtTheEdge(tree, device, notes));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kCannotMount)
        GTEST_SKIP() << "no mount namespace with a tmpfs of its own here";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(notes), "far 10 1042\n"
                               "check-edge 11 1159\n"
                               "check-past 10 1042\n"
                               "install-past 10 1100\n"
                               "nothing-installed 1\n"
                               "install-edge 9 1010\n"
                               "installed 1\n");
}

} // namespace

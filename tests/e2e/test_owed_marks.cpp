// The real LorixCLI and the mark it leaves beside a file whose copy went before the file that replaces it
// stood (a device with room for one copy only): each file has a mark of its own whatever its name's
// length, and only its own goes with it; a file found whole at its name owes nothing; and a mark that
// cannot be made refuses the run with the device, and the record of an earlier run, as they were.
// The runs are cut off where a traced run of the same installation found the call to stop at.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/InstallRunSupport.h"
#include "tests/support/TestUsers.h"

namespace ZorivanLorix {
namespace {

using namespace harness;
using packagetest::noise;
namespace fs = std::filesystem;

class OwedMarksTest : public installrun::InstallRunFixture {
protected:
    static constexpr std::int64_t M = 10485760;

    // The device's free room as the space check finds it for `fresh` in place of the file at `client`:
    // room for the new copy once the old one is counted as given back (the smaller of its size and its
    // blocks), not for both at once; without a file there, room for the new copy.
    void roomForOneCopy(const std::string& client, const std::string& fresh) {
        std::int64_t givenBack = 0;
        struct stat old {};
        if (::stat((device + "/" + client).c_str(), &old) == 0)
            givenBack = std::min<std::int64_t>(old.st_size, old.st_blocks * 512);
        simulate(std::to_string(M + static_cast<std::int64_t>(fresh.size()) + 32768 - givenBack), "");
    }
    ProcessResult install(const installrun::Package& package, const ChildFaults& faults = ChildFaults()) {
        return run.runFileMode(installCommand({localContent(package)}, true, false), faults);
    }
    // The folder that holds `client` on the device, as strace names it.
    std::string tracedFolder(const std::string& client) const {
        return fs::weakly_canonical(fs::path(device + "/" + client).parent_path()).string();
    }
    std::vector<std::string> namesIn(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(device + "/" + folder))
            names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    void restore(const std::map<std::string, std::string>& files) {
        fs::remove_all(device);
        for (const auto& file : files)
            tree.writeFile("device/" + file.first, file.second);
    }
};

// The name a traced run (strace -y) renamed onto `name` in `folder`; empty when none was.
std::string renamedOnto(const std::string& log, const std::string& folder, const std::string& name) {
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.find("rename") == std::string::npos ||
            line.find(folder + ">, \"" + name + "\"") == std::string::npos)
            continue;
        const std::size_t open = line.find('"');
        return line.substr(open + 1, line.find('"', open + 1) - open - 1);
    }
    return std::string();
}

// Two files of one folder whose names are too long for the installation's own names made by adding to
// them: the first's replacement on a device with room for one copy is killed as its new copy's first
// bytes are written (its old copy gone), another package then replaces the second the same way, and the
// first's package run again (its entry replaces only an existing file) puts the first back: the mark the
// first left is its own, and the second's replacement took only its own.
TEST_F(OwedMarksTest, EachFileOwesByItsOwnMarkWhateverItsNameLength) {
    const struct {
        const char* what;
        std::size_t nameBytes;
    } rows[] = {
        {"names of 250 bytes: no room for the suffix once", 250},
        {"names of 240 bytes: room for the suffix once, not twice", 240},
    };
    const std::string log = tree.path("strace.log");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string folder = "ZORIVAN/MAP";
        const std::string firstName = std::string(row.nameBytes - 4, 'a') + ".map";
        const std::string first = folder + "/" + firstName;
        const std::string second = folder + "/" + std::string(row.nameBytes - 4, 'b') + ".map";
        const std::string fresh = noise(1 << 20, 31);
        // Entries of an archive keep names of up to 255 bytes with their folders.
        const installrun::Package one{"One", {{first, fresh, "first.map", 3}}};
        const installrun::Package other{"Other", {{second, noise(1 << 20, 32), "second.map", 3}}};
        fs::remove_all(device + "/" + folder);
        fs::remove(device + "/ZORIVAN/updates.xml");
        tree.writeFile("device/" + first, noise(400000, 33));
        tree.writeFile("device/" + second, noise(400000, 34));
        const std::map<std::string, std::string> start = deviceFiles();

        // A whole run names the file the new copy is written under before it takes the first's name.
        roomForOneCopy(first, fresh);
        ChildFaults traced;
        traced.launcher = straceLauncher(
            {"-y", "-s", "1024", "-P", tracedFolder(first), "-e", "trace=rename,renameat,renameat2"}, log);
        if (traced.launcher.empty())
            GTEST_SKIP() << "strace is missing or cannot trace here";
        ASSERT_EQ(install(one, traced).exitCode, 0);
        const std::string beside = renamedOnto(log, tracedFolder(first), firstName);
        ASSERT_FALSE(beside.empty()) << readFile(log);
        restore(start);

        ChildFaults killed;
        killed.launcher = straceLauncher({"-P", tracedFolder(first) + "/" + beside, "-e", "trace=write", "-e",
                                          "inject=write:signal=SIGKILL:when=1"},
                                         log);
        EXPECT_TRUE(install(one, killed).signaled);
        EXPECT_FALSE(fileExists(device + "/" + first));

        roomForOneCopy(second, other.files[0].data);
        ASSERT_EQ(install(other).exitCode, 0);
        EXPECT_EQ(run.status().exitCode(), "1010");

        // The old copy's room is free now.
        simulate(std::to_string(M + static_cast<std::int64_t>(fresh.size()) + 32768), "");
        const ProcessResult again = install(one);
        EXPECT_EQ(again.exitCode, 0) << again.errorOutput;
        EXPECT_EQ(run.status().stat(), 9);
        EXPECT_EQ(run.status().exitCode(), "1010");
        EXPECT_TRUE(readFile(device + "/" + first) == fresh);
        EXPECT_TRUE(readFile(device + "/" + second) == other.files[0].data);
        EXPECT_EQ(namesIn(folder).size(), 2u);
        EXPECT_FALSE(pendingActionFile());
    }
}

// A run killed after its mark was made and before the user's copy went leaves the mark beside the whole
// file. The next installation of the file, with room for both copies, finds the file whole at its name
// and takes the mark away; so once the user has removed the file, another package's entry that replaces
// the file only where it exists (3) creates nothing.
TEST_F(OwedMarksTest, AFileFoundWholeAtItsNameOwesNothing) {
    const std::string folder = "ZORIVAN/MAP";
    const std::string map = folder + "/europe.map";
    const std::string old = noise(400000, 41);
    const std::string fresh = noise(1 << 20, 42);
    tree.writeFile("device/" + map, old);
    const installrun::Package poi{"Poi", {{map, fresh}}};
    const std::map<std::string, std::string> start = deviceFiles();
    const std::string log = tree.path("strace.log");

    // A whole run on the one-copy road tells which removal in the map's folder takes the user's copy.
    roomForOneCopy(map, fresh);
    ChildFaults traced;
    traced.launcher =
        straceLauncher({"-y", "-P", tracedFolder(map), "-e", "trace=unlink,unlinkat,rmdir"}, log);
    if (traced.launcher.empty())
        GTEST_SKIP() << "strace is missing or cannot trace here";
    ASSERT_EQ(install(poi, traced).exitCode, 0);
    const TracedCall removal = tracedCallWith(log, {tracedFolder(map) + ">, \"europe.map\""});
    ASSERT_GT(removal.number, 0) << readFile(log);
    restore(start);

    ChildFaults killed;
    killed.launcher =
        straceLauncher({"-P", tracedFolder(map), "-e", "trace=" + removal.name, "-e",
                        "inject=" + removal.name + ":signal=SIGKILL:when=" + std::to_string(removal.number)},
                       log);
    EXPECT_TRUE(install(poi, killed).signaled);
    ASSERT_TRUE(readFile(device + "/" + map) == old);
    ASSERT_EQ(namesIn(folder), (std::vector<std::string>{"europe.map", "europe.map.lorix-new.lorix-new"}));

    simulate("", "");
    ASSERT_EQ(install(poi).exitCode, 0);
    EXPECT_TRUE(readFile(device + "/" + map) == fresh);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"europe.map"});

    fs::remove(device + "/" + map);
    const ProcessResult other = install({"Other", {{map, "the other package's map", "", 3}}});
    EXPECT_EQ(other.exitCode, 0) << other.errorOutput;
    EXPECT_EQ(run.status().exitCode(), "1010");
    EXPECT_FALSE(fileExists(device + "/" + map));
}

// Where the mark cannot be made (another user's file under its name, in a sticky folder, which the run's
// user may not take away), the one-copy replacement is refused before anything changes: the user's copy
// stays, what stands at the mark's name stays, and the record an earlier run left stays byte for byte.
TEST_F(OwedMarksTest, AMarkThatCannotBeMadeRefusesTheRunWithTheDeviceAsItWas) {
    constexpr uid_t kRunner = testUsers::kUser;
    constexpr uid_t kOther = testUsers::kAnotherUser;
    const std::string folder = device + "/ZORIVAN/MAP";
    const std::string map = "ZORIVAN/MAP/europe.map";
    const std::string old = noise(400000, 51);
    const std::string fresh = noise(1 << 20, 52);
    const std::string earlier = "<?xml version=\"1.0\"?>\n<pendingAction>earlier</pendingAction>\n";
    tree.writeFile("device/" + map, old);
    tree.writeFile("device/ZORIVAN/MAP/europe.map.lorix-new.lorix-new", "another user's");
    tree.writeFile("device/lorix-action.xml", earlier);
    ASSERT_TRUE(handTreeTo(tree.root(), kRunner));
    ASSERT_EQ(::chown((folder + "/europe.map.lorix-new.lorix-new").c_str(), kOther, kOther), 0);
    ASSERT_EQ(::chown(folder.c_str(), kOther, kOther), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    if (userLauncher(kRunner).empty())
        GTEST_SKIP() << "no setpriv here to run the back end as another user";
    roomForOneCopy(map, fresh);

    const ProcessResult result = install({"Poi", {{map, fresh}}}, asUser(kRunner));
    EXPECT_EQ(result.exitCode, 255) << result.errorOutput;
    XmlSummary status = run.status();
    EXPECT_EQ(status.stat(), 7);
    EXPECT_EQ(status.exitCode(), "1234");
    EXPECT_NE(status.text("FILE").find("europe.map.lorix-new.lorix-new"), std::string::npos);
    EXPECT_EQ(readFile(device + "/lorix-action.xml"), earlier);
    EXPECT_TRUE(readFile(device + "/" + map) == old);
    EXPECT_EQ(readFile(folder + "/europe.map.lorix-new.lorix-new"), "another user's");
    EXPECT_EQ(namesIn("ZORIVAN/MAP"),
              (std::vector<std::string>{"europe.map", "europe.map.lorix-new.lorix-new"}));
}

} // namespace
} // namespace ZorivanLorix

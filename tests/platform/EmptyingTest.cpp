// What an emptying of a device's folder leaves, foretold before anything goes and then done, as a user who
// owns the device's folders: another program's hold on a file is asked of the file itself, so that a
// program of another user, whose descriptors and maps this user cannot look into, holds its file as well
// as one of the user's own does; and of the processes the user may look into as well, since a lease is
// granted beside a descriptor of a bare path. Another user's file that cannot be leased stays unchecked; one
// of the user's own is judged by the user's processes.
#include "PlatformFixture.h"

#include <linux/fs.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <sstream>

#include "tests/e2e/HeldFileSupport.h"
#include "tests/harness/AsAnotherUser.h"
#include "tests/support/TestUsers.h"

namespace ZorivanLorix {
namespace {

namespace fs = std::filesystem;
using namespace platform;

const char* fateName(Emptied fate) {
    switch (fate) {
    case Emptied::Goes:
        return "goes";
    case Emptied::Spared:
        return "spared";
    case Emptied::Unremovable:
        return "unremovable";
    case Emptied::Above:
        return "above";
    case Emptied::Held:
        return "held";
    case Emptied::Unchecked:
        return "unchecked";
    }
    return "?";
}

class EmptyingTest : public testing_platform::PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        simulate(R"(<drive letter="E" root="@DIR@/device"/>)");
    }
};

TEST_F(EmptyingTest, WhatStaysIsForetoldAsTheEmptyingLeavesIt) {
    constexpr uid_t kRunner = testUsers::kUser;
    constexpr uid_t kOther = testUsers::kAnotherUser;
    const struct {
        const char* name;
        const char* fate;
        bool stands; // after the emptying
    } rows[] = {
        {"lorix-action.xml", "spared", true},
        {"own", "goes", false},
        {"own/a.bin", "goes", false},
        // Not the user's to read, so not to lease either: the user's own processes, all of which it sees,
        // tell that none holds it.
        {"own/unreadable.bin", "goes", false},
        {"held", "goes", false},
        {"held/read by the user.bin", "held", false},
        {"held/read by another user.bin", "held", false},
        {"held/mapped by another user.bin", "held", false},
        // A lease is granted beside a descriptor of a bare path: the user's processes show it.
        {"held/by a bare path of the user.bin", "held", false},
        {"others", "unremovable", true},
        {"others/a.bin", "unremovable", true},
        {"theirs.bin", "unchecked", false},
        {"kept", "above", true},
        {"kept/immutable.bin", "unremovable", true},
    };
    for (const auto& row : rows)
        if (std::string(row.name).find(".") != std::string::npos)
            writeFile("device/" + std::string(row.name), std::string(row.name));
    for (const auto& entry : fs::recursive_directory_iterator(path("device")))
        ASSERT_EQ(::lchown(entry.path().c_str(), kRunner, kRunner), 0);
    ASSERT_EQ(::lchown(path("device").c_str(), kRunner, kRunner), 0);
    for (const char* relative : {"others", "others/a.bin", "theirs.bin"})
        ASSERT_EQ(::lchown(path("device/" + std::string(relative)).c_str(), kOther, kOther), 0);
    ASSERT_EQ(::chmod(path("device/own/unreadable.bin").c_str(), 0), 0);
    if (!harness::setInodeFlag(path("device/kept/immutable.bin"), FS_IMMUTABLE_FL, true)) {
        std::cout << "[   NOTE   ] the file system of " << dir() << " keeps no immutable files\n";
        return;
    }
    // The other users pass through the test's folder to the device.
    ASSERT_EQ(::chmod(path(".").c_str(), 0755), 0);
    const pid_t holders[] = {
        harness::holdOpen(path("device/held/read by the user.bin"), harness::OpenFor::reading, kRunner),
        harness::holdOpen(path("device/held/read by another user.bin"), harness::OpenFor::reading, kOther),
        harness::holdOpen(path("device/held/mapped by another user.bin"), harness::OpenFor::mapped, kOther),
        harness::holdOpen(path("device/held/by a bare path of the user.bin"), harness::OpenFor::barePath,
                          kRunner),
    };
    std::string written;
    const bool ran = harness::runAsAnotherUser(
        kRunner,
        [&](std::ostream& out) {
            std::vector<EmptiedEntry> entries;
            out << "looked whole " << lookAtEmptying("E:", "lorix-action.xml", entries) << "\n";
            for (const EmptiedEntry& entry : entries)
                out << entry.relative << " " << fateName(entry.fate) << "\n";
            std::vector<std::string> left;
            out << "emptied " << emptyFolder("E:", "lorix-action.xml", left);
            std::sort(left.begin(), left.end());
            for (const std::string& name : left)
                out << ", left " << name;
            out << "\n";
        },
        written);
    for (const pid_t holder : holders) {
        if (holder > 0) {
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
        }
    }
    harness::setInodeFlag(path("device/kept/immutable.bin"), FS_IMMUTABLE_FL, false);
    for (const pid_t holder : holders)
        ASSERT_GT(holder, 0);
    ASSERT_TRUE(ran);

    std::map<std::string, std::string> looked;
    std::istringstream lines(written);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "looked whole 1");
    std::string emptied;
    while (std::getline(lines, line)) {
        if (line.rfind("emptied ", 0) == 0)
            emptied = line;
        else
            looked[line.substr(0, line.rfind(' '))] = line.substr(line.rfind(' ') + 1);
    }
    std::map<std::string, std::string> expected;
    for (const auto& row : rows)
        expected[row.name] = row.fate;
    EXPECT_EQ(looked, expected);
    EXPECT_EQ(emptied, "emptied 0, left kept, left others");
    for (const auto& row : rows)
        EXPECT_EQ(fs::exists(fs::symlink_status(path("device/" + std::string(row.name)))), row.stands)
            << row.name;
}

} // namespace
} // namespace ZorivanLorix

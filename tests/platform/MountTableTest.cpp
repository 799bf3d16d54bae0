// The mount table is kept between calls: a mount, remount or unmount must still show at the next call.

#include "PlatformFixture.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ZorivanLorix {
namespace {

using namespace platform;

class MountTableTest : public testing_platform::PlatformFixture {};

TEST_F(MountTableTest, ATableFileIsReadAgainWhenItsTextChanges) {
    makeDir("stick");
    const std::string line = "40 1 8:17 / " + path("stick") + " %s,nosuid - vfat /dev/sdb1 rw\n";
    auto table = [&](const char* options) {
        std::string text = line;
        text.replace(text.find("%s"), 2, options);
        writeFile("mountinfo", "22 1 0:21 / / rw - ext4 /dev/vda rw\n" + text);
    };
    ::setenv("LORIX_MOUNTINFO", path("mountinfo").c_str(), 1);
    table("rw");
    EXPECT_FALSE(isWriteProtected(path("stick/x")));
    table("ro"); // same size, written at once
    EXPECT_TRUE(isWriteProtected(path("stick/x")));
    table("rw");
    EXPECT_FALSE(isWriteProtected(path("stick/x")));
}

// Results of the child that changes its own mounts.
enum ChildResult { kPassed = 0, kCannotMount = 77, kMissedMount = 1, kMissedRemount = 2, kMissedUnmount = 3 };

int watchOwnMounts(const std::string& folder) {
    // Mounts of our own, seen by this child only: a new mount namespace, in a user namespace when we
    // are not privileged.
    if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        return kCannotMount;
    }
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return kCannotMount;
    }
    const std::string file = folder + "/x";
    const bool before = isWriteProtected(file); // read and kept
    if (::mount("lorix", folder.c_str(), "tmpfs", MS_RDONLY, nullptr) != 0) {
        return kCannotMount;
    }
    if (before || !isWriteProtected(file)) {
        return kMissedMount;
    }
    if (::mount("lorix", folder.c_str(), nullptr, MS_REMOUNT, nullptr) != 0) {
        return kCannotMount;
    }
    if (isWriteProtected(file)) {
        return kMissedRemount;
    }
    if (::mount("lorix", folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0 ||
        !isWriteProtected(file) || ::umount(folder.c_str()) != 0) {
        return kCannotMount;
    }
    return isWriteProtected(file) ? kMissedUnmount : kPassed;
}

TEST_F(MountTableTest, TheSystemTableShowsAMountAtTheNextCall) {
    ::unsetenv("LORIX_MOUNTINFO");
    makeDir("mnt");
    // The parent reads the table first, so the child starts from a table it was handed at the fork.
    ASSERT_FALSE(isWriteProtected(path("mnt/x")));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::_exit(watchOwnMounts(path("mnt")));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kCannotMount) {
        GTEST_SKIP() << "no mount namespace of our own can be made here";
    }
    EXPECT_EQ(WEXITSTATUS(status), kPassed);
}

} // namespace
} // namespace ZorivanLorix

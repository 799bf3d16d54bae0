#pragma once
// Runs part of a test in a mount namespace of its own (a child process whose mounts nobody else sees and
// which go with it), and what such a part plants: the user's files that a mount brings into a device,
// binds and tmpfs mounts, and a look at a folder that shows any change to them, their modes too.

#include <sched.h>
#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

#include "tests/harness/InChild.h"

namespace ZorivanLorix {
namespace harness {

// What `run` writes to its stream, run in a child process with a mount namespace of its own whose root is
// private: nothing it mounts is seen outside it, and every mount goes with it. Nothing where the machine
// gives no such namespace, or `run` answers false (a mount it needs cannot be made); a child that did not
// end normally is said in the text.
inline std::optional<std::string> writtenInOwnMounts(const std::function<bool(std::ostream&)>& run) {
    std::string written;
    const ChildRun ran = runInChild(
        [] {
            return ::unshare(CLONE_NEWNS) == 0 &&
                   ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        },
        run, written);
    if (ran == ChildRun::NotPrepared)
        return std::nullopt;
    return ran == ChildRun::Ran ? written : written + "(the child did not end normally)\n";
}

// Writes the user's files into `folder`: a read-only file and a read-only folder holding a file, whose
// bytes and modes a clearing that reached them would change.
inline void writeUsersFiles(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "notes");
    std::ofstream(folder / "thesis.odt", std::ios::binary) << "the user's thesis";
    std::ofstream(folder / "notes" / "n.txt", std::ios::binary) << "notes";
    std::filesystem::permissions(folder / "thesis.odt", std::filesystem::perms(0444));
    std::filesystem::permissions(folder / "notes", std::filesystem::perms(0555));
}

// Everything below `folder` (a file itself, when it names one), mounts' insides included: each entry's
// path, its bytes or "/" for a folder, and its mode.
inline std::string treeWithModes(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    const auto line = [](const fs::path& entry, const std::string& name) {
        std::string what = "/";
        if (!fs::is_directory(fs::symlink_status(entry))) {
            std::ifstream in(entry, std::ios::binary);
            what.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return name + " " + what + " " +
               std::to_string(static_cast<unsigned>(fs::symlink_status(entry).permissions())) + "\n";
    };
    if (!fs::is_directory(fs::symlink_status(folder)))
        return fs::exists(fs::symlink_status(folder)) ? line(folder, ".") : std::string();
    std::string listed;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        listed += line(entry.path(), fs::relative(entry.path(), folder).string());
    return listed;
}

// Binds the folder or file `from` at `at` (which stands already); false when it cannot be.
inline bool bindAt(const std::filesystem::path& from, const std::filesystem::path& at) {
    return ::mount(from.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

// Mounts a fresh tmpfs at the folder `at` (made when missing); false when it cannot be.
inline bool mountTmpfsAt(const std::filesystem::path& at) {
    std::filesystem::create_directories(at);
    return ::mount("lorix", at.c_str(), "tmpfs", 0, nullptr) == 0;
}

} // namespace harness
} // namespace ZorivanLorix

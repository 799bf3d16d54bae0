#pragma once
// What the black-box tests on a real ext4 volume share: a fresh image made by the system's mkfs.ext4, which
// a child with a mount namespace of its own (tests/harness/OwnMounts.h) mounts through a loop device.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness/BackendHarness.h"

namespace ZorivanLorix {
namespace harness {

// The first of `paths` this process may run; empty when none.
inline std::string firstProgram(const std::vector<std::string>& paths) {
    for (const std::string& path : paths)
        if (::access(path.c_str(), X_OK) == 0)
            return path;
    return std::string();
}

// A fresh ext4 image of `mib` MiB at `image`, made with the mkfs.ext4 options `format`; why not, or empty.
inline std::string makeExt4Image(const std::string& image, const std::string& format, int mib) {
    namespace fs = std::filesystem;
    const std::string mkfs = firstProgram({"/usr/sbin/mkfs.ext4", "/sbin/mkfs.ext4"});
    if (mkfs.empty())
        return "no mkfs.ext4 here to make an ext4 image";
    if (!fs::exists("/dev/loop-control"))
        return "no loop devices here (/dev/loop-control) to mount an ext4 image";
    fs::remove(image);
    { std::ofstream(image, std::ios::binary); }
    fs::resize_file(image, std::uintmax_t(mib) << 20);
    std::vector<std::string> arguments = {"-q", "-F"};
    std::istringstream options(format);
    for (std::string option; options >> option;)
        arguments.push_back(option);
    arguments.push_back(image);
    const ProcessResult made = runProgram(mkfs, arguments, {});
    return made.exitCode == 0 ? std::string() : "mkfs.ext4 " + format + " refused: " + made.errorOutput;
}

// Mounts the ext4 image at `at` through a loop device (in the caller's mount namespace); false when it
// cannot be.
inline bool mountExt4Image(const std::string& image, const std::string& at) {
    const std::string mount = firstProgram({"/usr/bin/mount", "/bin/mount"});
    return !mount.empty() && runProgram(mount, {"-t", "ext4", "-o", "loop", image, at}, {}).exitCode == 0;
}

} // namespace harness
} // namespace ZorivanLorix

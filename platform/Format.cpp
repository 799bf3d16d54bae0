#include "platform/Format.h"

#include "platform/Devices.h"
#include "platform/DriveTable.h"
#include "platform/LinuxVolumes.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "platform/SimulationState.h"
#include "platform/Tools.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace ZorivanLorix {
namespace platform {

using namespace detail;

namespace {

// Emptying the drive cannot be undone, so before it starts the format makes sure its state can be kept:
// a file can be made beside the state file (the save writes there and renames), and nothing but a file
// stands where the state goes.
bool formatStateKeepable(const Simulation& simulation, std::string& error) {
    const std::string file = formatStateFileOf(simulation);
    error = "cannot keep the simulation's state in " + file;
    std::error_code failure;
    const std::filesystem::file_status status = std::filesystem::status(file, failure);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return false;
    }
    const std::string probe = file + "." + std::to_string(::getpid()) + ".probe";
    std::FILE* written = std::fopen(probe.c_str(), "wb");
    if (!written) {
        return false;
    }
    const bool kept = std::fputs("probe", written) >= 0;
    const bool closed = std::fclose(written) == 0;
    std::remove(probe.c_str());
    if (!kept || !closed) {
        return false;
    }
    error.clear();
    return true;
}

// What keeps a format of the simulated drive at `root` from taking it, as an unmount refuses a busy volume:
// an entry below it that an emptying sparing `kept` cannot take, or whose room it cannot tell it gets back
// (lookAtEmptying); nothing when there is none. The most telling one is named: a file another program holds
// before a name that may not be taken away, and that before a file whose holders cannot be asked.
BusyEntry busyEntryBelow(const std::string& root, const std::string& kept) {
    std::vector<EmptiedEntry> entries;
    lookAtEmptying(root, kept, entries);
    for (const Emptied fate : {Emptied::Held, Emptied::Unremovable, Emptied::Unchecked})
        for (const EmptiedEntry& entry : entries)
            if (entry.fate == fate)
                return {entry.relative, fate};
    return {};
}

// The simulated drive of the letter with its root folder; nothing, with `error` set, when there is none.
std::optional<Drive> simulatedDrive(const Simulation& simulation, char letter, std::string& error) {
    std::optional<Drive> drive = presentDrive(letter);
    if (!simulation.drive(letter) || !drive || !drive->media || drive->root.empty()) {
        error = "no volume for drive " + std::string(1, letter);
        return std::nullopt;
    }
    return drive;
}

int simulatedFormat(const std::shared_ptr<const Simulation>& simulation, char letter,
                    const std::string& fileSystem, const std::string& label, const std::string& kept,
                    std::string& error) {
    const std::optional<Drive> drive = simulatedDrive(*simulation, letter, error);
    if (!drive)
        return -1;
    const SimulatedDrive* simulated = simulation->drive(letter);
    if (simulated->format != 0) {
        error = "the simulated format fails with " + std::to_string(simulated->format);
        return simulated->format;
    }
    const std::string busy = busyEntryBelow(drive->root, kept).relative;
    if (!busy.empty()) {
        error = "the volume is in use: " + drive->root + "/" + busy + " cannot go";
        return -1;
    }
    std::vector<std::string> left;
    if (!formatStateKeepable(*simulation, error))
        return -1;
    if (!emptyFolder(drive->root, kept, left)) {
        error = "cannot empty " + drive->root + ": " +
                (left.empty() ? std::strerror(errno) : left.front() + " stays");
        return -1;
    }
    FormatState state = loadFormatState(simulation);
    state[drive->letter] = Formatted{label, fileSystem};
    if (!saveFormatState(*simulation, state)) {
        error = "cannot keep the simulation's state in " + formatStateFileOf(*simulation);
        return -1;
    }
    return 0;
}

std::string firstOutputLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    return line.empty() ? std::string("no message") : line;
}

int realFormat(char letter, const std::string& fileSystem, const std::string& label, std::string& error) {
    const char upper = upperAscii(std::string(1, letter))[0];
    UsbVolume volume;
    bool found = false;
    for (const UsbVolume& candidate : usbVolumes()) {
        if (candidate.letter == upper) {
            volume = candidate;
            found = true;
            break;
        }
    }
    if (!found || !volume.media) {
        error = "no volume for drive " + std::string(1, upper);
        return -1;
    }
    const std::string device = "/dev/" + volume.name;
    std::string output;
    const bool wasMounted = !volume.mountPoint.empty();
    if (wasMounted)
        releaseFolderLocksOn(volume.mountPoint);
    if (wasMounted && runTool({"udisksctl", "unmount", "--no-user-interaction", "-b", device}, output) != 0) {
        forgetUsbVolumes();
        error = "cannot unmount " + device + ": " + firstOutputLine(output);
        return -1;
    }
    std::vector<std::string> argv{"mkfs.fat", "-F", fileSystem == kFormatFat32 ? "32" : "16", "-n", label};
    // The volume keeps its serial, and with it its file-system UUID and its remembered drive letter.
    const std::uint32_t serial = serialFromUuid(volume.uuid);
    if (serial != 0) {
        char text[9];
        std::snprintf(text, sizeof text, "%08X", serial);
        argv.insert(argv.end(), {"-i", text});
    }
    argv.push_back(device);
    const int status = runTool(argv, output);
    if (status != 0) {
        error = "mkfs.fat failed on " + device + ": " + firstOutputLine(output);
    }
    if (wasMounted) {
        std::string ignored;
        runTool({"udisksctl", "mount", "--no-user-interaction", "-b", device}, ignored);
    }
    forgetUsbVolumes();
    return status;
}

} // namespace

bool isDeviceVolume(char letter) {
    std::optional<Drive> drive = presentDrive(letter);
    if (!drive) {
        return false;
    }
    for (const DeviceNode& node : deviceTree().nodes) {
        if (node.drive == drive->letter) {
            return true;
        }
    }
    return false;
}

BusyEntry entryKeepingVolumeBusy(char letter, const std::string& kept) {
    std::shared_ptr<const Simulation> simulation = activeSimulation();
    std::string error;
    const std::optional<Drive> drive = simulation ? simulatedDrive(*simulation, letter, error) : std::nullopt;
    return drive ? busyEntryBelow(drive->root, kept) : BusyEntry{};
}

bool formatEmptiesEntries(char letter) {
    const std::shared_ptr<const Simulation> simulation = activeSimulation();
    return simulation && simulation->drive(letter) && isDeviceVolume(letter);
}

int formatVolume(char letter, const std::string& fileSystem, const std::string& label, std::string& error,
                 const std::string& kept) {
    error.clear();
    if (fileSystem != kFormatFat32 && fileSystem != kFormatFat) {
        error = "no format for the file system \"" + fileSystem + "\"";
        return -1;
    }
    if (kept.find('/') != std::string::npos || kept == "." || kept == "..") {
        error = "\"" + kept + "\" names no entry of a drive's root";
        return -1;
    }
    if (!isDeviceVolume(letter)) {
        error = "drive " + std::string(1, letter) + " is no volume of a connected device";
        return -1;
    }
    if (std::shared_ptr<const Simulation> simulation = activeSimulation()) {
        return simulatedFormat(simulation, letter, fileSystem, label, kept, error);
    }
    // mkfs makes the whole volume anew at once: nothing on it stays.
    return realFormat(letter, fileSystem, label, error);
}

} // namespace platform
} // namespace ZorivanLorix

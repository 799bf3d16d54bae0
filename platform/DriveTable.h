#pragma once
// One view of the drives for every platform call, whichever machine answers. Internal to platform/.

#include "platform/Platform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ZorivanLorix {
namespace platform {
namespace detail {

struct Drive {
    char letter = 0;
    std::string root; // normal absolute mount folder; empty when the volume is not mounted
    DriveType type = DriveType::Removable;
    bool media = true;
    VolumeInformation volume;
    std::optional<std::int64_t> total; // simulated values; unset: measure the root
    std::optional<std::int64_t> free;
    bool readonly = false;
};

// The drives that exist now, by letter: a drive is present while its root folder exists, or while it
// has no medium (the letter of an empty card reader stays). An unplugged simulated drive is one whose
// root folder is gone.
std::vector<Drive> presentDrives();
std::optional<Drive> presentDrive(char letter);

// Counts the changes this process made to which drives exist (an ejection, a new simulation): a drive
// seen present before the last change must be looked at again.
std::uint32_t driveTableChanges();
void noteDriveTableChange();

// A folder of the simulation with space or write protection of its own.
struct SpaceArea {
    std::string path;
    std::optional<std::int64_t> total;
    std::optional<std::int64_t> free;
    bool readonly = false;
};
// Every present drive's root and every simulated folder that holds the path (normal absolute form),
// the most specific (longest) first.
std::vector<SpaceArea> areasHolding(const std::string& path);
// The same over the areas of a recent look: a drive plugged or pulled less than a second ago (and not by
// this process) may be missed. For answers that a real write would correct on its own, asked for every
// file of a copy.
std::vector<SpaceArea> recentAreasHolding(const std::string& path);

} // namespace detail
} // namespace platform
} // namespace ZorivanLorix

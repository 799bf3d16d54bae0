#pragma once
// What one installation carries from step to step: made by the job that installs (INSTALL_PACKAGE's
// install phase, RESTORE_DEVICE's reinstallation) and handed down to the installers, the extraction and
// the check of the installed files, so that nothing of it outlives the run or reaches another one.

#include <cstdint>
#include <functional>
#include <string>

#include "cli/install/CheckedRoom.h"
#include "cli/install/OwnNamesSeen.h"
#include "cli/install/PackageArchive.h"

namespace ZorivanLorix {

class InstallUpdate;
class ProgressObserver;

// One update as the run installs it: its package and the storage roots it goes below and comes off.
struct UpdatePlacement {
    const InstallUpdate* update = nullptr;
    std::wstring archivePath;
    std::wstring targetRoot;
    std::wstring otherRoot;
};

struct InstallRun {
    // What the files may take below each storage root, as the space check found it.
    CheckedRoom room;
    // Reports that the files lack `missing` bytes of room below `root`, as the job reports a lack of space.
    // A job that gives its room a part to keep free (CheckedRoom::set) sets it: only such a room finds a lack
    // while installing.
    std::function<void(const std::wstring& root, std::int64_t missing)> reportLackOfSpace;
    // The package read last, held open with its index for the next entry: the installers and the check
    // read many entries of each package. Closed when the run ends, and before the downloads are deleted
    // (their room on the disk only comes back once closed).
    PackageArchive archive;
    // The program's own names in the device's folders (beside names, the marks of owed files), each folder
    // read once: what the installers ask of them, and change.
    OwnNamesSeen ownNames;
    // The device file the XML installer's pending working copy belongs to, shared by the installers of
    // the run.
    std::wstring lastXmlTarget;
    // A device file whose edits could not be written back in this run; empty while all went well.
    std::wstring unwrittenXmlTarget;
    // The device's primary storage, where the device files the XML installer edits lie, and the progress
    // the installers report to (none: nothing is reported).
    std::wstring primaryRoot;
    ProgressObserver* observer = nullptr;
};

} // namespace ZorivanLorix

#pragma once
// The pending-action file a run that changes the device keeps at the root of the device's internal
// storage while it works, so that a run cut short is reported at the next start. The command's reader
// writes it, a restore writes it again once it has formatted the device, and the run's orderly end
// removes it only once the run has left the device whole. In between, it must be on the device at
// every moment, also while the storages are emptied.
//
// The file's name, and the name it is written under before it takes that name, are the program's own:
// no package may name them, and whatever stands there is never followed or written through.

#include <cstdint>
#include <string>

#include "cli/core/Constants.h"

namespace ZorivanLorix {

// The temporary name beside the pending-action file, with the ending of every beside copy the program
// writes: a new file is written whole under it, then renamed over the file's name.
inline const std::wstring pendingActionBesideName = std::wstring(indicatorFileName) + besideFileSuffix;

// The pending-action file's path below a storage root ("E:" gives "E:/lorix-action.xml").
std::wstring pendingActionFilePath(const std::wstring& primaryRoot);

// Whether a device path from outside (relative to a storage root) names the pending-action file or its
// beside name, or a path below either as if it were a folder: letters in any ASCII case, in every
// spelling the device path form takes as the same path (see clientPathForm).
bool namesPendingActionFile(const std::wstring& clientPath);

// The pending-action file below a storage root as its file system knows it (device and inode), looked
// at once when made, for the names that reach it other than its own: a FAT volume's short name
// ("LORIX-~1.XML"), a folder link on the way, a second name of the file. The names a package or a
// backup lists are device input like any other: none of them may reach the record.
class PendingActionIdentity {
public:
    explicit PendingActionIdentity(const std::wstring& primaryRoot);
    // Whether the device path `path` (a storage root's path joined with a relative one) reaches the
    // file: the name itself, as a removal or a replacement takes it; with `throughLink`, also through a
    // last link, as a write into the name's file follows it. False while no pending-action file stands.
    bool reachedBy(const std::wstring& path, bool throughLink = false) const;

private:
    bool m_standing = false;
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
};

enum class PendingActionWrite {
    Written,
    // Something other than a regular file stands at the file's name (a folder, a symbolic link, a FIFO,
    // ...): nothing was written there, and the run must not go on to change the device.
    Blocked,
    // The file could not be written (a full or write-protected storage, a drive that is gone); the name
    // holds what it held before.
    Failed,
};

// Puts `content` under `primaryRoot` as the pending-action file. It is written whole under the beside
// name (whatever stood there cleared first, then made anew, never opened through a link) and renamed
// over the file's name, so that the name holds the old file or the whole new one at every moment, also
// when the process is killed. A regular file at the name (a hard link of another file too) is replaced,
// never written into. For a Blocked write, `blocker` (when given) says what stands there ("a folder").
PendingActionWrite writePendingActionFile(const std::wstring& primaryRoot, const std::string& content,
                                          std::wstring* blocker = nullptr);

// Removes the pending-action file below `primaryRoot` when a regular file has its name (nothing else
// there is the program's); true when one went.
bool removePendingActionFile(const std::wstring& primaryRoot);

// The run's change of the device that the file stands for: from the moment a step begins to change the
// device in a way that leaves it unusable until the step is complete (a restore empties the storages or
// copies over the device's files) until the step has completed, the orderly end keeps the file on the
// device, so that a run cancelled or failed part way is reported at the next start as one that was cut
// off. A run that never began such a change, or completed it, has its file removed: the device is as it
// was, or whole.
void beginDeviceChange();
void finishDeviceChange();
bool deviceChangeUnfinished();

} // namespace ZorivanLorix

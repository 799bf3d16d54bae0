#pragma once
// The pending-action file a run that changes the device keeps at the root of the device's internal
// storage while it works, so that a run cut short is reported at the next start. It is written as soon as
// the command is read, and the run changes the device only once it stands there whole; an emptying of the
// storage leaves it where it is, a format that takes it has it put back at once, and the run's orderly end
// removes it only once the run has left the device whole (else it makes sure it is still there).
//
// The file's name, and the names it is written under before it takes that name, are the program's own:
// no package may name them, and whatever stands there is never followed or written through.

#include <cstdint>
#include <string>

#include "cli/core/Constants.h"

namespace ZorivanLorix {

// The one fixed name an earlier version wrote the file under before it took its name: a run of that
// version cut off may have left it, and no package may name it either.
inline const std::wstring formerPendingActionBesideName = std::wstring(indicatorFileName) + besideFileSuffix;

// The pending-action file's path below a storage root ("E:" gives "E:/lorix-action.xml").
std::wstring pendingActionFilePath(const std::wstring& primaryRoot);

// Whether a device path from outside (relative to a storage root) names the pending-action file or a
// name it is written under (its work names "lorix-action.xml.<number>.lorixpart", the former beside
// name), or a path below one of them as if it were a folder: letters in any ASCII case, in every spelling
// the device path form takes as the same path (see clientPathForm).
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
    // The record of an earlier run stands at the name (a regular file): left as it stands until the run
    // begins to change the device (startPendingActionFile).
    Deferred,
    // Something other than a regular file stands at the file's name (a folder, a symbolic link, a FIFO,
    // ...): nothing was written there.
    Blocked,
    // The file could not be written (a read-only folder, a full or write-protected storage, a drive that
    // is gone); the name holds what it held before.
    Failed,
};

// Puts `content` under `primaryRoot` as the pending-action file. It is written whole, and onto the disk,
// under a fresh work name that no one could hold beforehand (platform::createFreshFileAt), then renamed
// over the file's name, so that the name holds the old file or the whole new one at every moment, also
// when the process is killed. A regular file at the name (a hard link of another file too) is replaced,
// never written into. Work files an earlier run cut off left there go first (files only; nothing is
// followed). `why` (when given) says why a write was not done: what stands at the name for a Blocked one
// ("a folder"), the system's reason for a Failed one. Once written, no write of this process empties or
// changes the file, by whatever name it is reached (platform::keepFromWriting), until it is removed.
PendingActionWrite writePendingActionFile(const std::wstring& primaryRoot, const std::string& content,
                                          std::wstring* why = nullptr);

// The run's file at its start. Where no regular file stands at the name, written now as
// writePendingActionFile writes it. Where one does (the record of an earlier run that was cut off), that
// one is left as it stands and kept from every write of the run (Deferred), and the run's own takes its
// place only as the run begins to change the device (beginDeviceChange): a run that changes nothing leaves
// the record it found exactly as it found it, however it ends, killed too.
PendingActionWrite startPendingActionFile(const std::wstring& primaryRoot, const std::string& content,
                                          std::wstring* why = nullptr);

// The description of a report that the file cannot be written at `path`, for the result and `why` that
// writePendingActionFile gave.
std::wstring pendingActionWriteFailure(PendingActionWrite result, const std::wstring& why,
                                       const std::wstring& path);
// Reports that failure as the run's status: the file cannot be written to the device.
void reportPendingActionWriteFailure(PendingActionWrite result, const std::wstring& why,
                                     const std::wstring& path);

// Puts the run's file back after a step that may have taken it or left it otherwise than whole (an
// emptying of the storage, a format): written as writePendingActionFile writes it. A file that cannot be
// put back is logged and remembered for the run's orderly end (pendingActionPutBackFailed), which writes
// it again; the run itself goes on, since the device it has changed has no record either way.
bool putBackPendingActionFile(const std::wstring& primaryRoot, const char* content);
bool pendingActionPutBackFailed();

// Removes the pending-action file below `primaryRoot` when a regular file has its name (nothing else
// there is the program's); true when one went.
bool removePendingActionFile(const std::wstring& primaryRoot);

// The run's change of the device that the file stands for: from the moment a step begins to change the
// device in a way that leaves it unusable until the step is complete (a restore empties the storages or
// copies over the device's files) until the step has completed, the orderly end keeps the file on the
// device, so that a run cancelled or failed part way is reported at the next start as one that was cut
// off. A run that never began such a change, or completed it, has its file removed: the device is as it
// was, or whole. The change begins only with the run's own file on the device: where the run found the
// record of an earlier one and left it (startPendingActionFile), its own is written over it here, and
// beginDeviceChange answers false, after the report, when it cannot be: nothing may change then. This is
// the one gate: the job of every command that writes the file and changes the device passes it before its
// first change of the device, whatever that change is (a removal, a write, a new folder, an emptying).
bool beginDeviceChange();
void finishDeviceChange();
bool deviceChangeUnfinished();
// Whether the record the run found still stands in place of its own: the run has changed nothing.
bool foundPendingActionFileKept();
// A run starts with no change of the device under way, no record found and no file that could not be put
// back.
void resetDeviceChange();

} // namespace ZorivanLorix

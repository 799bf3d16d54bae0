#include "cli/device/PendingActionFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "cli/core/BackendLogger.h"
#include "cli/core/ConfinedPaths.h"
#include "cli/core/Constants.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/PathText.h"
#include "cli/core/ResultCodes.h"
#include "cli/core/StatusXml.h"
#include "cli/core/SystemQueries.h"
#include "cli/core/TextEdits.h"
#include "cli/core/Utf8Text.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

bool g_deviceChangeUnfinished = false;
// A put-back of the file failed during this run (putBackPendingActionFile).
bool g_putBackFailed = false;
// The record of an earlier run that this run found and left in place of its own, until its change begins.
struct FoundRecord {
    bool kept = false;
    std::wstring primaryRoot;
    std::string content; // the run's own, written when its change begins
};
FoundRecord g_found;
// This run has written its own file (and not removed it since): what stands at the name is its own.
bool g_ownWritten = false;

// What stands at a device path, the entry itself (a final link is the link); false when the look fails
// otherwise than on a name under which nothing stands.
bool standingAt(const std::wstring& path, platform::EntryKind& kind) {
    platform::EntryLook look;
    if (!platform::lookAtEntry(toDiskName(path), look))
        return false;
    kind = look.kind;
    return true;
}

// What stands in the way of the file, as a report names it; empty for what does not.
std::wstring blockerName(platform::EntryKind kind) {
    switch (kind) {
    case platform::EntryKind::Folder:
        return L"a folder";
    case platform::EntryKind::Link:
        return L"a symbolic link";
    case platform::EntryKind::Other:
        return L"a special file (a FIFO or a device)";
    case platform::EntryKind::None:
    case platform::EntryKind::File:
        break;
    }
    return std::wstring();
}

// A name at a storage root, the root as the command gave it ("E:", "E:\\").
std::wstring atRoot(const std::wstring& root, const wchar_t* name) {
    return !root.empty() && isPathSeparator(root.back()) ? root + name
                                                         : joinDevicePath(root, name, PathJoin::slash);
}

// A work name of the file: "lorix-action.xml.<number>.lorixpart", letters in any ASCII case.
bool isPendingActionWorkName(const std::wstring& name) {
    static const std::wstring start = toUpperAscii(std::wstring(indicatorFileName) + L".");
    static const std::wstring end = toUpperAscii(partFileSuffix);
    const std::wstring upper = toUpperAscii(name);
    if (upper.size() <= start.size() + end.size() || upper.compare(0, start.size(), start) != 0 ||
        upper.compare(upper.size() - end.size(), end.size(), end) != 0)
        return false;
    // Between them, the number alone (see isWorkName).
    const std::wstring number = name.substr(start.size(), name.size() - start.size() - end.size());
    return number.find(L'.') == std::wstring::npos && isWorkName(number + partFileSuffix);
}

bool isPendingActionName(const std::wstring& step) {
    // Asked of every file a backup restores.
    static const std::wstring name = toUpperAscii(indicatorFileName);
    static const std::wstring formerBesideName = toUpperAscii(formerPendingActionBesideName);
    const std::wstring upper = toUpperAscii(step);
    return upper == name || upper == formerBesideName || isPendingActionWorkName(step);
}

// What a run cut off while it wrote the file left beside it: its work files, and the former beside name.
// Only a regular file goes, as an entry of its own (never anything a link leads to); whatever else stands
// under such a name is no one's work file, and no name the file is written under now.
void removeLeftWorkFiles(const std::wstring& primaryRoot) {
    std::vector<std::wstring> files;
    Directory_new(primaryRoot, true).listFilePaths(false, files);
    for (const std::wstring& file : files) {
        const std::wstring name = lastPathComponent(file);
        if (!isPendingActionWorkName(name) && name != formerPendingActionBesideName)
            continue;
        const std::wstring leftover = atRoot(primaryRoot, name.c_str());
        platform::EntryKind kind = platform::EntryKind::None;
        if (standingAt(leftover, kind) && kind == platform::EntryKind::File &&
            platform::removeEntry(toDiskName(leftover)))
            logLine(L"Removed what a run cut off left of its pending-action file: " + leftover);
    }
}

// Makes a work file under a fresh name (never one that stands there, never through a link) and puts the
// whole content into it, on the disk before it takes the file's name. `made` gets its name; `error` the
// system's reason of a failure.
bool writeWorkFile(const std::wstring& primaryRoot, const std::string& content, std::wstring& made,
                   int& error) {
    const int folder = platform::openOutsideFolder(toDiskName(primaryRoot), false);
    if (folder < 0) {
        error = errno;
        return false;
    }
    std::string name;
    const platform::OutsideFile file = platform::createFreshFileAt(
        folder, [] { return toUtf8(workNameBeside(indicatorFileName)); }, name);
    error = file.error;
    if (!file.ok()) {
        ::close(folder);
        return false;
    }
    made = fromUtf8(name);
    bool written = content.empty() || platform::writeWholeAt(file.fd, 0, content.data(), content.size());
    if (written && ::fsync(file.fd) != 0)
        written = false;
    if (!written)
        error = errno;
    if (::close(file.fd) != 0 && written) {
        error = errno;
        written = false;
    }
    if (!written)
        ::unlinkat(folder, name.c_str(), 0);
    ::close(folder);
    return written;
}

} // namespace

std::wstring pendingActionFilePath(const std::wstring& primaryRoot) {
    return atRoot(primaryRoot, indicatorFileName);
}

bool namesPendingActionFile(const std::wstring& clientPath) {
    // The file lies at the storage's root: the form's first step decides.
    return isPendingActionName(firstStepForm(clientPath));
}

PendingActionIdentity::PendingActionIdentity(const std::wstring& primaryRoot) {
    platform::EntryLook look;
    m_standing = platform::lookAtEntry(toDiskName(pendingActionFilePath(primaryRoot)), look) &&
                 look.kind == platform::EntryKind::File;
    m_device = look.device;
    m_inode = look.inode;
}

bool PendingActionIdentity::reachedBy(const std::wstring& path, bool throughLink) const {
    platform::EntryLook look;
    const auto lookAt = throughLink ? platform::lookThroughEntry : platform::lookAtEntry;
    return m_standing && lookAt(toDiskName(path), look) && look.kind == platform::EntryKind::File &&
           look.device == m_device && look.inode == m_inode;
}

PendingActionWrite writePendingActionFile(const std::wstring& primaryRoot, const std::string& content,
                                          std::wstring* why) {
    const std::wstring path = pendingActionFilePath(primaryRoot);
    // Whatever stands in the way is named as it stands before the write, or as it took the name meanwhile.
    const auto blocked = [&](platform::EntryKind kind) {
        const std::wstring name = blockerName(kind);
        if (name.empty())
            return false;
        logLine(L"The pending-action file cannot be written: " + name + L" stands at " + path);
        if (why)
            *why = name;
        return true;
    };
    const auto failed = [&](const std::wstring& reason) {
        logLine(L"The pending-action file could not be written: " + path + L" (" + reason + L")");
        if (why)
            *why = reason;
        return PendingActionWrite::Failed;
    };
    platform::EntryKind kind = platform::EntryKind::None;
    errno = 0;
    if (!standingAt(path, kind))
        return failed(errno != 0 ? lastErrorText() : std::wstring(L"the drive cannot be reached"));
    if (blocked(kind))
        return PendingActionWrite::Blocked;
    if (platform::isWriteProtected(toDiskName(primaryRoot)))
        return failed(L"the drive is write-protected");
    removeLeftWorkFiles(primaryRoot);
    std::wstring made;
    int error = 0;
    if (!writeWorkFile(primaryRoot, content, made, error))
        return failed(systemErrorText(error));
    const std::wstring work = atRoot(primaryRoot, made.c_str());
    if (!platform::renameEntry(toDiskName(work), toDiskName(path))) {
        error = errno;
        platform::removeEntry(toDiskName(work));
        if (standingAt(path, kind) && blocked(kind))
            return PendingActionWrite::Blocked;
        return failed(systemErrorText(error));
    }
    // From here no write of the run's may change it, by whatever name it is reached.
    platform::keepFromWriting(toDiskName(path));
    g_ownWritten = true;
    return PendingActionWrite::Written;
}

PendingActionWrite startPendingActionFile(const std::wstring& primaryRoot, const std::string& content,
                                          std::wstring* why) {
    platform::EntryKind kind = platform::EntryKind::None;
    const std::wstring path = pendingActionFilePath(primaryRoot);
    if (g_found.kept && g_found.primaryRoot == primaryRoot) {
        g_found.content = content;
        return PendingActionWrite::Deferred;
    }
    if (g_ownWritten || !standingAt(path, kind) || kind != platform::EntryKind::File)
        return writePendingActionFile(primaryRoot, content, why);
    logLine(L"The pending-action file of an earlier run stands on the device: it stays as it is until this "
            L"run begins to change the device.");
    g_found = FoundRecord{true, primaryRoot, content};
    platform::keepFromWriting(toDiskName(path));
    return PendingActionWrite::Deferred;
}

std::wstring pendingActionWriteFailure(PendingActionWrite result, const std::wstring& why,
                                       const std::wstring& path) {
    if (result == PendingActionWrite::Blocked)
        return L"The pending-action file cannot be written: " + why + L" stands at " + path + L"!";
    return L"The pending-action file cannot be written to " + path + L": " + why + L"!";
}

void reportPendingActionWriteFailure(PendingActionWrite result, const std::wstring& why,
                                     const std::wstring& path) {
    StatusXml::instance().reportFailure({100, pendingActionWriteFailure(result, why, path)},
                                        exitCodeExtractDeviceWriteFailed,
                                        {{fileKey, path}, {fileNameKey, path}});
}

bool putBackPendingActionFile(const std::wstring& primaryRoot, const char* content) {
    if (writePendingActionFile(primaryRoot, content ? std::string(content) : std::string()) ==
        PendingActionWrite::Written)
        return true;
    logLine(L"The pending-action file could not be put back; the run goes on, and its end writes it "
            L"again: " +
            pendingActionFilePath(primaryRoot));
    g_putBackFailed = true;
    return false;
}

bool pendingActionPutBackFailed() {
    return g_putBackFailed;
}

bool removePendingActionFile(const std::wstring& primaryRoot) {
    const std::wstring path = pendingActionFilePath(primaryRoot);
    platform::EntryKind kind = platform::EntryKind::None;
    const bool removed = standingAt(path, kind) && kind == platform::EntryKind::File &&
                         platform::removeEntry(toDiskName(path));
    if (removed) {
        platform::stopKeepingFromWriting();
        g_ownWritten = false;
    }
    return removed;
}

bool beginDeviceChange() {
    if (g_found.kept) {
        std::wstring why;
        const PendingActionWrite written = writePendingActionFile(g_found.primaryRoot, g_found.content, &why);
        if (written != PendingActionWrite::Written) {
            reportPendingActionWriteFailure(written, why, pendingActionFilePath(g_found.primaryRoot));
            return false;
        }
        logLine(L"The run begins to change the device: its pending-action file takes the place of the one "
                L"it found.");
        g_found = FoundRecord();
    }
    g_deviceChangeUnfinished = true;
    return true;
}

void finishDeviceChange() {
    g_deviceChangeUnfinished = false;
}

bool deviceChangeUnfinished() {
    return g_deviceChangeUnfinished;
}

bool foundPendingActionFileKept() {
    return g_found.kept;
}

void resetDeviceChange() {
    g_deviceChangeUnfinished = false;
    g_putBackFailed = false;
    g_found = FoundRecord();
    g_ownWritten = false;
}

} // namespace ZorivanLorix

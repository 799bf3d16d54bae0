#include "cli/device/PendingActionFile.h"

#include <unistd.h>

#include "cli/core/BackendLogger.h"
#include "cli/core/ConfinedPaths.h"
#include "cli/core/Constants.h"
#include "cli/core/PathText.h"
#include "cli/core/TextEdits.h"
#include "cli/core/Utf8Text.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

bool g_deviceChangeUnfinished = false;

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

// Makes the beside file anew (never one that stands there, never through a link) and puts the whole
// content into it, on the disk before it takes the file's name.
bool writeBeside(const std::wstring& primaryRoot, const std::string& content) {
    const int folder = platform::openOutsideFolder(toDiskName(primaryRoot), false);
    if (folder < 0)
        return false;
    const platform::OutsideFile file =
        platform::openOutsideFileAt(folder, toUtf8(pendingActionBesideName), platform::OpenUse::CreateNew);
    ::close(folder);
    if (!file.ok())
        return false;
    const bool written =
        (content.empty() || platform::writeWholeAt(file.fd, 0, content.data(), content.size())) &&
        ::fsync(file.fd) == 0;
    return ::close(file.fd) == 0 && written;
}

// A name at a storage root, the root as the command gave it ("E:", "E:\\").
std::wstring atRoot(const std::wstring& root, const wchar_t* name) {
    return !root.empty() && isPathSeparator(root.back()) ? root + name
                                                         : joinDevicePath(root, name, PathJoin::slash);
}

bool isPendingActionName(const std::wstring& step) {
    const std::wstring upper = toUpperAscii(step);
    return upper == toUpperAscii(indicatorFileName) || upper == toUpperAscii(pendingActionBesideName);
}

} // namespace

std::wstring pendingActionFilePath(const std::wstring& primaryRoot) {
    return atRoot(primaryRoot, indicatorFileName);
}

bool namesPendingActionFile(const std::wstring& clientPath) {
    // The file lies at the storage's root: the form's first step decides.
    const std::wstring form = clientPathForm(clientPath);
    return isPendingActionName(form.substr(0, form.find(L'/')));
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
                                          std::wstring* blocker) {
    const std::wstring path = pendingActionFilePath(primaryRoot);
    const std::wstring beside = atRoot(primaryRoot, pendingActionBesideName.c_str());
    // Whatever stands in the way is named as it stands before the write, or as it took the name meanwhile.
    const auto blocked = [&](platform::EntryKind kind) {
        const std::wstring name = blockerName(kind);
        if (name.empty())
            return false;
        logLine(L"The pending-action file cannot be written: " + name + L" stands at " + path);
        if (blocker)
            *blocker = name;
        return true;
    };
    platform::EntryKind kind = platform::EntryKind::None;
    const bool seen = standingAt(path, kind);
    if (seen && blocked(kind))
        return PendingActionWrite::Blocked;
    // The beside name is cleared of whatever a run cut off (or anyone else) left there, links and folders
    // too, before the file is made anew under it.
    if (!seen || !platform::clearEntry(toDiskName(beside)) || !writeBeside(primaryRoot, content) ||
        !platform::renameEntry(toDiskName(beside), toDiskName(path))) {
        logLine(L"The pending-action file could not be written: " + path);
        platform::removeEntry(toDiskName(beside));
        return standingAt(path, kind) && blocked(kind) ? PendingActionWrite::Blocked
                                                       : PendingActionWrite::Failed;
    }
    return PendingActionWrite::Written;
}

bool removePendingActionFile(const std::wstring& primaryRoot) {
    const std::wstring path = pendingActionFilePath(primaryRoot);
    platform::EntryKind kind = platform::EntryKind::None;
    return standingAt(path, kind) && kind == platform::EntryKind::File &&
           platform::removeEntry(toDiskName(path));
}

void beginDeviceChange() {
    g_deviceChangeUnfinished = true;
}

void finishDeviceChange() {
    g_deviceChangeUnfinished = false;
}

bool deviceChangeUnfinished() {
    return g_deviceChangeUnfinished;
}

} // namespace ZorivanLorix

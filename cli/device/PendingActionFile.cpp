#include "cli/device/PendingActionFile.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/core/BackendLogger.h"
#include "cli/core/ConfinedPaths.h"
#include "cli/core/Constants.h"
#include "cli/core/NativePaths.h"
#include "cli/core/PathText.h"
#include "cli/core/TextEdits.h"
#include "cli/core/Utf8Text.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

bool g_deviceChangeUnfinished = false;

enum class Standing { Nothing, RegularFile, Folder, Link, Fifo, Special, Unknown };

// What stands at a device path, the entry itself (a final link is the link).
Standing standingAt(const std::wstring& path) {
    const std::string native = nativeEntryPath(path);
    struct stat info {};
    if (native.empty())
        return Standing::Unknown;
    if (::lstat(native.c_str(), &info) != 0)
        return errno == ENOENT ? Standing::Nothing : Standing::Unknown;
    if (S_ISREG(info.st_mode))
        return Standing::RegularFile;
    if (S_ISDIR(info.st_mode))
        return Standing::Folder;
    if (S_ISLNK(info.st_mode))
        return Standing::Link;
    return S_ISFIFO(info.st_mode) ? Standing::Fifo : Standing::Special;
}

// What stands in the way of the file, as a report names it; empty for what does not.
std::wstring blockerName(Standing standing) {
    switch (standing) {
    case Standing::Folder:
        return L"a folder";
    case Standing::Link:
        return L"a symbolic link";
    case Standing::Fifo:
        return L"a FIFO";
    case Standing::Special:
        return L"a special file";
    default:
        return std::wstring();
    }
}

// Clears the beside name of whatever a run cut off (or anyone else) left there, links and folders too.
bool clearBesideName(const std::wstring& beside) {
    switch (standingAt(beside)) {
    case Standing::Nothing:
        return true;
    case Standing::Unknown:
        return false;
    case Standing::Folder:
        return platform::removeFolderTree(toUtf8(beside));
    default:
        return platform::removeEntry(toUtf8(beside));
    }
}

// Makes the beside file anew (never one that stands there, never through a link) and puts the whole
// content into it, on the disk before it takes the file's name.
bool writeBeside(const std::wstring& primaryRoot, const std::string& content) {
    const int folder = platform::openOutsideFolder(toUtf8(primaryRoot), false);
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

PendingActionWrite writePendingActionFile(const std::wstring& primaryRoot, const std::string& content,
                                          std::wstring* blocker) {
    const std::wstring path = pendingActionFilePath(primaryRoot);
    const std::wstring beside = atRoot(primaryRoot, pendingActionBesideName.c_str());
    // Whatever stands in the way is named as it stands before the write, or as it took the name meanwhile.
    const auto blocked = [&](Standing standing) {
        const std::wstring name = blockerName(standing);
        if (name.empty())
            return false;
        logLine(L"The pending-action file cannot be written: " + name + L" stands at " + path);
        if (blocker)
            *blocker = name;
        return true;
    };
    const Standing standing = standingAt(path);
    if (blocked(standing))
        return PendingActionWrite::Blocked;
    if (standing == Standing::Unknown || !clearBesideName(beside) || !writeBeside(primaryRoot, content) ||
        !platform::renameEntry(toUtf8(beside), toUtf8(path))) {
        logLine(L"The pending-action file could not be written: " + path);
        platform::removeEntry(toUtf8(beside));
        return blocked(standingAt(path)) ? PendingActionWrite::Blocked : PendingActionWrite::Failed;
    }
    return PendingActionWrite::Written;
}

bool removePendingActionFile(const std::wstring& primaryRoot) {
    const std::wstring path = pendingActionFilePath(primaryRoot);
    return standingAt(path) == Standing::RegularFile && platform::removeEntry(toUtf8(path));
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

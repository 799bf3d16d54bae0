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

enum class Standing { Nothing, RegularFile, Other, Unknown };

// What stands at a device path, the entry itself (a final link is the link); `kind` names anything other
// than a regular file.
Standing standingAt(const std::wstring& path, std::wstring& kind) {
    const std::string native = nativeEntryPath(path);
    struct stat info {};
    if (native.empty())
        return Standing::Unknown;
    if (::lstat(native.c_str(), &info) != 0)
        return errno == ENOENT ? Standing::Nothing : Standing::Unknown;
    if (S_ISREG(info.st_mode))
        return Standing::RegularFile;
    if (S_ISDIR(info.st_mode))
        kind = L"a folder";
    else if (S_ISLNK(info.st_mode))
        kind = L"a symbolic link";
    else if (S_ISFIFO(info.st_mode))
        kind = L"a FIFO";
    else
        kind = L"a special file";
    return Standing::Other;
}

// Clears the beside name of whatever a run cut off (or anyone else) left there, links and folders too.
bool clearBesideName(const std::wstring& beside) {
    std::wstring kind;
    switch (standingAt(beside, kind)) {
    case Standing::Nothing:
        return true;
    case Standing::Unknown:
        return false;
    case Standing::RegularFile:
        return platform::removeEntry(toUtf8(beside));
    case Standing::Other:
        break;
    }
    return kind == L"a folder" ? platform::removeFolderTree(toUtf8(beside)) : platform::removeEntry(toUtf8(beside));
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
    const bool written = (content.empty() || platform::writeWholeAt(file.fd, 0, content.data(), content.size())) &&
                         ::fsync(file.fd) == 0;
    return ::close(file.fd) == 0 && written;
}

bool isPendingActionName(const std::wstring& step) {
    const std::wstring upper = toUpperAscii(step);
    return upper == toUpperAscii(indicatorFileName) || upper == toUpperAscii(pendingActionBesideName);
}

} // namespace

std::wstring pendingActionFilePath(const std::wstring& primaryRoot) {
    return joinDevicePath(primaryRoot, indicatorFileName, PathJoin::slash);
}

bool namesPendingActionFile(const std::wstring& clientPath) {
    // The file lies at the storage's root: the form's first step decides.
    const std::wstring form = clientPathForm(clientPath);
    return isPendingActionName(form.substr(0, form.find(L'/')));
}

PendingActionWrite writePendingActionFile(const std::wstring& primaryRoot, const std::string& content,
                                          std::wstring* blocker) {
    const std::wstring path = pendingActionFilePath(primaryRoot);
    const std::wstring beside = joinDevicePath(primaryRoot, pendingActionBesideName, PathJoin::slash);
    std::wstring kind;
    const Standing standing = standingAt(path, kind);
    if (standing == Standing::Other) {
        logLine(L"The pending-action file cannot be written: " + kind + L" stands at " + path);
        if (blocker)
            *blocker = kind;
        return PendingActionWrite::Blocked;
    }
    if (standing == Standing::Unknown || !clearBesideName(beside) || !writeBeside(primaryRoot, content) ||
        !platform::renameEntry(toUtf8(beside), toUtf8(path))) {
        logLine(L"The pending-action file could not be written: " + path);
        platform::removeEntry(toUtf8(beside));
        // What took the name meanwhile is named as it would have been before the write.
        if (standingAt(path, kind) == Standing::Other) {
            if (blocker)
                *blocker = kind;
            return PendingActionWrite::Blocked;
        }
        return PendingActionWrite::Failed;
    }
    return PendingActionWrite::Written;
}

bool removePendingActionFile(const std::wstring& primaryRoot) {
    const std::wstring path = pendingActionFilePath(primaryRoot);
    std::wstring kind;
    return standingAt(path, kind) == Standing::RegularFile && platform::removeEntry(toUtf8(path));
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

/*
 * Takes a package address apart, derives from it the local name and path of the download, and
 * checks, renames and removes the files kept there. The size checks share one helper that opens
 * the file, and a digest is computed only after the size has matched. A failed check comes back as
 * false, zero or an empty name; nothing here throws on its own account or retries.
 */
#include "cli/install/DownloadItem.h"

#include <sys/stat.h>
#include <unistd.h>

#include "cli/core/BackendLogger.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/MD5.h"
#include "cli/core/NativePaths.h"
#include "cli/core/PackageEntries.h"
#include "cli/core/TextEdits.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

UrlParts UrlParts::parse(const std::wstring& url) {
    UrlParts parts;
    std::size_t colon = url.find(L':');
    std::size_t marker = url.find(L"://");
    if (colon == std::wstring::npos || marker == std::wstring::npos)
        return parts;
    std::size_t hostStart = marker + 3;
    std::size_t slash = url.find(L'/', hostStart);
    if (slash == std::wstring::npos)
        return parts;
    std::size_t question = url.find(L'?', slash);
    if (question == std::wstring::npos)
        return parts;
    parts.scheme = url.substr(0, colon);
    parts.host = url.substr(hostStart, slash - hostStart);
    parts.path = url.substr(slash, question - slash);
    parts.pathAndQuery = parts.path + url.substr(question);
    return parts;
}

bool UrlParts::isValidHttp() const {
    return !scheme.empty() && toUpperAscii(scheme) == L"HTTP" && !host.empty() && !path.empty();
}

std::wstring localPackageName(const std::wstring& url) {
    UrlParts parts = UrlParts::parse(url);
    std::size_t last = parts.path.rfind(L'/');
    if (last == std::wstring::npos)
        return std::wstring();
    std::wstring name = parts.path.substr(last + 1);
    // The name is appended to a folder path, so one that could lead out of that folder counts as
    // none.
    if (name.empty() || name == L"." || name == L".." || name.find_first_of(L"\\:") != std::wstring::npos)
        return std::wstring();
    return name;
}

// Built from the current temp folder on each call, not from m_folder.
std::wstring DownloadItem::localFilePath() const {
    return tempFolder() + L"/" + localPackageName(m_url);
}

namespace {

// The size of a file we can open for reading; -1 when we cannot.
std::int64_t openedSize(const std::wstring& path) {
    const platform::OutsideFile file = platform::openOutsideFile(toDiskName(path), platform::OpenUse::Read);
    if (!file.ok())
        return -1;
    ::close(file.fd);
    return file.size;
}

} // namespace

DownloadItem downloadItemOf(const ContentDescription& content) {
    DownloadItem item;
    item.setFolder(tempFolder());
    item.setFileSize(content.fileSize);
    item.setFileSizeUncompressed(content.fileSizeUncompressed);
    item.setMd5(content.md5);
    item.setUrl(content.url);
    return item;
}

bool fileExists(const std::wstring& path) {
    std::string native = nativePath(path);
    struct stat info;
    return !native.empty() && ::stat(native.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool hasExpectedSize(const std::wstring& path, std::int64_t expected) {
    std::int64_t size = openedSize(path);
    // Without the first test an expected size of -1 would match a file that cannot be opened.
    return size >= 0 && size == expected;
}

std::int64_t streamFileSize(const std::wstring& path) {
    std::int64_t size = openedSize(path);
    // A caller cannot tell an empty file from an unreadable one by this result.
    return size < 0 ? 0 : size;
}

bool checkDownloadedFile(const std::wstring& path, std::int64_t expectedSize,
                         const std::wstring& expectedMd5) {
    // The cheap size comparison spares reading a whole package that is incomplete anyway.
    if (!hasExpectedSize(path, expectedSize))
        return false;
    return digestsAgree(md5OfFile(path), expectedMd5);
}

bool digestsAgree(const std::wstring& computed, const std::wstring& expectedMd5) {
    std::wstring expected = toUpperAscii(expectedMd5);
    // An empty computed digest never agrees, not even with an empty expected one.
    if (!computed.empty() && toUpperAscii(computed) == expected)
        return true;
    logLine(L"MD5 NOT agree!!! ");
    logLine(L"Server MD5: " + expected);
    logLine(L"Computed MD5: " + computed);
    return false;
}

bool renameDownloadedFile(const std::wstring& source, const std::wstring& target) {
    if (!replaceFileByRename(source, target, OldTarget::RemovedFirst)) {
        logLine(L"Downloader: rename from " + source + L" to " + target + L" fail!");
        return false;
    }
    return true;
}

void removeFileAndDescriptor(const std::wstring& path) {
    // With an empty path the second removal would aim at a file named just ".xml".
    if (path.empty())
        return;
    platform::removeEntry(toDiskName(path));
    platform::removeEntry(toDiskName(path + L".xml"));
}

} // namespace ZorivanLorix

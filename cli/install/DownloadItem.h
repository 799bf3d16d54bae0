#pragma once
// One package download as the jobs describe it, the parts of a package address, and the checks, moves
// and removals of the downloaded files. Nothing here touches the network or reports a status.

#include <cstdint>
#include <string>

namespace ZorivanLorix {

struct ContentDescription;

struct UrlParts {
    std::wstring scheme;
    std::wstring host; // everything between "://" and the path, an explicit ":port" included
    std::wstring path;
    std::wstring pathAndQuery;

    // All four parts stay empty unless the address has ":", "://", a "/" after the host and a "?".
    static UrlParts parse(const std::wstring& url);
    bool isValidHttp() const;
};

// The file name a package is kept under in the download folder: the last segment of the address's path,
// without the query. Empty when the address yields no usable name (no path, a name ending in "/", ".",
// "..", or a name holding a separator or a drive colon). Every place that names a package file uses it.
std::wstring localPackageName(const std::wstring& url);

class DownloadItem {
public:
    DownloadItem() = default;

    const std::wstring& folder() const { return m_folder; }
    void setFolder(const std::wstring& folder) { m_folder = folder; }
    const std::wstring& url() const { return m_url; }
    void setUrl(const std::wstring& url) { m_url = url; }
    const std::wstring& md5() const { return m_md5; }
    void setMd5(const std::wstring& md5) { m_md5 = md5; }
    std::int64_t fileSize() const { return m_fileSize; }
    void setFileSize(std::int64_t size) { m_fileSize = size; }
    std::int64_t fileSizeUncompressed() const { return m_fileSizeUncompressed; }
    void setFileSizeUncompressed(std::int64_t size) { m_fileSizeUncompressed = size; }
    const std::wstring& packageId() const { return m_packageId; }
    void setPackageId(const std::wstring& id) { m_packageId = id; }

    // The run's download folder, "/", and the package's local name: the final name of the download.
    std::wstring localFilePath() const;

private:
    std::wstring m_folder;
    std::wstring m_url;
    std::wstring m_md5;
    std::int64_t m_fileSize = 0;
    std::int64_t m_fileSizeUncompressed = 0;
    std::wstring m_packageId;
};

// The download of the package `content` describes (its address, sizes and digest) into the run's
// download folder.
DownloadItem downloadItemOf(const ContentDescription& content);

bool fileExists(const std::wstring& path);
// Sizes are compared in full 64 bits.
bool hasExpectedSize(const std::wstring& path, std::int64_t expected);
// The file's size, 0 when it cannot be opened.
std::int64_t streamFileSize(const std::wstring& path);
// Size first, then the MD5 digest without regard to letter case.
bool checkDownloadedFile(const std::wstring& path, std::int64_t expectedSize,
                         const std::wstring& expectedMd5);
// Compares a computed digest with the expected one without regard to letter case; a mismatch is logged
// with both digests.
bool digestsAgree(const std::wstring& computed, const std::wstring& expectedMd5);
// Replaces the target by the source, the old target going first; a failure is logged.
bool renameDownloadedFile(const std::wstring& source, const std::wstring& target);
// Deletes the file and its ".xml" descriptor; failures are ignored.
void removeFileAndDescriptor(const std::wstring& path);

} // namespace ZorivanLorix

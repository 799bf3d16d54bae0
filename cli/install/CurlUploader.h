#pragma once
// The transport of the device report upload: checks that the upload address answers, keeps the files
// to send, sends them one by one under a unique remote name over one libcurl easy handle, and deletes
// the local copies that may go. It reports nothing to the GUI; its results are return codes.
//
// Only http, https, ftp and ftps are spoken (redirects included), certificates are verified, and a
// transfer counts as delivered only when the server accepted it: an HTTP or FTP answer of 400 or more
// keeps the local file.

#include <cstddef>
#include <map>
#include <string>

namespace ZorivanLorix {

// What the upload of one file needs: the local path (the key of the uploader's list), whether it stays
// after a successful upload ("0" means it is deleted), and the address it goes to.
struct UploadEntry {
    std::wstring doNotDelete;
    std::wstring address;
};

class CurlUploader {
public:
    CurlUploader();
    ~CurlUploader();
    CurlUploader(const CurlUploader&) = delete;
    CurlUploader& operator=(const CurlUploader&) = delete;

    // 0 ready; 1 when the address is empty, no handle can be made or the address does not answer the
    // probe; -1 when already initialised (nothing changes).
    int init(const std::wstring& baseAddress);
    // 0 queued (a path queued before keeps its first entry); 1 not initialised; -1 empty path or no such
    // file. A non-empty own address is used for this file when it answers the probe.
    int addFile(const std::wstring& path, const std::wstring& doNotDelete, const std::wstring& ownAddress);
    // 1 not initialised; 0 when every queued file was delivered (also for none); -1 at the first file
    // that was not: the files after it are neither sent nor deleted.
    int uploadAll();
    // 0 when a transfer to the address completes, whatever the server answers; -1 otherwise.
    int checkUrl(const std::wstring& address);
    // 0 when the file was delivered to address + "/" + a unique name + "__" + its file name; -1 otherwise.
    int uploadFile(const std::wstring& path, const std::wstring& address);
    void cleanup();

    const std::map<std::wstring, UploadEntry>& entries() const { return m_entries; }
    bool initialised() const { return m_initialised; }

private:
    int uploadEntries();

    std::map<std::wstring, UploadEntry> m_entries;
    bool m_initialised = false;
    void* m_handle = nullptr; // CURL*
    std::wstring m_baseAddress;
    bool m_globalInit = false;
};

// The remote name of a local file: the unique prefix, "__" and the file name (the text after the last
// separator), percent-encoded so that no character of a local name changes the address it is sent to.
std::string remoteFileName(const std::wstring& localPath, const std::wstring& uniqueName);
// The address without the user name and password it may carry, for the log.
std::wstring addressForLog(const std::wstring& address);
// 0 when the file's status can be read, -1 otherwise.
int statFileExists(const std::wstring& path);
// libcurl's read function: reads from an open FILE*.
std::size_t curlReadCallback(char* buffer, std::size_t size, std::size_t count, void* stream);

} // namespace ZorivanLorix

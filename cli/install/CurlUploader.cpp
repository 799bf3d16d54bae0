#include "cli/install/CurlUploader.h"

#include <cstdio>
#include <sys/stat.h>

#include <curl/curl.h>

#include "cli/core/BackendLogger.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/NativePaths.h"
#include "cli/core/Numbers.h"
#include "cli/core/Utf8Text.h"

namespace ZorivanLorix {

namespace {

// Report files may only leave by these; a scheme such as file:// or a redirect to one would read or
// write somewhere no one meant.
constexpr char kAllowedProtocols[] = "http,https,ftp,ftps";

CURL* handleOf(void* handle) {
    return static_cast<CURL*>(handle);
}

// Without a write function libcurl prints what the server answers to standard output, which carries
// the back end's documents to the GUI.
std::size_t discardAnswer(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

void applyCommonOptions(CURL* curl) {
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardAnswer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
}

std::string nativeOf(const std::wstring& path) {
    return nativePath(path);
}

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

std::string percentEncode(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0x0F];
        }
    }
    return out;
}

} // namespace

std::string remoteFileName(const std::wstring& localPath, const std::wstring& uniqueName) {
    // The device's folder listings join with "\", so the name ends at either separator: only the file
    // name travels, never the local folders.
    return percentEncode(toUtf8(uniqueName + L"__" + fileNameFromPath(localPath, L"/")));
}

std::wstring addressForLog(const std::wstring& address) {
    const std::size_t marker = address.find(L"://");
    const std::size_t authority = marker == std::wstring::npos ? 0 : marker + 3;
    std::size_t end = address.find_first_of(L"/?#", authority);
    if (end == std::wstring::npos)
        end = address.size();
    const std::size_t at = address.rfind(L'@', end == 0 ? 0 : end - 1);
    if (at == std::wstring::npos || at < authority || at >= end)
        return address;
    return address.substr(0, authority) + L"***" + address.substr(at);
}

int statFileExists(const std::wstring& path) {
    const std::string native = nativeOf(path);
    struct stat info;
    if (native.empty() || ::stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return 0;
}

std::size_t curlReadCallback(char* buffer, std::size_t size, std::size_t count, void* stream) {
    std::FILE* file = static_cast<std::FILE*>(stream);
    const std::size_t read = std::fread(buffer, size, count, file);
    if (read == 0 && std::ferror(file))
        return CURL_READFUNC_ABORT;
    return read;
}

CurlUploader::CurlUploader() = default;

CurlUploader::~CurlUploader() {
    cleanup();
}

int CurlUploader::init(const std::wstring& baseAddress) {
    if (m_initialised)
        return -1;
    if (baseAddress.empty())
        return 1;
    if (!m_globalInit) {
        curl_global_init(CURL_GLOBAL_ALL);
        m_globalInit = true;
    }
    if (!m_handle)
        m_handle = curl_easy_init();
    if (!m_handle)
        return 1;
    if (checkUrl(baseAddress) != 0) {
        logLine(L"Upload address does not answer: " + addressForLog(baseAddress));
        return 1;
    }
    m_baseAddress = baseAddress;
    m_initialised = true;
    return 0;
}

int CurlUploader::checkUrl(const std::wstring& address) {
    // A handle of its own: the probe's options (no body, header output) must not stay on the handle
    // that sends the files.
    CURL* curl = curl_easy_init();
    if (!curl)
        return -1;
    const std::string url = toUtf8(address);
    applyCommonOptions(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HEADER, 1L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return result == CURLE_OK ? 0 : -1;
}

int CurlUploader::addFile(const std::wstring& path, const std::wstring& doNotDelete,
                          const std::wstring& ownAddress) {
    if (!m_initialised)
        return 1;
    if (path.empty())
        return -1;
    const bool found = statFileExists(path) == 0;
    const bool ownAnswers = !ownAddress.empty() && checkUrl(ownAddress) == 0;
    if (!found)
        return -1;
    m_entries.emplace(path, UploadEntry{doNotDelete, ownAnswers ? ownAddress : m_baseAddress});
    return 0;
}

int CurlUploader::uploadAll() {
    if (!m_initialised)
        return 1;
    return uploadEntries();
}

int CurlUploader::uploadEntries() {
    for (const auto& [path, entry] : m_entries) {
        if (uploadFile(path, entry.address) != 0)
            return -1;
        if (entry.doNotDelete == L"0")
            File_platformIndependent(path, false).remove();
    }
    return 0;
}

int CurlUploader::uploadFile(const std::wstring& path, const std::wstring& address) {
    const std::wstring target = address + L"/";
    const std::string url = toUtf8(target) + remoteFileName(path, makeUniqueName());
    const std::string native = nativeOf(path);
    struct stat info;
    if (native.empty() || ::stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    std::FILE* file = std::fopen(native.c_str(), "rb");
    if (!file)
        return -1;
    if (!m_handle) {
        std::fclose(file);
        return -1;
    }
    CURL* curl = handleOf(m_handle);
    applyCommonOptions(curl);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, curlReadCallback);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_READDATA, file);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(info.st_size));
    const CURLcode result = curl_easy_perform(curl);
    std::fclose(file);

    // A completed transfer the server refused (HTTP 4xx/5xx, an FTP error reply) did not deliver the
    // file; deleting it now would lose the report.
    long answer = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer);
    if (result != CURLE_OK || answer >= 400) {
        std::wstring reason = result != CURLE_OK ? fromUtf8(curl_easy_strerror(result))
                                                 : L"server answered " + formatInt(static_cast<int>(answer));
        logLine(L"Upload failed: " + path + L" to " + addressForLog(target) + L" (" + reason + L")");
        return -1;
    }
    return 0;
}

void CurlUploader::cleanup() {
    m_initialised = false;
    m_entries.clear();
    m_baseAddress.clear();
    if (m_handle)
        curl_easy_cleanup(handleOf(m_handle));
    m_handle = nullptr;
    if (m_globalInit) {
        curl_global_cleanup();
        m_globalInit = false;
    }
}

} // namespace ZorivanLorix

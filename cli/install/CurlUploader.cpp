#include "cli/install/CurlUploader.h"

#include <cstdint>
#include <cstdio>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <curl/curl.h>

#include "cli/core/BackendLogger.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/NativePaths.h"
#include "cli/core/Numbers.h"
#include "cli/core/Utf8Text.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

// Report files may only leave by these; a scheme such as file:// or a redirect to one would read or
// write somewhere no one meant.
constexpr char kAllowedProtocols[] = "http,https,ftp,ftps";

// libcurl is loaded when the first upload needs it. Linked into the program, it and the two dozen
// libraries it brings (TLS, Kerberos, LDAP, ...) were mapped and relocated at every start of the back
// end, which cost more than many whole commands that never upload anything.
struct CurlCalls {
    CURLcode (*globalInit)(long) = nullptr;
    void (*globalCleanup)() = nullptr;
    CURL* (*easyInit)() = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easyStrerror)(CURLcode) = nullptr;
};

template <typename Function> bool findCall(void* library, const char* name, Function& call) {
    void* address = ::dlsym(library, name);
    call = reinterpret_cast<Function>(reinterpret_cast<std::uintptr_t>(address));
    return address != nullptr;
}

CurlCalls loadCurl() {
    CurlCalls calls;
    // Kept loaded to the end of the process: libcurl's global state may outlive any one uploader.
    void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = ::dlerror();
        logLine(L"libcurl could not be loaded: " + fromUtf8(reason ? reason : ""));
        return CurlCalls();
    }
    const bool complete = findCall(library, "curl_global_init", calls.globalInit) &&
                          findCall(library, "curl_global_cleanup", calls.globalCleanup) &&
                          findCall(library, "curl_easy_init", calls.easyInit) &&
                          findCall(library, "curl_easy_cleanup", calls.easyCleanup) &&
                          findCall(library, "curl_easy_setopt", calls.easySetopt) &&
                          findCall(library, "curl_easy_perform", calls.easyPerform) &&
                          findCall(library, "curl_easy_getinfo", calls.easyGetinfo) &&
                          findCall(library, "curl_easy_strerror", calls.easyStrerror);
    if (!complete) {
        logLine(L"libcurl lacks a function the upload needs");
        return CurlCalls();
    }
    return calls;
}

// The loaded library's functions, or null when it cannot be had (no upload can be made then).
const CurlCalls* curl() {
    static const CurlCalls calls = loadCurl();
    return calls.easyInit ? &calls : nullptr;
}

CURL* handleOf(void* handle) {
    return static_cast<CURL*>(handle);
}

// Without a write function libcurl prints what the server answers to standard output, which carries
// the back end's documents to the GUI.
std::size_t discardAnswer(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

void applyCommonOptions(const CurlCalls& calls, CURL* handle) {
    calls.easySetopt(handle, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    calls.easySetopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    calls.easySetopt(handle, CURLOPT_WRITEFUNCTION, discardAnswer);
    calls.easySetopt(handle, CURLOPT_NOSIGNAL, 1L);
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
    const CurlCalls* calls = curl();
    if (!calls)
        return 1;
    if (!m_globalInit) {
        calls->globalInit(CURL_GLOBAL_ALL);
        m_globalInit = true;
    }
    if (!m_handle)
        m_handle = calls->easyInit();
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
    const CurlCalls* calls = curl();
    CURL* handle = calls ? calls->easyInit() : nullptr;
    if (!handle)
        return -1;
    const std::string url = toUtf8(address);
    applyCommonOptions(*calls, handle);
    calls->easySetopt(handle, CURLOPT_URL, url.c_str());
    calls->easySetopt(handle, CURLOPT_HEADER, 1L);
    calls->easySetopt(handle, CURLOPT_NOBODY, 1L);
    calls->easySetopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    calls->easySetopt(handle, CURLOPT_MAXREDIRS, 10L);
    const CURLcode result = calls->easyPerform(handle);
    calls->easyCleanup(handle);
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
    if (native.empty())
        return -1;
    const platform::OutsideFile opened = platform::openOutsideFile(native, platform::OpenUse::Read);
    if (!opened.ok())
        return -1;
    std::FILE* file = ::fdopen(opened.fd, "rb");
    if (!file) {
        ::close(opened.fd);
        return -1;
    }
    const CurlCalls* calls = curl();
    if (!m_handle || !calls) {
        std::fclose(file);
        return -1;
    }
    CURL* handle = handleOf(m_handle);
    applyCommonOptions(*calls, handle);
    calls->easySetopt(handle, CURLOPT_READFUNCTION, curlReadCallback);
    calls->easySetopt(handle, CURLOPT_UPLOAD, 1L);
    calls->easySetopt(handle, CURLOPT_URL, url.c_str());
    calls->easySetopt(handle, CURLOPT_READDATA, file);
    calls->easySetopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(opened.size));
    const CURLcode result = calls->easyPerform(handle);
    std::fclose(file);

    // A completed transfer the server refused (HTTP 4xx/5xx, an FTP error reply) did not deliver the
    // file; deleting it now would lose the report.
    long answer = 0;
    calls->easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &answer);
    if (result != CURLE_OK || answer >= 400) {
        std::wstring reason = result != CURLE_OK ? fromUtf8(calls->easyStrerror(result))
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
    // A handle or the global state exists only when the library was loaded; an uploader that never
    // had them does not load it now.
    if (!m_handle && !m_globalInit)
        return;
    const CurlCalls* calls = curl();
    if (m_handle && calls)
        calls->easyCleanup(handleOf(m_handle));
    m_handle = nullptr;
    if (m_globalInit && calls)
        calls->globalCleanup();
    m_globalInit = false;
}

} // namespace ZorivanLorix

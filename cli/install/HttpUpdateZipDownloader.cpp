/*
 * Fetches one package over HTTP into a partial file beside its final name, continues an earlier
 * partial file where possible, and renames the result once size and MD5 agree. A call of download
 * runs in a fixed order: judge what is on the disk, open the partial file, send the request, read
 * the answer's head, receive the body, verify. An Attempt carries the state of one such call
 * through these steps. When the size is wrong at the end, download calls itself again with a fresh
 * Attempt, limited by the process-wide downloadRetryCount. The server's bytes are read through a
 * wrapper that bounds silence and notices the user's abort.
 */
#include "cli/install/HttpUpdateZipDownloader.h"
#include "cli/core/ResultCodes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#include <boost/asio/buffer.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>

#include "cli/core/BackendLogger.h"
#include "cli/core/Base64.h"
#include "cli/core/Constants.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/MD5.h"
#include "cli/core/NativePaths.h"
#include "cli/core/Numbers.h"
#include "cli/core/ProcessEnd.h"
#include "cli/core/ProgressObserver.h"
#include "cli/core/StatusXml.h"
#include "cli/core/SystemQueries.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/install/InstallXml.h"

#include "platform/Platform.h"

namespace ZorivanLorix {

// Counts the retries over nested calls of download. A finished download does not set it back, the
// destructor does, so packages fetched one after another by the same downloader draw on one
// allowance.
int downloadRetryCount = 0;

namespace {

using boost::asio::ip::tcp;

// 131072 bytes, the most one round of the body loop reads; progress and the abort request are
// handled once per round.
const std::size_t kChunkSize = 0x20000;
// An answer head (status line and header lines) longer than this is no answer of a package server.
const std::size_t kMaxAnswerHead = 0x10000;
// The counter must exceed this value, so the parent process is looked for after every 101st chunk,
// about 13 million bytes when the chunks are full.
const unsigned kChunksBetweenGuiChecks = 100;
unsigned g_retryPauseMilliseconds = 1000;
unsigned g_silenceLimitMilliseconds = 60000;
// How often a wait for the server's next byte looks for the user's abort.
const int kAbortLookMilliseconds = 250;

// The socket, read only when a byte comes within the silence limit: a server that accepts the
// connection and then says nothing ends the attempt with timed_out instead of holding it for ever. The
// wait is cut into slices so that the user's abort is taken meanwhile (operation_aborted).
class SilenceBoundSocket {
public:
    using executor_type = tcp::socket::executor_type;

    explicit SilenceBoundSocket(tcp::socket& socket) : m_socket(socket) {}
    executor_type get_executor() { return m_socket.get_executor(); }

    // Asio's read and read_until call this form. Zero bytes with the error set make them stop and
    // hand the error on to their caller.
    template <class Buffers> std::size_t read_some(const Buffers& buffers, boost::system::error_code& error) {
        if (!waitForByte(error))
            return 0;
        return m_socket.read_some(buffers, error);
    }
    // Asio's requirements for a synchronous read stream ask for this throwing form besides the one
    // above.
    template <class Buffers> std::size_t read_some(const Buffers& buffers) {
        boost::system::error_code error;
        const std::size_t count = read_some(buffers, error);
        if (error)
            throw boost::system::system_error(error);
        return count;
    }

private:
    // Waits until the socket can be read. The time starts at zero with each call, so the limit
    // bounds one silence and not the whole transfer: a slow server that keeps sending is never cut
    // off. With a limit of 600 the slices are 250, 250 and 100 milliseconds.
    bool waitForByte(boost::system::error_code& error) {
        pollfd watched{m_socket.native_handle(), POLLIN, 0};
        unsigned waited = 0;
        for (;;) {
            // The min keeps the unsigned subtraction from wrapping round to a huge remaining time;
            // a limit of 0 ends the wait before the first poll.
            const unsigned left = g_silenceLimitMilliseconds - std::min(waited, g_silenceLimitMilliseconds);
            if (left == 0) {
                error = boost::asio::error::timed_out;
                return false;
            }
            const int slice = static_cast<int>(std::min<unsigned>(left, kAbortLookMilliseconds));
            const int ready = ::poll(&watched, 1, slice);
            // A closed or broken connection also wakes poll; the read that follows then returns
            // the end or the error.
            if (ready > 0)
                return true;
            if (ready < 0 && errno != EINTR) {
                error = boost::system::error_code(errno, boost::system::system_category());
                return false;
            }
            // Only a slice that ran out counts as silence. A wait interrupted by a signal adds
            // nothing, but still reaches the abort check below.
            if (ready == 0)
                waited += static_cast<unsigned>(slice);
            StatusXml& status = StatusXml::instance();
            status.checkAbortRequest();
            if (status.abortRequested()) {
                error = boost::asio::error::operation_aborted;
                return false;
            }
        }
    }

    tcp::socket& m_socket;
};

} // namespace

// An empty setting becomes "not given", which sendRequest reads as no proxy, the default proxy
// port or no login.
OptionalText proxyText(const std::wstring& text) {
    if (text.empty())
        return std::nullopt;
    return toUtf8(text);
}

namespace {

bool startsWithHttp(const std::string& version) {
    return version.compare(0, 5, "HTTP/") == 0;
}

// The partial download: written through a plain descriptor so that a full disk shows at the write.
class PartialFile {
public:
    // Create and Truncate open the file in the same way; only Append asks to keep what is there.
    enum Mode { Create, Truncate, Append };
    ~PartialFile() { close(); }
    // To be called once per object, since an open descriptor held in m_fd would be overwritten
    // without being closed.
    bool open(const std::string& native, Mode mode) {
        if (native.empty())
            return false;
        // The download folder is ours, but another user may reach it: whatever is planted in it (a link,
        // a FIFO) is refused, never followed or waited on. A download continued goes on at the end.
        platform::OutsideFile file;
        if (mode == Append)
            file = platform::openOutsideFile(native, platform::OpenUse::Update);
        // Only a missing file lets Append fall back to a new one. A refusal for another reason
        // stays a failure, so that nothing unexpected under this name is written to.
        if (mode != Append || file.refusal == platform::OpenRefusal::Missing)
            file = platform::openOutsideFile(native, platform::OpenUse::Write, -1, 0644);
        if (!file.ok())
            return false;
        m_fd = file.fd;
        // The position counts from the start of the file, so a continued download begins at the
        // length already there, and the room left in the package can be computed from it.
        off_t end = ::lseek(m_fd, 0, SEEK_END);
        m_position = end < 0 ? 0 : static_cast<std::int64_t>(end);
        return true;
    }
    // A single system call may take only part of the data, so the loop goes on with the rest. The
    // position follows each part written, and a result of zero counts as failure, which rules out
    // an endless loop.
    bool write(const char* data, std::size_t count) {
        while (count > 0) {
            ssize_t n = ::write(m_fd, data, count);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            count -= static_cast<std::size_t>(n);
            m_position += n;
        }
        return true;
    }
    // May be called repeatedly: the error paths close early, and the destructor closes again. The
    // position stays readable afterwards.
    void close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    std::int64_t position() const { return m_position; }

private:
    int m_fd = -1;
    std::int64_t m_position = 0;
};

StatusValues idValues(const DownloadItem& item, const std::wstring& offset) {
    return {{downloadPackageIdKey, item.packageId()},
            {downloadPackageSizeKey, formatInt64(item.fileSize())},
            {downloadPackageOffsetKey, offset}};
}

// A report of the downloader: the descriptions, exitCode, FILE when one is named, and the ids.
void report(int statusNumber, const std::vector<StatusDescription>& descriptions, int exitCode,
            const DownloadItem& item, const std::wstring& offset, const std::wstring& file = std::wstring()) {
    StatusValues values = idValues(item, offset);
    if (!file.empty())
        values.emplace_back(fileKey, file);
    StatusXml::instance().reportFailure(descriptions, exitCode, values, statusNumber);
}

// Digests the first `length` bytes of a file that a download continues; false when they cannot be read.
bool digestPrefix(const std::string& native, std::int64_t length, setup2::MD5& digest) {
    const platform::OutsideFile file = platform::openOutsideFile(native, platform::OpenUse::Read);
    if (!file.ok())
        return false;
    const int fd = file.fd;
    std::vector<unsigned char> buffer(1 << 20);
    while (length > 0) {
        // Never asks for more than is left of the prefix, because bytes beyond it must not enter
        // the digest.
        std::size_t want = length < static_cast<std::int64_t>(buffer.size())
                               ? static_cast<std::size_t>(length)
                               : buffer.size();
        ssize_t n = ::read(fd, buffer.data(), want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        digest.update(buffer.data(), static_cast<std::uint32_t>(n));
        length -= n;
    }
    ::close(fd);
    // A file shorter than the prefix ends the loop with length above zero. The digest is then half
    // fed and must not be used, which the caller records in runningDigestValid.
    return length == 0;
}

// Tries the resolved addresses in their order and returns at the first that accepts. If none does,
// the error of the last one tried is thrown.
void connectToPeer(tcp::socket& socket, const std::string& host, const std::string& port) {
    tcp::resolver resolver(socket.get_executor());
    tcp::resolver::results_type results = resolver.resolve(host, port, tcp::resolver::address_configured);
    // This initial value is what gets thrown when the resolver returns an empty list.
    boost::system::error_code error = boost::asio::error::host_not_found;
    for (const auto& entry : results) {
        // A failed connect leaves the socket open, and it may belong to the other address family,
        // so it is closed before the next address is tried.
        if (socket.is_open())
            socket.close();
        socket.connect(entry.endpoint(), error);
        if (!error)
            return;
    }
    throw boost::system::system_error(error);
}

} // namespace

// ---- answer parsing ----

bool parseStatusLine(const std::string& data, HttpStatusLine& line) {
    // The reset means that an unreadable answer leaves status code 0, the number that readHead
    // then puts in its report.
    line = HttpStatusLine();
    std::size_t end = data.find('\n');
    if (end == std::string::npos)
        return false;
    auto isBlank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    std::size_t i = 0;
    while (i < end && isBlank(data[i]))
        ++i;
    std::size_t wordStart = i;
    while (i < end && !isBlank(data[i]))
        ++i;
    // "HTTP/1.1 206 Partial Content" gives version "HTTP/1.1", code 206 and reason " Partial
    // Content": the blank before the reason stays, as does a carriage return at the end of the
    // line.
    line.version = data.substr(wordStart, i - wordStart);
    if (line.version.empty())
        return false;
    while (i < end && isBlank(data[i]))
        ++i;
    std::size_t digitsStart = i;
    unsigned long long code = 0;
    while (i < end && data[i] >= '0' && data[i] <= '9') {
        code = code * 10 + static_cast<unsigned>(data[i] - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however many digits come,
        // and the cast below loses nothing.
        if (code > 0xFFFFFFFFull)
            return false;
        ++i;
    }
    // The version is already stored at this point; the proxy report quotes its first characters
    // even though the line was refused.
    if (i == digitsStart)
        return false;
    line.statusCode = static_cast<unsigned>(code);
    line.reason = data.substr(i, end - i);
    return true;
}

// Returns the index of the first body byte: the four characters of the blank line are skipped, so
// "A\r\n\r\nB" gives 5.
std::size_t findHeaderBlockEnd(const std::string& data) {
    std::size_t at = data.find("\r\n\r\n");
    return at == std::string::npos ? std::string::npos : at + 4;
}

// ---- request texts ----

void splitHostAndPort(const std::string& hostText, const std::string& defaultPort, std::string& name,
                      std::string& port) {
    name = hostText;
    port = defaultPort;
    // Brackets enclose an IPv6 address, whose own colons must not be taken for the port's.
    // "[::1]:8080" gives "::1" and "8080"; without a closing bracket the whole text stays the
    // name.
    if (!hostText.empty() && hostText[0] == '[') {
        std::size_t close = hostText.find(']');
        if (close != std::string::npos) {
            name = hostText.substr(1, close - 1);
            if (close + 1 < hostText.size() && hostText[close + 1] == ':' && close + 2 < hostText.size())
                port = hostText.substr(close + 2);
        }
        return;
    }
    std::size_t colon = hostText.rfind(':');
    // Only a single colon separates a port. A text such as "::1" has several and is kept whole
    // with the default port, while "host:" loses its colon and gets the default port as well.
    if (colon != std::string::npos && hostText.find(':') == colon) {
        name = hostText.substr(0, colon);
        if (colon + 1 < hostText.size())
            port = hostText.substr(colon + 1);
    }
}

// Blanks separate products in a User-Agent header, so those inside the name or version become
// dashes: "My Tool" and "1.0" give "My-Tool/1.0".
std::string userAgentText() {
    std::string agent = toUtf8(registryProduct()) + "/" + toUtf8(registryVersion());
    for (char& c : agent)
        if (c == ' ')
            c = '-';
    return agent;
}

// The request line carries the full address, which a plain proxy needs to find the server and an
// HTTP/1.1 server accepts too. The range is sent even for offset 0, as "bytes=0-". "Connection:
// close" lets the end of the connection mark the end of the body, which receiveBody relies on.
std::string buildGetRequest(const std::string& host, const std::string& target, const std::string& agent,
                            std::int64_t offset) {
    std::string request;
    request += "GET http://" + host + target + " HTTP/1.1\r\n";
    request += "Host: " + host + "\r\n";
    request += "User-Agent: " + agent + "\r\n";
    request += "Range: bytes=" + std::to_string(offset) + "-\r\n";
    request += "Connection: close\r\n";
    request += "\r\n";
    return request;
}

// The login is sent with the first request instead of waiting for the proxy to ask for it. User
// "a" and password "b" are joined to "a:b" and encoded as "YTpi"; this is an encoding, not
// encryption.
std::string buildConnectRequest(const std::string& host, const std::string& port, const std::string& user,
                                const std::string& password) {
    std::string credentials = base64Encode(user + ":" + password);
    std::string authority = port.empty() ? host : host + ":" + port;
    return "CONNECT " + authority + " HTTP/1.0\r\nProxy-Authorization: Basic " + credentials + "\r\n\r\n";
}

// ---- the downloader ----

HttpUpdateZipDownloader::HttpUpdateZipDownloader() : m_downloadedOffset(L"0") {}

// Only the offset text is carried over; the state of a running transfer lives in the Attempt and
// is never copied.
HttpUpdateZipDownloader::HttpUpdateZipDownloader(const HttpUpdateZipDownloader& other)
    : IUpdateZipDownloader(), m_downloadedOffset(other.m_downloadedOffset) {}

// The count is shared by the process, so destroying a clone gives the retries back to other
// downloaders too.
HttpUpdateZipDownloader::~HttpUpdateZipDownloader() {
    downloadRetryCount = 0;
}

// The caller owns the returned object.
IUpdateZipDownloader* HttpUpdateZipDownloader::clone() const {
    return new HttpUpdateZipDownloader(*this);
}

void HttpUpdateZipDownloader::setRetryPauseMilliseconds(unsigned milliseconds) {
    g_retryPauseMilliseconds = milliseconds;
}

void HttpUpdateZipDownloader::setSilenceLimitMilliseconds(unsigned milliseconds) {
    g_silenceLimitMilliseconds = milliseconds;
}

// Asks the proxy for a connection to the package server. True means the socket now speaks to that
// server; false means the failure is already reported, and the caller only closes its file. A
// connection lost while the rest of the proxy's head is read is thrown instead.
bool HttpUpdateZipDownloader::openProxyTunnel(tcp::socket& socket, const std::string& host,
                                              const std::string& port, const std::string& user,
                                              const std::string& password) {
    boost::asio::write(socket, boost::asio::buffer(buildConnectRequest(host, port, user, password)));
    std::string answer;
    boost::system::error_code error;
    SilenceBoundSocket tunnel(socket);
    // The bound makes read_until fail once the buffer is full without a line end, and that is
    // reported below like an unreadable answer.
    boost::asio::read_until(tunnel, boost::asio::dynamic_buffer(answer, kMaxAnswerHead), "\r\n", error);
    HttpStatusLine line;
    bool readable = !error && parseStatusLine(answer, line);
    const std::wstring proxy = fromUtf8(host + ":" + port);
    StatusXml& status = StatusXml::instance();
    if (!readable || !startsWithHttp(line.version)) {
        status.reportFailure({L"Failed to connect to proxy!",
                              L"Expected \"HTTP/\" protocol support instead of [" +
                                  fromUtf8(line.version.substr(0, 5)) + L"] from proxy: [" + proxy + L"]",
                              103},
                             exitCodeDownloadProxyNotHttp, {{downloadPackageOffsetKey, m_downloadedOffset}},
                             statConnectionLost);
        return false;
    }
    if (line.statusCode != 200 && line.statusCode != 206) {
        const std::wstring code = formatInt(static_cast<int>(line.statusCode));
        status.reportFailure({103, code, L"Proxy [" + proxy + L"] returned error status code: " + code},
                             exitCodeDownloadProxyErrorStatus,
                             {{downloadPackageOffsetKey, m_downloadedOffset}}, statConnectionLost);
        return false;
    }
    // The rest of the proxy's answer head belongs to the proxy, not to the package server's answer that
    // follows through the tunnel.
    if (findHeaderBlockEnd(answer) == std::string::npos)
        boost::asio::read_until(tunnel, boost::asio::dynamic_buffer(answer, kMaxAnswerHead), "\r\n\r\n");
    return true;
}

// What one call of download works with: the item's files, the partial file being written, the digest of
// what it holds, and the answer's head as far as it was read.
struct HttpUpdateZipDownloader::Attempt {
    // The item is held by reference and must outlive the attempt. For "pkg.zip" the data go to
    // "pkg.zip_INCOMPLETE" and the descriptor to "pkg.zip_INCOMPLETE.xml".
    explicit Attempt(DownloadItem& downloadItem)
        : item(downloadItem), finalPath(downloadItem.localFilePath()), partial(finalPath + L"_INCOMPLETE"),
          companion(partial + L".xml"), url(UrlParts::parse(downloadItem.url())) {
        runningDigest.init();
    }

    DownloadItem& item;
    // Members are initialised in the order of their declaration: partial is built from finalPath
    // and companion from partial, so these three must keep their order.
    const std::wstring finalPath;
    const std::wstring partial;
    const std::wstring companion;
    const UrlParts url;

    PartialFile::Mode mode = PartialFile::Create;
    // Above zero only when a partial file is continued; it is both the length digested beforehand
    // and the start of the requested range.
    std::int64_t offset = 0;
    PartialFile file;
    // The digest of the partial file is kept up to date while the data arrive, so that the check at the
    // end need not read the whole package again.
    setup2::MD5 runningDigest;
    // False when the bytes already present could not be digested; verify then reads the whole file
    // instead.
    bool runningDigestValid = true;
    // Counts the bytes of this call alone. After a network error it decides between reporting at
    // once (nothing arrived) and trying to resume.
    std::int64_t writtenThisCall = 0;
    bool answerTooLong = false;
    // The status line and header block, with whatever body bytes arrived with them.
    std::string head;
};

// True means that a file of the expected size and digest lies under the final name. Each retry is
// a nested call with its own Attempt and socket, and its result becomes the result of the outer
// call.
bool HttpUpdateZipDownloader::download(DownloadItem& item, ProgressObserver& observer, bool keepForCleanup,
                                       const OptionalText& proxyHost, const OptionalText& proxyPort,
                                       const OptionalText& proxyUser, const OptionalText& proxyPassword) {
    (void)keepForCleanup; // no caller keeps finished files for a later clean-up
    Attempt attempt(item);
    // A package finished by an earlier run is accepted here without touching the network.
    if (checkDownloadedFile(attempt.finalPath, item.fileSize(), item.md5()))
        return true;
    // An address without "?" parses to empty parts and is refused here too. Without a local name
    // the partial file would be called just "_INCOMPLETE", whatever the package.
    if (!attempt.url.isValidHttp() || localPackageName(item.url()).empty()) {
        report(statErrorOccured, {100, L"Invalid http path."}, exitCodeDownloadUrlInvalid, item,
               m_downloadedOffset);
        return false;
    }
    const Step resume = checkResume(attempt);
    if (resume != Step::Next)
        return resume == Step::Succeeded;
    if (!openPartialFile(attempt))
        return false;

    // Request, head and body run inside one guard: a network error ends the attempt there, and what
    // arrived before it is judged like a connection the server closed.
    try {
        // The context is never run, since every network call here blocks. Leaving the try block
        // closes the socket on each path.
        boost::asio::io_context io;
        tcp::socket socket(io);
        // A false from any of these three steps means that it has closed the file and dealt with
        // the report itself, so nothing is added here.
        if (!sendRequest(attempt, socket, proxyHost, proxyPort, proxyUser, proxyPassword))
            return false;
        if (!readHead(attempt, socket))
            return false;
        if (!receiveBody(attempt, socket, observer))
            return false;
    } catch (const boost::system::system_error& error) {
        if (error.code() == boost::asio::error::operation_aborted && StatusXml::instance().abortRequested()) {
            attempt.file.close();
            observer.reportAbort(item.packageId());
            return false;
        }
        // A server that went silent is no cut connection to resume: the attempt ends here, whatever
        // arrived before.
        if (error.code() == boost::asio::error::timed_out) {
            attempt.file.close();
            report(statConnectionLost, {100, fromUtf8(error.code().message())},
                   exitCodeDownloadConnectionFailed, item, m_downloadedOffset);
            return false;
        }
        // The resolver gives this error when the port text of the address or the proxy is no known
        // service.
        if (error.code() == boost::asio::error::service_not_found) {
            attempt.file.close();
            report(statConnectionLost, {118, fromUtf8(error.code().message())},
                   exitCodeDownloadServiceNotFound, item, m_downloadedOffset);
            return false;
        }
        // With some bytes written, control falls through to verify. A package of 1000000 bytes cut
        // after 400000 fails there by its size, and the retry asks for "bytes=400000-".
        if (attempt.writtenThisCall == 0) {
            attempt.file.close();
            report(statConnectionLost, {100, fromUtf8(error.code().message())},
                   exitCodeDownloadConnectionFailed, item, m_downloadedOffset);
            return false;
        }
    } catch (const std::exception& error) {
        if (attempt.writtenThisCall == 0) {
            attempt.file.close();
            report(statConnectionLost, {100, fromUtf8(error.what())}, exitCodeDownloadFailed, item,
                   m_downloadedOffset);
            return false;
        }
    }

    // From here on the partial file is opened, measured and renamed by its name, so our own
    // descriptor is given up first.
    attempt.file.close();
    if (verify(attempt))
        return renameVerified(attempt);
    return retryOrGiveUp(attempt, observer, proxyHost, proxyPort, proxyUser, proxyPassword);
}

// Chooses how the partial file is opened. Next means go on with the mode and offset set here;
// Succeeded and Failed end the call. With a package of 5000 bytes, a partial file of 3200 and a
// companion naming the same MD5, the mode is Append and the offset 3200.
HttpUpdateZipDownloader::Step HttpUpdateZipDownloader::checkResume(Attempt& attempt) {
    const DownloadItem& item = attempt.item;
    const std::wstring& partial = attempt.partial;
    if (!fileExists(partial)) {
        attempt.mode = PartialFile::Create;
    } else if (hasExpectedSize(partial, item.fileSize())) {
        // The data may have been complete when an earlier run ended before its rename, so only the
        // rename is left to do.
        if (checkDownloadedFile(partial, item.fileSize(), item.md5())) {
            if (renameDownloadedFile(partial, attempt.finalPath))
                return Step::Succeeded;
            logLine(L"File OK! But could not rename " + partial + L". File will be deleted!");
            removeFileAndDescriptor(partial);
            report(statErrorOccured, {100, systemErrorText(EACCES)}, exitCodeDownloadCompleteNotRenamed, item,
                   m_downloadedOffset, partial);
            return Step::Failed;
        }
        logLine(L"File as big as suppose to be, MD5 not agree, truncate it! " + partial);
        attempt.mode = PartialFile::Truncate;
    } else {
        std::int64_t streamSize = streamFileSize(partial);
        std::int64_t fsSize = File_platformIndependent(partial, false).size();
        // streamFileSize gives 0 for a file it cannot open. The second measurement keeps such a
        // file from being taken for an empty one that can be continued.
        bool sizesDisagree = fsSize == -1 || fsSize != streamSize;
        if (sizesDisagree && BackendLogger::instance().enabled()) {
            logLine(L"File size not match on computations!");
            logLine(L"Boost size: " + formatInt64(fsSize));
            logLine(L"Local computed size: " + formatInt64(streamSize));
        }
        // A longer file must not be continued: receiveBody subtracts the file's position from the
        // package size and converts the result to an unsigned type.
        bool tooLong = streamSize > item.fileSize();
        // The companion ties the partial bytes to one package by its MD5. Without that match,
        // bytes of another package under the same name could be continued.
        if (checkDownloadDescriptor(attempt.companion, item.md5()) && !tooLong && !sizesDisagree) {
            attempt.mode = PartialFile::Append;
            attempt.offset = streamSize;
        } else {
            attempt.mode = PartialFile::Truncate;
        }
    }
    return Step::Next;
}

bool HttpUpdateZipDownloader::openPartialFile(Attempt& attempt) {
    // A new or truncated file starts with an empty digest, which is valid as it is. A failure to
    // read the old bytes does not end the download, it only costs a full read in verify.
    attempt.runningDigestValid =
        attempt.mode != PartialFile::Append ||
        digestPrefix(nativePath(attempt.partial), attempt.offset, attempt.runningDigest);
    if (!attempt.file.open(nativePath(attempt.partial), attempt.mode)) {
        report(statErrorOccured, {100, L"Error while trying to open the output file."},
               exitCodeDownloadOutputNotOpened, attempt.item, m_downloadedOffset);
        return false;
    }
    // Written before the first body byte arrives, so that a transfer cut at any later point can be
    // recognised by checkResume.
    writeDownloadDescriptor(attempt.companion, attempt.item.md5());
    return true;
}

bool HttpUpdateZipDownloader::sendRequest(Attempt& attempt, tcp::socket& socket,
                                          const OptionalText& proxyHost, const OptionalText& proxyPort,
                                          const OptionalText& proxyUser, const OptionalText& proxyPassword) {
    const std::string host8 = toUtf8(attempt.url.host);
    const std::string target8 = toUtf8(attempt.url.pathAndQuery);
    std::string urlHost, urlPort;
    // The split name and port serve the connection and the tunnel; the unsplit host goes into the
    // request, where an explicit port has to stay.
    splitHostAndPort(host8, "80", urlHost, urlPort);
    std::string peerHost = urlHost, peerPort = urlPort;
    if (proxyHost) {
        peerHost = *proxyHost;
        peerPort = proxyPort ? *proxyPort : std::string("80");
    }
    connectToPeer(socket, peerHost, peerPort);
    // A tunnel is opened only when user and password are both given. Otherwise the request goes
    // straight to the proxy, which finds the server in the full address of the request line.
    if (proxyHost && proxyUser && proxyPassword) {
        if (!openProxyTunnel(socket, urlHost, urlPort, *proxyUser, *proxyPassword)) {
            attempt.file.close();
            return false;
        }
    }
    boost::asio::write(socket,
                       boost::asio::buffer(buildGetRequest(host8, target8, userAgentText(), attempt.offset)));
    return true;
}

// On true, head holds the complete header block of a 200 or 206 answer, possibly followed by the
// first body bytes, which receiveBody must take from there. Errors of the connection are thrown to
// the handlers in download.
bool HttpUpdateZipDownloader::readHead(Attempt& attempt, tcp::socket& socket) {
    const std::wstring& finalPath = attempt.finalPath;
    // The head is read within a fixed bound: a server that sends header lines without end is cut off
    // there, with the memory it could take no larger than the bound.
    std::string& head = attempt.head;
    boost::system::error_code headError;
    SilenceBoundSocket server(socket);
    boost::asio::read_until(server, boost::asio::dynamic_buffer(head, kMaxAnswerHead), "\r\n", headError);
    // not_found means that the buffer reached 65536 bytes without a line end. Nothing was cut off,
    // so this is reported here and not retried.
    if (headError == boost::asio::error::not_found) {
        attempt.file.close();
        report(statConnectionLost, {103, 0, finalPath}, exitCodeDownloadProxyNotHttp, attempt.item,
               m_downloadedOffset);
        return false;
    }
    if (headError)
        throw boost::system::system_error(headError);
    HttpStatusLine line;
    bool readable = parseStatusLine(head, line);
    if (!readable || !startsWithHttp(line.version)) {
        attempt.file.close();
        report(statConnectionLost, {103, formatInt(static_cast<int>(line.statusCode)), finalPath},
               exitCodeDownloadProxyNotHttp, attempt.item, m_downloadedOffset);
        return false;
    }
    // Redirects are not followed: a 301 ends the attempt here just like a 404, and neither leads
    // to a retry.
    if (line.statusCode != 200 && line.statusCode != 206) {
        attempt.file.close();
        report(statConnectionLost, {103, formatInt(static_cast<int>(line.statusCode)), finalPath},
               exitCodeDownloadProxyErrorStatus, attempt.item, m_downloadedOffset);
        return false;
    }
    // Returns at once without reading when the first read already brought the blank line along.
    boost::asio::read_until(server, boost::asio::dynamic_buffer(head, kMaxAnswerHead), "\r\n\r\n", headError);
    if (headError == boost::asio::error::not_found) {
        attempt.file.close();
        report(statConnectionLost, {103, formatInt(static_cast<int>(line.statusCode)), finalPath},
               exitCodeDownloadProxyNotHttp, attempt.item, m_downloadedOffset);
        return false;
    }
    if (headError)
        throw boost::system::system_error(headError);
    return true;
}

// True says only that the answer has ended, at its full size, too early or past the package size;
// verify tells these apart. False follows a user's abort, a failed write or the loss of the parent
// process.
bool HttpUpdateZipDownloader::receiveBody(Attempt& attempt, tcp::socket& socket, ProgressObserver& observer) {
    // The body is taken up to the size the package has and no further: the partial file never grows
    // beyond it, and an answer that goes on past it counts as a failed attempt (see verify).
    const std::int64_t packageSize = std::max<std::int64_t>(attempt.item.fileSize(), 0);
    PartialFile& file = attempt.file;
    const std::string& head = attempt.head;
    std::size_t bodyStart = findHeaderBlockEnd(head);
    if (bodyStart < head.size()) {
        // The position never exceeds the package size, so the difference is not negative. With
        // 1000 bytes in the package, 900 in the file and 150 behind the head, 100 are written and
        // the answer counts as too long.
        const std::size_t room = static_cast<std::size_t>(packageSize - file.position());
        const std::size_t count = head.size() - bodyStart;
        if (!writeReceived(attempt, head.data() + bodyStart, std::min(count, room)))
            return false;
        attempt.answerTooLong = count > room;
    }

    StatusXml& status = StatusXml::instance();
    std::vector<char> chunk(kChunkSize);
    SilenceBoundSocket server(socket);
    unsigned counter = 0;
    boost::system::error_code endError;
    while (!attempt.answerTooLong) {
        // Looked at before the room, so an abort requested during the last chunk still wins over
        // completion.
        if (status.abortRequested()) {
            file.close();
            observer.reportAbort(attempt.item.packageId());
            return false;
        }
        const std::int64_t room = packageSize - file.position();
        if (room <= 0) {
            // Complete: the server must have nothing more to send.
            char extra = 0;
            // Once the end was seen there is nothing to read. Otherwise one byte is enough to
            // prove that the answer is too long, and it is never written.
            attempt.answerTooLong =
                !endError && boost::asio::read(server, boost::asio::buffer(&extra, 1), endError) > 0;
            break;
        }
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(room, kChunkSize));
        std::size_t received = 0;
        // This read returns only when the wanted amount is full or an error came, and in the
        // second case it may still deliver bytes.
        if (!endError)
            received = boost::asio::read(server, boost::asio::buffer(chunk.data(), want), endError);
        // Bytes that came together with the end or an error were written in the round before; this
        // round reads nothing more and leaves the loop.
        if (received == 0)
            break;
        if (!writeReceived(attempt, chunk.data(), received))
            return false;
        std::int64_t position = file.position();
        observer.addTransferProgress(position, statDownloadInProgress);
        // The total position, with the part from earlier attempts included; later reports give it
        // as the offset reached.
        m_downloadedOffset = formatInt64(position);
        status.checkAbortRequest();
        if (++counter > kChunksBetweenGuiChecks) {
            counter = 0;
            if (!status.isGuiRunning()) {
                logLine(L"Parent process not running! Exit time!");
                file.close();
                // Without the parent process nobody follows the download. The partial file and its
                // companion stay, so a later run can continue it.
                endProcess(1);
                return false;
            }
        }
    }
    // An orderly close is left to verify, complete or not. Another error is thrown, and download
    // decides by writtenThisCall whether to report it or to resume.
    if (endError && endError != boost::asio::error::eof)
        throw boost::system::system_error(endError);
    return true;
}

bool HttpUpdateZipDownloader::writeReceived(Attempt& attempt, const char* data, std::size_t count) {
    if (attempt.file.write(data, count)) {
        // Count and digest advance only after the write succeeded, so the digest covers just what
        // the file holds. One call gets at most 131072 bytes, which fits the 32-bit length.
        attempt.writtenThisCall += static_cast<std::int64_t>(count);
        if (attempt.runningDigestValid)
            attempt.runningDigest.update(reinterpret_cast<const unsigned char*>(data),
                                         static_cast<std::uint32_t>(count));
        return true;
    }
    const DownloadItem& item = attempt.item;
    logLine(L"Fail to write on disk! File: " + attempt.partial);
    StatusValues values = idValues(item, m_downloadedOffset);
    values.insert(values.end(), {{fileKey, attempt.partial},
                                 {pathSizeKey, formatDecimal2(static_cast<double>(item.fileSize()))},
                                 {unitKey, megabyteUnit},
                                 {pathKey, userTempRoot()},
                                 {driveKey, driveOfPath(userTempRoot())}});
    // The report has to come before endProcess, since a failed write ends the whole process
    // instead of leading to a retry.
    StatusXml::instance().reportFailure(
        {100, L"An error occurred when trying to write the content downloaded."}, exitCodeDownloadNotWritten,
        values);
    logLine(L"Abort triggered!");
    attempt.file.close();
    endProcess(1);
    return false;
}

bool HttpUpdateZipDownloader::verify(Attempt& attempt) const {
    // An answer longer than the package is not taken as the package, whatever its first bytes: the next
    // attempt judges the partial file on its own, as after a cut.
    if (attempt.answerTooLong)
        return false;
    const DownloadItem& item = attempt.item;
    if (!attempt.runningDigestValid)
        return checkDownloadedFile(attempt.partial, item.fileSize(), item.md5());
    // The size is measured again on the disk, while the digest comes from the bytes as they
    // passed. An incomplete file fails at the size, so no digest mismatch is logged for it.
    return hasExpectedSize(attempt.partial, item.fileSize()) &&
           digestsAgree(fromUtf8(attempt.runningDigest.hexDigest()), item.md5());
}

bool HttpUpdateZipDownloader::renameVerified(const Attempt& attempt) {
    if (renameDownloadedFile(attempt.partial, attempt.finalPath))
        return true;
    logLine(L"File downloaded OK but fail to rename it! File will be removed!" + attempt.partial);
    // Both files go, so the next attempt starts from nothing.
    removeFileAndDescriptor(attempt.partial);
    report(statConnectionLost, {100, systemErrorText(EACCES)}, exitCodeDownloadNotRenamed, attempt.item,
           m_downloadedOffset, attempt.partial);
    return false;
}

// Handles an attempt that failed verify: a file of full size with a wrong digest fails at once, a
// wrong size or an overlong answer is tried again while retries are left, and after that the
// partial file is given up.
bool HttpUpdateZipDownloader::retryOrGiveUp(const Attempt& attempt, ProgressObserver& observer,
                                            const OptionalText& proxyHost, const OptionalText& proxyPort,
                                            const OptionalText& proxyUser,
                                            const OptionalText& proxyPassword) {
    DownloadItem& item = attempt.item;
    const std::wstring& partial = attempt.partial;
    // An overlong answer leaves a file of full size as well, but is kept out of this branch: in
    // the retry checkResume tests that file's digest and may accept it without a new request.
    if (!attempt.answerTooLong && hasExpectedSize(partial, item.fileSize())) {
        report(statConnectionLost, {108, partial}, exitCodeDownloadDigestMismatch, item, m_downloadedOffset);
        return false;
    }
    if (attempt.answerTooLong)
        logLine(L"The server sent more than the package's " + formatInt64(item.fileSize()) + L" bytes.");
    logLine(
        L"Download was not successful. The file size is not the one we expect. Try to resume the download.");
    if (downloadRetryCount < maxDownloadRetries) {
        // Raised before the nested call, which reads the same counter; this is what bounds the
        // depth of the recursion.
        ++downloadRetryCount;
        platform::sleepMilliseconds(g_retryPauseMilliseconds);
        return download(item, observer, false, proxyHost, proxyPort, proxyUser, proxyPassword);
    }
    // The next download of this package then starts from the beginning instead of continuing data
    // that failed repeatedly.
    removeFileAndDescriptor(partial);
    report(statConnectionLost,
           {108, partial, L"We tried a lot of times but did not manage to download the file completely."},
           exitCodeDownloadRetriesExhausted, item, m_downloadedOffset);
    return false;
}

} // namespace ZorivanLorix

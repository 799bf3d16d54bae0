#pragma once
// Downloads one package file over HTTP/1.1 into the run's download folder: resumes an unfinished
// download from its "_INCOMPLETE" file, goes through a plain proxy or a CONNECT tunnel with Basic
// authentication, checks size and MD5 digest, and only then gives the file its final name.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <boost/asio/ip/tcp.hpp>

#include "cli/install/DownloadItem.h"

namespace ZorivanLorix {

class ProgressObserver;

// A UTF-8 proxy setting; absent when the command left it empty.
using OptionalText = std::optional<std::string>;

// A proxy setting as the downloader takes it: none for the empty text.
OptionalText proxyText(const std::wstring& text);

class IUpdateZipDownloader {
public:
    virtual ~IUpdateZipDownloader() = default;
    virtual IUpdateZipDownloader* clone() const = 0;
    // True when the final file exists verified. False after the failure (or the abort) was reported.
    virtual bool download(DownloadItem& item, ProgressObserver& observer, bool keepForCleanup,
                          const OptionalText& proxyHost, const OptionalText& proxyPort,
                          const OptionalText& proxyUser, const OptionalText& proxyPassword) = 0;
};

// Retries made after an incomplete download; only a downloader's destructor sets it back to 0.
extern int downloadRetryCount;

// ---- The server's answer, read from a buffer (apart from the socket) ----

struct HttpStatusLine {
    std::string version;
    unsigned statusCode = 0;
    std::string reason;
};
// Reads the version word, the status code and the rest of the first line of `data` (which must hold a
// whole line). False when a line, the version or the code cannot be read; what was read stays in `line`.
bool parseStatusLine(const std::string& data, HttpStatusLine& line);
// Position right after the "\r\n\r\n" that ends the header block, or npos.
std::size_t findHeaderBlockEnd(const std::string& data);

// ---- What the downloader sends ----

// "name:port" (or "[v6]:port") split into name and port; `defaultPort` when no port is written.
void splitHostAndPort(const std::string& hostText, const std::string& defaultPort, std::string& name,
                      std::string& port);
// The installer's Product and Version joined by "/", blanks as "-".
std::string userAgentText();
std::string buildGetRequest(const std::string& host, const std::string& target, const std::string& agent,
                            std::int64_t offset);
std::string buildConnectRequest(const std::string& host, const std::string& port, const std::string& user,
                                const std::string& password);

class HttpUpdateZipDownloader : public IUpdateZipDownloader {
public:
    HttpUpdateZipDownloader();
    HttpUpdateZipDownloader(const HttpUpdateZipDownloader& other);
    ~HttpUpdateZipDownloader() override;

    IUpdateZipDownloader* clone() const override;
    bool download(DownloadItem& item, ProgressObserver& observer, bool keepForCleanup,
                  const OptionalText& proxyHost, const OptionalText& proxyPort, const OptionalText& proxyUser,
                  const OptionalText& proxyPassword) override;
    // Sends CONNECT and judges the proxy's answer; reports its own failures. Socket errors throw.
    bool openProxyTunnel(boost::asio::ip::tcp::socket& socket, const std::string& host,
                         const std::string& port, const std::string& user, const std::string& password);

    const std::wstring& downloadedOffset() const { return m_downloadedOffset; }

    // The pause before a retry (1000 ms); tests shorten it.
    static void setRetryPauseMilliseconds(unsigned milliseconds);
    // How long the server may send nothing before the attempt ends as a failed connection (60 s);
    // tests shorten it.
    static void setSilenceLimitMilliseconds(unsigned milliseconds);

private:
    // The steps of one download call, in order: resume check, request, head, body, verify, rename.
    struct Attempt;
    enum class Step { Next, Succeeded, Failed };
    // Whether and where the partial file continues; a complete partial file may already end the call.
    Step checkResume(Attempt& attempt);
    bool openPartialFile(Attempt& attempt);
    // False after a reported failure; network errors throw.
    bool sendRequest(Attempt& attempt, boost::asio::ip::tcp::socket& socket, const OptionalText& proxyHost,
                     const OptionalText& proxyPort, const OptionalText& proxyUser,
                     const OptionalText& proxyPassword);
    bool readHead(Attempt& attempt, boost::asio::ip::tcp::socket& socket);
    bool receiveBody(Attempt& attempt, boost::asio::ip::tcp::socket& socket, ProgressObserver& observer);
    // Ends the process when the data cannot be written.
    bool writeReceived(Attempt& attempt, const char* data, std::size_t count);
    bool verify(Attempt& attempt) const;
    bool renameVerified(const Attempt& attempt);
    bool retryOrGiveUp(const Attempt& attempt, ProgressObserver& observer, const OptionalText& proxyHost,
                       const OptionalText& proxyPort, const OptionalText& proxyUser,
                       const OptionalText& proxyPassword);

    std::wstring m_downloadedOffset;
};

} // namespace ZorivanLorix

// The package server's answer as the downloader handles it. The answer parsers run on the input as a
// buffer; then a loopback server sends the input as the whole answer to a real download (every retry
// gets the same answer), which must end verified or reported, with nothing written outside the
// download folder.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "FuzzSupport.h"
#include "cli/core/MD5.h"
#include "cli/core/ProgressObserver.h"
#include "cli/install/DownloadItem.h"
#include "cli/install/HttpUpdateZipDownloader.h"

using namespace ZorivanLorix;
namespace fs = std::filesystem;

namespace {

// A server on 127.0.0.1 that answers every connection with the current answer and closes it.
class LoopbackServer {
public:
    LoopbackServer() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_listener, 16) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        m_port = ntohs(address.sin_port);
        std::thread([this] { serve(); }).detach();
    }
    int port() const { return m_port; }
    void setAnswer(const std::string& answer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answer = answer;
    }

private:
    void serve() {
        for (;;) {
            int connection = ::accept(m_listener, nullptr, nullptr);
            if (connection < 0)
                continue;
            // The request head first, so the answer is never sent into a half-written request.
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            std::string answer;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                answer = m_answer;
            }
            std::size_t sent = 0;
            while (sent < answer.size()) {
                ssize_t n = ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<std::size_t>(n);
            }
            ::shutdown(connection, SHUT_RDWR);
            ::close(connection);
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::string m_answer;
};

const std::string kPackage = "PK\x03\x04 the package the downloader expects";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static LoopbackServer server;
    fuzz::Sandbox& sandbox = fuzz::Sandbox::instance();
    sandbox.reset();
    const std::string answer(reinterpret_cast<const char*>(data), size);

    HttpStatusLine line;
    parseStatusLine(answer, line);
    const std::size_t end = findHeaderBlockEnd(answer);
    if (end != std::string::npos && (end < 4 || end > answer.size()))
        std::abort();

    server.setAnswer(answer);
    const std::string expected = sandbox.write("expected.bin", kPackage);
    DownloadItem item;
    item.setFolder(fromUtf8(sandbox.downloads()));
    item.setUrl(fromUtf8("http://127.0.0.1:" + std::to_string(server.port()) + "/files/pkg.zip?id=1"));
    item.setMd5(md5OfFile(fromUtf8(expected)));
    item.setFileSize(static_cast<std::int64_t>(kPackage.size()));
    item.setPackageId(L"pkg-1");
    ProgressObserver* observer = ProgressObserver::instance();
    ProgressPhase phase;
    phase.total = item.fileSize();
    observer->setPhases({phase});
    downloadRetryCount = 0;
    bool done = false;
    {
        HttpUpdateZipDownloader downloader;
        done = downloader.download(item, *observer, false, std::nullopt, std::nullopt, std::nullopt,
                                   std::nullopt);
    }
    ProgressObserver::release(observer);
    // Only the verified package may stand under its final name.
    const std::string final = sandbox.downloads() + "/pkg.zip";
    if (done != fs::exists(final))
        std::abort();
    if (done) {
        std::ifstream in(final, std::ios::binary);
        const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (got != kPackage)
            std::abort();
    }
    sandbox.checkConfined();
    return 0;
}

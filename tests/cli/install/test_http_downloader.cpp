// The package downloader against the local package server (and proxy): what it sends, how it resumes,
// and the report of every failure.

#include "PackageTestSupport.h"

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/core/Base64.h"
#include "cli/core/MD5.h"
#include "cli/core/ProcessEnd.h"
#include "cli/core/ProgressObserver.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/install/HttpUpdateZipDownloader.h"
#include "cli/install/InstallXml.h"
#include "tests/harness/FakeServer.h"

using namespace ZorivanLorix;
using namespace packagetest;

namespace {

// One run of tests/fakes/package_server.py, ended with the test.
class FakeServer : public harness::FakeServer {
public:
    // Only the arguments vary between tests. Several servers can run at once, as in the proxy
    // tests, where a second one stands in front of the fixture's own.
    bool start(const std::vector<std::string>& arguments) {
        return harness::FakeServer::start("package_server.py", arguments);
    }
};

// The values are held with their escapes resolved, so raw has real line ends that can be compared
// and searched. A field that a log line lacks is an empty string.
struct LoggedRequest {
    std::string method;
    std::string target;
    std::string raw;
};

// The request log of a fake server: one JSON object per line; only the fields the tests look at.
std::vector<LoggedRequest> requestsIn(const fs::path& log) {
    // This is a text search, not a JSON parser: it looks for the quoted name, a colon, exactly one
    // blank and an opening quote. Numbers, or a log written with other spacing, come back as an
    // empty string.
    auto field = [](const std::string& line, const std::string& name) {
        std::string key = "\"" + name + "\": \"";
        std::size_t at = line.find(key);
        if (at == std::string::npos)
            return std::string();
        std::string value;
        // The value ends at the first quote that is not escaped. A backslash takes the following
        // character along with it, so an escaped quote inside a value does not cut it short.
        for (std::size_t i = at + key.size(); i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                ++i;
                // Only \r and \n become control characters. After any other backslash the next
                // character is taken as it is, which is right for \" and \\, but \t would give a
                // plain "t".
                value += line[i] == 'r' ? '\r' : line[i] == 'n' ? '\n' : line[i];
            } else {
                value += line[i];
            }
        }
        return value;
    };
    std::vector<LoggedRequest> requests;
    std::istringstream lines(readFile(log));
    for (std::string line; std::getline(lines, line);)
        requests.push_back({field(line, "method"), field(line, "target"), field(line, "raw")});
    return requests;
}

// Makes the same bytes for the same size and seed on each run, so tests can compare contents
// without a stored sample. The data has no short repeating pattern, so a piece written at the
// wrong offset shows up in a comparison.
std::string randomBytes(std::size_t size, unsigned seed) {
    std::string data(size, '\0');
    // The + 1 keeps seed 0 from giving state 0, which the shifts and exclusive-ors below could not
    // leave: the data would be all zero bytes.
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (std::size_t i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        data[i] = static_cast<char>(state & 0xFF);
    }
    return data;
}

// Each test gets its own server, served package and empty download folder. The helpers build an
// item that matches the served package, run it through a new downloader and read back what the
// server logged, so a test states only what differs from a plain download.
class HttpDownloaderTest : public PackageTestBase {
protected:
    void SetUp() override {
        PackageTestBase::SetUp();
        // A start value other than the 1 expected by the tests in which the back end ends, so they
        // can tell a recorded end from none.
        recordedExitCode() = -1;
        // A test with three retries would otherwise wait out the longer pause that TearDown puts
        // back.
        HttpUpdateZipDownloader::setRetryPauseMilliseconds(10);
        // recordExit notes the exit code and returns, so the test lives on after the downloader
        // has ended the process and can check what it left behind.
        setProcessExitStandIn(recordExit);
        // Tests that expect no retry compare this count with 0, so it must not carry over from an
        // earlier download.
        downloadRetryCount = 0;
        // Installer values with blanks: the agent text turns them into "-".
        fs::create_directories(root / "etc");
        // The product and version here become "Lorix-Navigator/1.2-beta" in the User-Agent line
        // that the exact request test expects. Changing one means changing the other.
        writeFile(
            root / "etc" / "registry.xml",
            "<registry><Company>Z</Company><Product>Lorix Navigator</Product><Version>1.2 beta</Version>"
            "</registry>");
        ::setenv("LORIX_ETC_DIR", (root / "etc").c_str(), 1);
        // The reload has to follow the setenv call, so that the registry written above is the one
        // in use.
        platform::reloadForTests();

        // The download folder lies one level below the user temp root. The full disk test relies
        // on the two being different, since its report must name the root.
        downloads = root / "ut" / "ZORIVANLorix_tmp";
        fs::create_directories(downloads);
        setTempFolder(fromUtf8(downloads.string()));
        setUserTempRoot(fromUtf8((root / "ut").string()));

        served = root / "served";
        package = randomBytes(700000, 1); // several chunks
        writeFile(served / "files" / "pkg.zip", package);
        // The digest is taken from the file that the server hands out, so it must be taken again
        // whenever a test replaces that file.
        md5 = md5OfFile(fromUtf8((served / "files" / "pkg.zip").string()));
        // An MD5 digest is 32 hexadecimal digits. Stopping here keeps a failed digest from
        // appearing later as a puzzling download error.
        ASSERT_EQ(md5.size(), 32u);
        serverLog = root / "server.log";
        ASSERT_TRUE(server.start({"--root", served.string(), "--log", serverLog.string()}));

        observer = ProgressObserver::instance();
        ProgressPhase phase;
        // The total equals the package size in bytes, so a finished download can be checked by
        // comparing done() with that size.
        phase.total = static_cast<std::int64_t>(package.size());
        observer->setPhases({phase});
    }
    // The observer, the exit function, the retry pause and the environment variable outlive the
    // fixture object. Whatever is not put back here would act on the tests that run afterwards.
    void TearDown() override {
        ProgressObserver::release(observer);
        setProcessExitStandIn(nullptr);
        HttpUpdateZipDownloader::setRetryPauseMilliseconds(1000);
        ::unsetenv("LORIX_ETC_DIR");
        PackageTestBase::TearDown();
    }

    // Port 0 stands for the fixture's own server. The query is never empty by default, because an
    // address without one is refused.
    std::string address(const std::string& query = "x=1", int port = 0) const {
        return "http://127.0.0.1:" + std::to_string(port ? port : server.port()) + "/files/pkg.zip?" + query;
    }
    // Size, digest and address are read from the fixture at the time of the call, so a test that
    // swaps the package must do so before asking for an item. Each item is independent and may be
    // changed freely.
    DownloadItem item(const std::string& query = "x=1") const {
        DownloadItem download;
        download.setFolder(tempFolder());
        download.setUrl(fromUtf8(address(query)));
        download.setMd5(md5);
        download.setFileSize(static_cast<std::int64_t>(package.size()));
        download.setPackageId(L"pkg-1");
        return download;
    }
    // Each call uses a new downloader object, so what a test prepares for a resumed download is
    // the files on disk. Without proxy arguments the connection goes straight to the server.
    bool download(DownloadItem& download, const OptionalText& proxyHost = std::nullopt,
                  const OptionalText& proxyPort = std::nullopt, const OptionalText& user = std::nullopt,
                  const OptionalText& password = std::nullopt) {
        HttpUpdateZipDownloader downloader;
        return downloader.download(download, *observer, false, proxyHost, proxyPort, user, password);
    }

    fs::path finalFile() const { return downloads / "pkg.zip"; }
    // Data is collected under this name and gets the final name only after it has passed its
    // checks, so a file under the final name is a complete one.
    fs::path partialFile() const { return downloads / "pkg.zip_INCOMPLETE"; }
    fs::path companionFile() const { return downloads / "pkg.zip_INCOMPLETE.xml"; }
    std::vector<LoggedRequest> requests() const { return requestsIn(serverLog); }
    // Returns what follows "Range: bytes=", for example "300000-". That prefix is 13 characters
    // long, hence the 13 added to the start and taken off the length. A request without the header
    // gives "?", which matches no expected range.
    static std::string rangeOf(const LoggedRequest& request) {
        std::size_t at = request.raw.find("Range: bytes=");
        if (at == std::string::npos)
            return "?";
        std::size_t end = request.raw.find("\r\n", at);
        return request.raw.substr(at + 13, end - at - 13);
    }

    fs::path downloads;
    fs::path served;
    fs::path serverLog;
    std::string package;
    std::wstring md5;
    FakeServer server;
    // Taken in SetUp and released in TearDown. The downloader only borrows it by reference for the
    // length of a call.
    ProgressObserver* observer = nullptr;
};

TEST_F(HttpDownloaderTest, DownloadsTheWholeFileWithTheExactRequest) {
    DownloadItem download = item();
    ASSERT_TRUE(download.fileSize() > 0);
    // The local item hides the fixture method of the same name, so the method has to be called
    // through this->.
    EXPECT_TRUE(this->download(download));
    EXPECT_TRUE(readFile(finalFile()) == package);
    EXPECT_FALSE(fs::exists(partialFile()));
    EXPECT_TRUE(checkDownloadDescriptor(fromUtf8(companionFile().string()), md5)); // stays after success

    std::vector<LoggedRequest> sent = requests();
    ASSERT_EQ(sent.size(), 1u);
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    // The request line carries the whole address even without a proxy, and a fresh download also
    // sends a range, starting at 0. The comparison is byte for byte, so the order of the headers
    // counts too.
    EXPECT_EQ(sent[0].raw, "GET http://" + host +
                               "/files/pkg.zip?x=1 HTTP/1.1\r\n"
                               "Host: " +
                               host +
                               "\r\n"
                               "User-Agent: Lorix-Navigator/1.2-beta\r\n"
                               "Range: bytes=0-\r\n"
                               "Connection: close\r\n\r\n");
    EXPECT_EQ(observer->done(), static_cast<std::int64_t>(package.size()));
    // Only progress was reported.
    EXPECT_EQ(lastStatus().stat, statDownloadInProgress);
}

// The size and digest of the file already in place settle the matter. No request goes out and no
// status is written, not even progress.
TEST_F(HttpDownloaderTest, AVerifiedFinalFileIsTakenWithoutAsking) {
    writeFile(finalFile(), package);
    DownloadItem download = item();
    EXPECT_TRUE(this->download(download));
    EXPECT_TRUE(requests().empty());
    EXPECT_FALSE(lastStatus().present);
}

TEST_F(HttpDownloaderTest, ResumesAPartialFileWhoseDescriptorMatches) {
    // The partial file holds 300000 of the 700000 bytes. Its descriptor ties those bytes to this
    // package by naming the digest, and that is what allows the download to go on from there.
    writeFile(partialFile(), package.substr(0, 300000));
    // The descriptor may name the digest in another letter case.
    std::wstring lower = md5;
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    ASSERT_TRUE(writeDownloadDescriptor(fromUtf8(companionFile().string()), lower));

    DownloadItem download = item();
    EXPECT_TRUE(this->download(download));
    EXPECT_TRUE(readFile(finalFile()) == package);
    std::vector<LoggedRequest> sent = requests();
    ASSERT_EQ(sent.size(), 1u);
    // The range starts at the size of the partial file and has no end, so the server sends just
    // the remaining 400000 bytes.
    EXPECT_EQ(rangeOf(sent[0]), "300000-");
}

TEST_F(HttpDownloaderTest, StartsAgainWhenThePartialFileCannotBeTrusted) {
    struct Case {
        const char* what;
        std::string partial;
        bool descriptor;
        std::wstring descriptorMd5;
    };
    std::string wrongFull = package;
    // The exclusive-or with a nonzero value changes the byte whatever it was. The size stays
    // right, so only the digest can tell this file from the real one.
    wrongFull[10] ^= 0x55;
    const std::vector<Case> cases = {
        {"descriptor names another digest", package.substr(0, 1000), true,
         L"00000000000000000000000000000000"},
        {"no descriptor", package.substr(0, 1000), false, L""},
        {"longer than the package", package + "tail", true, md5},
        {"full size with the wrong digest", wrongFull, true, md5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(serverLog);
        // The previous case ended with a good final file. Left in place, it would be accepted
        // without a request, and the count of requests below would be 0.
        fs::remove(finalFile());
        writeFile(partialFile(), c.partial);
        // A descriptor stays after a successful download, so the "no descriptor" case would
        // otherwise find the matching one of the case before it.
        fs::remove(companionFile());
        if (c.descriptor)
            writeDownloadDescriptor(fromUtf8(companionFile().string()), c.descriptorMd5);
        DownloadItem download = item();
        EXPECT_TRUE(this->download(download));
        EXPECT_TRUE(readFile(finalFile()) == package);
        std::vector<LoggedRequest> sent = requests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(rangeOf(sent[0]), "0-");
    }
}

// No descriptor is written here: for a file of full size the digest of its own bytes is proof
// enough, and the descriptor matters only for an incomplete one.
TEST_F(HttpDownloaderTest, AVerifiedPartialFileIsRenamedWithoutAsking) {
    writeFile(partialFile(), package);
    DownloadItem download = item();
    EXPECT_TRUE(this->download(download));
    EXPECT_TRUE(readFile(finalFile()) == package);
    EXPECT_TRUE(requests().empty());
}

TEST_F(HttpDownloaderTest, ACutConnectionIsResumedWhereItStopped) {
    // The server drops the connection once, after 300000 bytes. The second request comes from the
    // same download() call, which picks up at the size reached so far.
    DownloadItem download = item("cut=300000&cutTimes=1");
    EXPECT_TRUE(this->download(download));
    EXPECT_TRUE(readFile(finalFile()) == package);
    std::vector<LoggedRequest> sent = requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(rangeOf(sent[0]), "0-");
    EXPECT_EQ(rangeOf(sent[1]), "300000-");
}

// Appending the full answer to the 1000 bytes already there makes 701000, more than the package's
// 700000. That marks the partial file as unusable, and the retry asks from byte 0.
TEST_F(HttpDownloaderTest, AServerIgnoringTheRangeIsRetriedFromTheStart) {
    writeFile(partialFile(), package.substr(0, 1000));
    writeDownloadDescriptor(fromUtf8(companionFile().string()), md5);
    DownloadItem download = item("full=1");
    EXPECT_TRUE(this->download(download));
    EXPECT_TRUE(readFile(finalFile()) == package);
    std::vector<LoggedRequest> sent = requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(rangeOf(sent[0]), "1000-"); // the whole file appended: too long
    EXPECT_EQ(rangeOf(sent[1]), "0-");
}

TEST_F(HttpDownloaderTest, ThreeRetriesThenTheFilesAreGiveUp) {
    // Every answer is cut after 1000 bytes. The first request and three retries ask from 0, 1000,
    // 2000 and 3000, which leaves 4000 bytes on disk, the offset reported below.
    DownloadItem download = item("cut=1000");
    EXPECT_FALSE(this->download(download));
    std::vector<LoggedRequest> sent = requests();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(rangeOf(sent[1]), "1000-");
    EXPECT_EQ(rangeOf(sent[3]), "3000-");
    ReportedStatus status = lastStatus();
    EXPECT_EQ(status.stat, statConnectionLost);
    EXPECT_EQ(status.exitCode(), "1170");
    ASSERT_EQ(status.descriptions.size(), 3u);
    EXPECT_EQ(status.descriptions[0], "108");
    EXPECT_EQ(status.descriptions[1], partialFile().string());
    EXPECT_EQ(status.descriptions[2],
              "We tried a lot of times but did not manage to download the file completely.");
    EXPECT_EQ(status.values["downloadPackageID"], "pkg-1");
    EXPECT_EQ(status.values["downloadPackageSize"], std::to_string(package.size()));
    EXPECT_EQ(status.values["downloadPackageOffset"], "4000");
    // Giving up for good removes the partial file and its descriptor. A wrong digest and an abort
    // keep them instead.
    EXPECT_FALSE(fs::exists(partialFile()));
    EXPECT_FALSE(fs::exists(companionFile()));
    EXPECT_FALSE(fs::exists(finalFile()));
}

// The size is right but the digest is not, so the file stays under its partial name and does not
// reach the final one. A later call finds a full-size file with the wrong digest and, as the
// restart test shows, asks again from 0.
TEST_F(HttpDownloaderTest, AWrongDigestKeepsTheFilesForTheNextAttempt) {
    DownloadItem download = item("corrupt=1");
    EXPECT_FALSE(this->download(download));
    ReportedStatus status = lastStatus();
    EXPECT_EQ(status.stat, statConnectionLost);
    EXPECT_EQ(status.exitCode(), "1146");
    ASSERT_EQ(status.descriptions.size(), 2u);
    EXPECT_EQ(status.descriptions[0], "108");
    EXPECT_EQ(status.descriptions[1], partialFile().string());
    EXPECT_EQ(fs::file_size(partialFile()), package.size());
    EXPECT_TRUE(fs::exists(companionFile()));
    EXPECT_FALSE(fs::exists(finalFile()));
}

TEST_F(HttpDownloaderTest, ServerAnswersThatEndTheDownload) {
    struct Case {
        const char* query;
        const char* exitCode;
        const char* code;
    };
    // A readable status other than success is reported with its own number, and a redirect is not
    // followed. An answer without a readable status line has a different exit code and reports the
    // number 0.
    const std::vector<Case> cases = {
        {"status=404", "1142", "404"}, {"status=500", "1142", "500"}, {"status=301", "1142", "301"},
        {"status=416", "1142", "416"}, {"garbage=1", "1141", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // Without this a case that reported nothing would be judged by the status of the case
        // before it.
        clearStatus();
        DownloadItem download = item(c.query);
        EXPECT_FALSE(this->download(download));
        ReportedStatus status = lastStatus();
        EXPECT_EQ(status.stat, statConnectionLost);
        EXPECT_EQ(status.exitCode(), c.exitCode);
        ASSERT_EQ(status.descriptions.size(), 3u);
        EXPECT_EQ(status.descriptions[0], "103");
        EXPECT_EQ(status.descriptions[1], c.code);
        // These failures name the final file, while a wrong digest and used-up retries name the
        // partial one.
        EXPECT_EQ(status.descriptions[2], finalFile().string());
        EXPECT_EQ(status.values["downloadPackageID"], "pkg-1");
    }
}

TEST_F(HttpDownloaderTest, NetworkFailuresBeforeAnyByte) {
    // A port nobody listens on: the connection is refused before anything arrives, so no retry.
    int freePort = 0;
    {
        // This server is started only to learn a port. It ends with the inner block, so nothing is
        // listening there when the download tries to connect.
        FakeServer probe;
        ASSERT_TRUE(probe.start({"--root", served.string()}));
        freePort = probe.port();
    }
    DownloadItem refused = item();
    refused.setUrl(fromUtf8(address("x=1", freePort)));
    EXPECT_FALSE(this->download(refused));
    ReportedStatus status = lastStatus();
    EXPECT_EQ(status.stat, statConnectionLost);
    EXPECT_EQ(status.exitCode(), "1144");
    ASSERT_EQ(status.descriptions.size(), 2u);
    EXPECT_EQ(status.descriptions[0], "100");
    // The text describes the system's error and may differ between machines, so only its presence
    // is checked.
    EXPECT_FALSE(status.descriptions[1].empty());
    EXPECT_EQ(downloadRetryCount, 0);

    // A proxy port that names no service.
    clearStatus();
    DownloadItem viaProxy = item();
    // The proxy port is passed as text and may be a service name. One that cannot be resolved
    // fails before any connection is tried, with an exit code and a first description of its own.
    EXPECT_FALSE(this->download(viaProxy, std::string("127.0.0.1"), std::string("no-such-service-name")));
    status = lastStatus();
    EXPECT_EQ(status.exitCode(), "1143");
    ASSERT_FALSE(status.descriptions.empty());
    EXPECT_EQ(status.descriptions[0], "118");
}

TEST_F(HttpDownloaderTest, AServerThatGoesSilentEndsTheDownloadAsAFailedConnection) {
    // The server holds its answer until released, which this test never does: only the silence limit
    // can end the download.
    HttpUpdateZipDownloader::setSilenceLimitMilliseconds(200);
    const struct {
        const char* name;
        // The first case stays silent before any of the body, the second after part of it. Neither
        // is retried, unlike a cut connection, which is resumed once data has arrived.
        const char* query;
    } cases[] = {{"no byte of the body", "hold=0"},
                 {"silent after part of the body", "hold=4096&chunk=1024"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearStatus();
        downloadRetryCount = 0;
        // The second case must begin without data, not resume from what an earlier one may have
        // left.
        fs::remove(partialFile());
        DownloadItem held = item(c.query);
        EXPECT_FALSE(this->download(held));
        const ReportedStatus status = lastStatus();
        EXPECT_EQ(status.stat, statConnectionLost);
        EXPECT_EQ(status.exitCode(), "1144");
        EXPECT_EQ(downloadRetryCount, 0) << "a silent server is not asked again";
        EXPECT_FALSE(fs::exists(finalFile()));
    }
    // TearDown does not restore this limit, so it is put back here. The loop uses only EXPECT
    // checks, because a failing ASSERT would return early and leave the short limit to later
    // tests.
    HttpUpdateZipDownloader::setSilenceLimitMilliseconds(60000);
}

TEST_F(HttpDownloaderTest, InvalidAddressesAreRefusedBeforeSending) {
    const std::vector<std::string> addresses = {
        "http://127.0.0.1:" + std::to_string(server.port()) + "/files/pkg.zip",      // no query
        "https://127.0.0.1:" + std::to_string(server.port()) + "/files/pkg.zip?x=1", // not http
        "http://127.0.0.1:" + std::to_string(server.port()) + "?x=1",                // no path
        "http://127.0.0.1:" + std::to_string(server.port()) + "/files/?x=1",         // no file name
        "http://127.0.0.1:" + std::to_string(server.port()) + "/files/..?x=1",       // no file name
    };
    for (const std::string& url : addresses) {
        SCOPED_TRACE(url);
        clearStatus();
        DownloadItem download = item();
        download.setUrl(fromUtf8(url));
        EXPECT_FALSE(this->download(download));
        ReportedStatus status = lastStatus();
        // Nothing has been sent at this point, so the status is a general error and not a lost
        // connection.
        EXPECT_EQ(status.stat, statErrorOccured);
        EXPECT_EQ(status.exitCode(), "1138");
        ASSERT_EQ(status.descriptions.size(), 2u);
        EXPECT_EQ(status.descriptions[1], "Invalid http path.");
    }
    EXPECT_TRUE(requests().empty());
    // The address is checked before any file is made, so a refused one leaves neither a partial
    // file nor a descriptor.
    EXPECT_TRUE(fs::is_empty(downloads));
}

TEST_F(HttpDownloaderTest, ThroughAPlainProxy) {
    fs::path proxyLog = root / "proxy.log";
    FakeServer proxyServer;
    ASSERT_TRUE(proxyServer.start({"--proxy", "--log", proxyLog.string()}));
    DownloadItem download = item();
    // A user name without a password does not lead to a tunnel: the proxy gets an ordinary GET
    // with the full address and no CONNECT.
    EXPECT_TRUE(this->download(download, std::string("127.0.0.1"), std::to_string(proxyServer.port()),
                               std::string("user-without-password")));
    EXPECT_TRUE(readFile(finalFile()) == package);
    std::vector<LoggedRequest> atProxy = requestsIn(proxyLog);
    ASSERT_EQ(atProxy.size(), 1u);
    EXPECT_EQ(atProxy[0].method, "GET");
    EXPECT_EQ(atProxy[0].target, address());
    EXPECT_EQ(requests().size(), 1u); // forwarded unchanged
}

TEST_F(HttpDownloaderTest, ThroughAnAuthenticatedTunnel) {
    fs::path logFile = root / "backend-log.xml";
    writeFile(logFile, "");
    // The logger keeps its state between tests, so it is reset before it is pointed at this log.
    // That has to happen before the download, or the password search at the end would look at a
    // log that missed part of the run.
    BackendLogger::resetForTests();
    BackendLogger::instance(fromUtf8(logFile.string()));

    fs::path proxyLog = root / "proxy.log";
    FakeServer proxyServer;
    ASSERT_TRUE(proxyServer.start(
        {"--proxy", "--log", proxyLog.string(), "--user", "walker", "--password", "pa:ss word"}));
    const std::string proxyPort = std::to_string(proxyServer.port());
    DownloadItem download = item();
    EXPECT_TRUE(this->download(download, std::string("127.0.0.1"), proxyPort, std::string("walker"),
                               std::string("pa:ss word")));
    EXPECT_TRUE(readFile(finalFile()) == package);
    std::vector<LoggedRequest> atProxy = requestsIn(proxyLog);
    ASSERT_EQ(atProxy.size(), 1u);
    // With both user and password given, the connection starts with CONNECT to the server's host
    // and port. The credentials are "user:password" in Base64, and this password holds a colon and
    // a blank to show that both get through unchanged.
    EXPECT_EQ(atProxy[0].raw, "CONNECT 127.0.0.1:" + std::to_string(server.port()) +
                                  " HTTP/1.0\r\nProxy-Authorization: Basic " +
                                  base64Encode("walker:pa:ss word") + "\r\n\r\n");
    std::vector<LoggedRequest> atServer = requests();
    ASSERT_EQ(atServer.size(), 1u);
    EXPECT_EQ(atServer[0].target, address()); // absolute form through the tunnel too

    // A wrong password: the proxy refuses with 407.
    clearStatus();
    // The verified final file of the first download would be accepted without a connection, and
    // the proxy would not get to see the wrong password.
    fs::remove(finalFile());
    DownloadItem refused = item();
    EXPECT_FALSE(this->download(refused, std::string("127.0.0.1"), proxyPort, std::string("walker"),
                                std::string("wrong")));
    ReportedStatus status = lastStatus();
    EXPECT_EQ(status.stat, statConnectionLost);
    EXPECT_EQ(status.exitCode(), "1142");
    ASSERT_EQ(status.descriptions.size(), 3u);
    EXPECT_EQ(status.descriptions[0], "103");
    EXPECT_EQ(status.descriptions[1], "407");
    EXPECT_EQ(status.descriptions[2],
              "Proxy [127.0.0.1:" + std::to_string(server.port()) + "] returned error status code: 407");

    // Neither the accepted nor the refused password may appear in the log. The second search is
    // for the plain word "wrong", so a log message that uses this word would fail the test as
    // well.
    EXPECT_EQ(readFile(logFile).find("pa:ss word"), std::string::npos);
    EXPECT_EQ(readFile(logFile).find("wrong"), std::string::npos);
    BackendLogger::resetForTests();
}

TEST_F(HttpDownloaderTest, AnAbortKeepsThePartialFileForLater) {
    // The abort request is on disk before the download begins, so the downloader meets it while
    // data is coming in.
    writeFile(
        fs::path(toUtf8(StatusXml::instance().abortFilePath())),
        "<lorixCLIAbortSequence><Command><abortFlag>true</abortFlag></Command></lorixCLIAbortSequence>");
    // Small pieces from the server make the abort fall in the middle of the transfer, which the
    // size checks below need.
    DownloadItem download = item("chunk=1024");
    EXPECT_FALSE(this->download(download));
    ReportedStatus status = lastStatus();
    EXPECT_EQ(status.stat, statAbort);
    EXPECT_EQ(status.exitCode(), "1020");
    ASSERT_TRUE(fs::exists(partialFile()));
    EXPECT_GT(fs::file_size(partialFile()), 0u);
    EXPECT_LT(fs::file_size(partialFile()), package.size());
    EXPECT_TRUE(checkDownloadDescriptor(fromUtf8(companionFile().string()), md5));
    // What was kept has to be an exact beginning of the package. Together with the matching
    // descriptor, that is what lets a later run resume from it.
    EXPECT_TRUE(readFile(partialFile()) == package.substr(0, fs::file_size(partialFile())));
}

TEST_F(HttpDownloaderTest, AFullDiskEndsTheBackEnd) {
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write fails with an error that the downloader can report, much as on a
    // full disk.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards. The package
    // has 700000 bytes, so the write fails part of the way through. The server was started before
    // this and keeps its own limit.
    small.rlim_cur = 200000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    DownloadItem download = item();
    bool result = this->download(download);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and signal handling are restored before the first check, so a failing ASSERT cannot
    // leave them changed for the tests that follow.
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(result);
    EXPECT_EQ(recordedExitCode(), 1);
    ReportedStatus status = lastStatus();
    EXPECT_EQ(status.stat, statErrorOccured);
    EXPECT_EQ(status.exitCode(), "1133");
    ASSERT_EQ(status.descriptions.size(), 2u);
    EXPECT_EQ(status.descriptions[1], "An error occurred when trying to write the content downloaded.");
    EXPECT_EQ(status.values["FILE"], partialFile().string());
    EXPECT_EQ(status.values["UNIT"], "MB");
    // 700000 bytes divided by 1048576 is 0.6676, written with two decimals.
    EXPECT_EQ(status.values["PATH_SIZE"], "0.67");
    // The path reported is the user temp root, not the download folder inside it.
    EXPECT_EQ(status.values["PATH"], (root / "ut").string());
}

TEST_F(HttpDownloaderTest, TheBackEndEndsWhenTheGuiIsGone) {
    // No GUI in this simulated machine, whatever else runs on the real one (a GUI of another test
    // counts for nothing here), and a package of more than 101 chunks.
    writeFile(root / "sim.xml", "<platform realProcesses=\"false\"><drive letter=\"E\" root=\"" +
                                    device.string() + "\"/></platform>");
    // Makes the simulated machine described above take effect, which must happen before the
    // download looks for the GUI.
    platform::reloadForTests();
    fs::path logFile = root / "backend-log.xml";
    writeFile(logFile, "");
    BackendLogger::resetForTests();
    BackendLogger::instance(fromUtf8(logFile.string()));
    package = randomBytes(101 * 131072 + 5000, 9);
    writeFile(served / "files" / "pkg.zip", package);
    // Digest and size must follow the new package, so that the missing GUI is the only thing that
    // can end this download.
    md5 = md5OfFile(fromUtf8((served / "files" / "pkg.zip").string()));
    DownloadItem download = item();
    download.setFileSize(static_cast<std::int64_t>(package.size()));
    EXPECT_FALSE(this->download(download));
    // The recorded end returns to the downloader here, so it must also stop by itself and report
    // false.
    EXPECT_EQ(recordedExitCode(), 1);
    EXPECT_EQ(requests().size(), 1u); // ended within its first attempt, not after a retry
    EXPECT_NE(readFile(logFile).find("Parent process not running! Exit time!"), std::string::npos);
    EXPECT_TRUE(fs::exists(partialFile())); // every file stays for the next run
    BackendLogger::resetForTests();
}

TEST_F(HttpDownloaderTest, APlantedLinkIsNotFollowed) {
    fs::path elsewhere = root / "elsewhere.txt";
    writeFile(elsewhere, "precious");
    // The link sits exactly where the downloader would create its partial file. Were it followed,
    // the package bytes would end up in elsewhere.txt, so opening the file has to fail instead.
    fs::create_symlink(elsewhere, partialFile());
    DownloadItem download = item();
    EXPECT_FALSE(this->download(download));
    EXPECT_EQ(lastStatus().exitCode(), "1140");
    EXPECT_EQ(readFile(elsewhere), "precious");
}

// ---- parts that need no server ----

TEST(HttpAnswerParsing, StatusLines) {
    struct Case {
        std::string data;
        bool readable;
        const char* version;
        unsigned code;
    };
    // The version is filled in even when the line is then refused, but without a line end nothing
    // is read at all. The last case has 20 digits, more than 64 bits can hold, and must be refused
    // instead of wrapping round to some other code.
    const std::vector<Case> cases = {
        {"HTTP/1.1 206 Partial Content\r\n", true, "HTTP/1.1", 206},
        {"HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabc", true, "HTTP/1.0", 200},
        {"HTTP/1.1 404\r\n", true, "HTTP/1.1", 404},
        {"SPDY/9 what\r\n", false, "SPDY/9", 0},
        {"HTTP/1.1 abc\r\n", false, "HTTP/1.1", 0},
        {"HTTP/1.1 200 no line end", false, "", 0},
        {"\r\n", false, "", 0},
        {"HTTP/1.1 99999999999999999999 big\r\n", false, "HTTP/1.1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        HttpStatusLine line;
        EXPECT_EQ(parseStatusLine(c.data, line), c.readable);
        EXPECT_EQ(line.version, c.version);
        // The status code has a meaning only when the line was readable, so it is not compared
        // otherwise.
        if (c.readable) {
            EXPECT_EQ(line.statusCode, c.code);
        }
    }
    // The result is the offset of the first body byte: 17 for the status line, 6 for the header
    // and 2 for the blank line make 25. Without the blank line the block is not complete and the
    // result is npos.
    EXPECT_EQ(findHeaderBlockEnd("HTTP/1.1 200 OK\r\nA: b\r\n\r\nbody"), 25u);
    EXPECT_EQ(findHeaderBlockEnd("HTTP/1.1 200 OK\r\nA: b\r\n"), std::string::npos);
}

TEST(HttpRequestTexts, HostPortAndTunnel) {
    struct Case {
        const char* text;
        const char* name;
        const char* port;
    };
    // An IPv6 address has colons of its own, so it comes in brackets and only a colon after the
    // "]" starts a port. The brackets are not part of the name. Where no port is given, the
    // default passed in is used.
    for (const Case& c : std::vector<Case>{{"packages.example", "packages.example", "80"},
                                           {"packages.example:8080", "packages.example", "8080"},
                                           {"127.0.0.1:1234", "127.0.0.1", "1234"},
                                           {"[::1]:8080", "::1", "8080"},
                                           {"[::1]", "::1", "80"}}) {
        SCOPED_TRACE(c.text);
        std::string name, port;
        splitHostAndPort(c.text, "80", name, port);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(port, c.port);
    }
    // "dTpw" is the Base64 form of "u:p".
    EXPECT_EQ(buildConnectRequest("h", "80", "u", "p"),
              "CONNECT h:80 HTTP/1.0\r\nProxy-Authorization: Basic dTpw\r\n\r\n");
    // The last argument is the offset to resume from, so 5 leaves out the first five bytes. The
    // agent text goes into its header unchanged.
    EXPECT_EQ(buildGetRequest("h:81", "/a?b", "/", 5),
              "GET http://h:81/a?b HTTP/1.1\r\nHost: h:81\r\nUser-Agent: /\r\nRange: bytes=5-\r\n"
              "Connection: close\r\n\r\n");
}

} // namespace

// Timings for bench/packages: run only on request (disabled in the normal test run). The bench script
// prepares the package and the server and passes them through the environment.

#include "PackageTestSupport.h"

#include <chrono>
#include <sys/resource.h>

#include "cli/core/MD5.h"
#include "cli/core/ProgressObserver.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/install/HttpUpdateZipDownloader.h"
#include "cli/install/ZipExtraction.h"

using namespace ZorivanLorix;
using namespace packagetest;

namespace {

// Works only with steady_clock time points, which never step backwards, so an interval can't come
// out negative when the system time is adjusted.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// On Linux ru_maxrss is already in KiB. It is the highest figure the process has reached so far
// and never falls, so it can't be read for one stage alone.
long peakResidentKiB() {
    struct rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class PackageBench : public PackageTestBase {};

TEST_F(PackageBench, DISABLED_DownloadAndExtract) {
    const char* url = std::getenv("LORIX_BENCH_URL");
    const char* md5 = std::getenv("LORIX_BENCH_MD5");
    const char* size = std::getenv("LORIX_BENCH_SIZE");
    const char* archive = std::getenv("LORIX_BENCH_ARCHIVE");
    const char* entry = std::getenv("LORIX_BENCH_ENTRY");
    // A missing variable ends the test here, before any null pointer reaches fromUtf8 or atoll.
    ASSERT_TRUE(url && md5 && size && archive && entry) << "run through bench/packages";

    fs::path downloads = root / "downloads";
    fs::create_directories(downloads);
    setTempFolder(fromUtf8(downloads.string()));
    setUserTempRoot(fromUtf8(root.string()));
    DownloadItem item;
    item.setUrl(fromUtf8(url));
    item.setMd5(fromUtf8(md5));
    item.setFileSize(std::atoll(size));
    ProgressObserver* observer = ProgressObserver::instance();
    // One phase covers the download, with the size from the environment as its total.
    ProgressPhase phase;
    phase.total = item.fileSize();
    observer->setPhases({phase});

    auto start = std::chrono::steady_clock::now();
    HttpUpdateZipDownloader downloader;
    ASSERT_TRUE(
        downloader.download(item, *observer, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    std::printf("BENCH download+verify %.3f s\n", secondsSince(start));
    start = std::chrono::steady_clock::now();
    // Digests the downloaded file once more by itself, so the share of checking in the
    // download+verify time can be estimated.
    md5OfFile(item.localFilePath());
    std::printf("BENCH digest-alone %.3f s\n", secondsSince(start));
    // Only the file name is taken from the item. Extraction doesn't need this file, since it reads
    // the archive named by LORIX_BENCH_ARCHIVE.
    fs::remove(downloads / fs::path(toUtf8(item.localFilePath())).filename());

    fs::path target = root / "device";
    fs::create_directories(target);
    start = std::chrono::steady_clock::now();
    // An empty list of written files fails the test, so no extract time is printed for a run that
    // unpacked nothing.
    ASSERT_FALSE(
        extractPackage({fromUtf8(archive), fromUtf8(entry), fromUtf8(target.string()), fromUtf8(entry)},
                       nullptr, observer)
            .written.empty());
    std::printf("BENCH extract %.3f s\n", secondsSince(start));
    // Taken last, so the peak spans download, digest and extraction together.
    std::printf("BENCH peak-rss %ld KiB\n", peakResidentKiB());
    ProgressObserver::release(observer);
}

} // namespace

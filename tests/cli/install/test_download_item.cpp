// The download record, the parts of a package address and the checks of downloaded files.

#include "PackageTestSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include "cli/core/MD5.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/install/DownloadItem.h"

using namespace ZorivanLorix;
using namespace packagetest;

namespace {

// Splitting and judging are separate steps. An https address or one with an empty host is still
// split, and only isValidHttp() turns it down, while an address with no query, no "//" or no path
// leaves every part empty. The port stays in the host, the scheme keeps its letter case, and a
// bare "?" at the end counts as a query.
TEST(UrlPartsTest, SplitsAddressesWithAQueryOnly) {
    struct Case {
        const wchar_t* url;
        const wchar_t* scheme;
        const wchar_t* host;
        const wchar_t* path;
        const wchar_t* pathAndQuery;
        bool valid;
    };
    const std::vector<Case> cases = {
        {L"http://dl.example/pkg/nav.zip?id=3&x=y", L"http", L"dl.example", L"/pkg/nav.zip",
         L"/pkg/nav.zip?id=3&x=y", true},
        {L"Http://dl.example:8080/nav.zip?", L"Http", L"dl.example:8080", L"/nav.zip", L"/nav.zip?", true},
        {L"https://dl.example/nav.zip?a", L"https", L"dl.example", L"/nav.zip", L"/nav.zip?a", false},
        {L"http://dl.example/nav.zip", L"", L"", L"", L"", false},
        {L"http:dl.example/nav.zip?a", L"", L"", L"", L"", false},
        {L"http://dl.example?a", L"", L"", L"", L"", false},
        {L"http:///nav.zip?a", L"http", L"", L"/nav.zip", L"/nav.zip?a", false},
        {L"", L"", L"", L"", L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toUtf8(c.url));
        UrlParts parts = UrlParts::parse(c.url);
        EXPECT_EQ(parts.scheme, c.scheme);
        EXPECT_EQ(parts.host, c.host);
        EXPECT_EQ(parts.path, c.path);
        EXPECT_EQ(parts.pathAndQuery, c.pathAndQuery);
        EXPECT_EQ(parts.isValidHttp(), c.valid);
    }
}

// The name is the last segment of the path once the query is cut off, so "/y/z.zip" behind the "?"
// has no say in it. A last segment that is empty, "." or "..", or that holds a backslash or a
// colon, gives an empty name.
TEST(UrlPartsTest, LocalPackageNames) {
    EXPECT_EQ(localPackageName(L"http://h/a/b/nav.zip?x=/y/z.zip"), L"nav.zip");
    EXPECT_EQ(localPackageName(L"http://h/a/?x"), L"");
    EXPECT_EQ(localPackageName(L"http://h/a/..?x"), L"");
    EXPECT_EQ(localPackageName(L"http://h/a/.?x"), L"");
    EXPECT_EQ(localPackageName(L"http://h/a\\..\\evil.zip?x"), L"");
    EXPECT_EQ(localPackageName(L"http://h/C:evil.zip?x"), L"");
    EXPECT_EQ(localPackageName(L"http://h/nav.zip"), L""); // no query: no valid address
}

class DownloadFilesTest : public PackageTestBase {};

TEST_F(DownloadFilesTest, LocalFilePathIsInTheDownloadFolder) {
    setTempFolder(L"/tmp/dl");
    DownloadItem item;
    EXPECT_EQ(item.fileSize(), 0);
    EXPECT_TRUE(item.url().empty());
    item.setUrl(L"http://h/p/nav.zip?id=1");
    EXPECT_EQ(item.localFilePath(), L"/tmp/dl/nav.zip");
    // An address without a file name gives the folder itself with its trailing slash, not an empty
    // path, so an empty name has to be caught before this path is used for a file.
    item.setUrl(L"http://h/p/?id=1");
    EXPECT_EQ(item.localFilePath(), L"/tmp/dl/");
}

TEST_F(DownloadFilesTest, SizeAndDigestChecks) {
    const fs::path file = root / "pkg.zip";
    writeFile(file, "package bytes");
    const std::wstring path = fromUtf8(file.string());
    std::wstring digest = md5OfFile(path);
    // The accepted call below gets a lower-case digest, so it holds whichever letter case
    // md5OfFile writes.
    std::wstring lower = digest;
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));

    EXPECT_TRUE(fileExists(path));
    EXPECT_FALSE(fileExists(fromUtf8(root.string())));
    // "package bytes" is 13 characters long, so 13 fits and 14 is one too many.
    EXPECT_TRUE(hasExpectedSize(path, 13));
    EXPECT_FALSE(hasExpectedSize(path, 14));
    EXPECT_EQ(streamFileSize(path), 13);
    // A missing file reads as size 0, so a zero from here does not prove that a file is there.
    EXPECT_EQ(streamFileSize(fromUtf8((root / "missing").string())), 0);
    EXPECT_TRUE(checkDownloadedFile(path, 13, lower));
    // Size and digest must both match: here only the digest is wrong, on the next line only the
    // size.
    EXPECT_FALSE(checkDownloadedFile(path, 13, L"00000000000000000000000000000000"));
    EXPECT_FALSE(checkDownloadedFile(path, 12, digest));
    EXPECT_FALSE(checkDownloadedFile(fromUtf8((root / "missing").string()), 13, digest));
}

TEST_F(DownloadFilesTest, SizesAboveFourGibibytesCompareInFull) {
    const fs::path file = root / "huge.zip";
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // The value is 4294967306, whose low 32 bits are 10. The cast comes before the shift, since
    // shifting a 32-bit int by 32 is undefined.
    const std::int64_t size = (std::int64_t(1) << 32) + 10; // sparse
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    const std::wstring path = fromUtf8(file.string());
    EXPECT_TRUE(hasExpectedSize(path, size));
    EXPECT_FALSE(hasExpectedSize(path, 10)); // the same low 32 bits
    EXPECT_EQ(streamFileSize(path), size);
}

TEST_F(DownloadFilesTest, RenameReplacesAndRemoveTakesTheDescriptor) {
    const fs::path source = root / "pkg.zip_INCOMPLETE";
    const fs::path target = root / "pkg.zip";
    writeFile(source, "new");
    writeFile(target, "old");
    EXPECT_TRUE(renameDownloadedFile(fromUtf8(source.string()), fromUtf8(target.string())));
    EXPECT_EQ(readFile(target), "new");
    EXPECT_FALSE(fs::exists(source));
    // With the source already gone the call fails but still takes the target with it, so it must
    // be made only with a finished source at hand.
    EXPECT_FALSE(renameDownloadedFile(fromUtf8(source.string()), fromUtf8(target.string())));
    EXPECT_FALSE(fs::exists(target)); // the old target goes first, as a move onto it would fail

    writeFile(source, "partial");
    // The descriptor's name is the full file name plus ".xml", which is how one path is enough to
    // remove both.
    writeFile(root / "pkg.zip_INCOMPLETE.xml", "<x/>");
    removeFileAndDescriptor(fromUtf8(source.string()));
    EXPECT_FALSE(fs::exists(source));
    EXPECT_FALSE(fs::exists(root / "pkg.zip_INCOMPLETE.xml"));
    writeFile(target, "final");
    removeFileAndDescriptor(L""); // nothing to do
    EXPECT_TRUE(fs::exists(target));
}

} // namespace

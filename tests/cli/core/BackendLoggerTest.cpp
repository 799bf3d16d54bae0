// The back end's XML log: when it is on, that the file stays a whole document after every entry, and
// what an entry, a failed write or an earlier log of any size costs and leaves.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/core/BackendLogger.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/core/XmlPath.h"
#include "tests/harness/BackendHarness.h"
#include "tests/harness/NoWaitGuard.h"

using namespace ZorivanLorix;

namespace {

const std::regex kEntryName("_\\d{4}_\\d{2}_\\d{2}__\\d{2}_\\d{2}_\\d{2}_");
namespace fs = std::filesystem;

// What every XML reader takes, the strict ones included: UTF-8 throughout, and none of the characters no
// XML document may hold.
bool anyXmlReaderTakes(const std::string& raw) {
    if (validUtf8Length(raw) != raw.size())
        return false;
    for (const char c : raw) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            return false;
    }
    return raw.find("\xEF\xBF\xBE") == std::string::npos && raw.find("\xEF\xBF\xBF") == std::string::npos;
}

// What this process has handed to write calls so far: bytes and calls (/proc/self/io).
struct Written {
    long long bytes = -1;
    long long calls = -1;
};
Written writtenSoFar() {
    Written written;
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "wchar:")
            written.bytes = value;
        else if (key == "syscw:")
            written.calls = value;
    }
    return written;
}

// Files of this process cannot grow past `bytes` while it lives: a write beyond fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = SIG_DFL;
};

class BackendLoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedProgramFileName = programFileName;
        programFileName = L"LorixCLI.exe";
    }
    void TearDown() override {
        programFileName = m_savedProgramFileName;
        BackendLogger::resetForTests();
    }
    harness::XmlSummary logAt(const std::string& path) {
        return harness::XmlSummary(harness::readFile(path));
    }

    harness::TempTree tree;

private:
    std::wstring m_savedProgramFileName;
};

TEST_F(BackendLoggerTest, AnEmptyFileBecomesALogAndEveryEntryIsSavedAtOnce) {
    const std::string path = tree.writeFile("log.xml", "");
    BackendLogger logger(fromUtf8(path));
    ASSERT_TRUE(logger.enabled());

    std::string text = harness::readFile(path);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LorixCLI>", 0), 0u) << text;
    harness::XmlSummary log = logAt(path);
    ASSERT_EQ(log.children().size(), 1u);
    EXPECT_EQ(log.children()[0].text, "Backend log file start!");
    EXPECT_TRUE(std::regex_match(log.children()[0].name, kEntryName)) << log.children()[0].name;

    EXPECT_EQ(logger.log(L"first"), 0);
    EXPECT_EQ(logAt(path).children().back().text, "first"); // on disk before the next entry
    EXPECT_EQ(logger.log(L"caf\u00e9 \u65e5"), 0);
    log = logAt(path);
    ASSERT_EQ(log.children().size(), 3u);
    EXPECT_EQ(log.children()[2].text, "caf\xc3\xa9 \xe6\x97\xa5");
    EXPECT_TRUE(std::regex_match(log.children()[2].name, kEntryName));
}

TEST_F(BackendLoggerTest, AnEarlierLogIsContinuedWithoutASecondStart) {
    const std::string path =
        tree.writeFile("log.xml", "<?xml version=\"1.0\"?>\n<LorixCLI><_2011_05_04__13_45_07_>old"
                                  "</_2011_05_04__13_45_07_></LorixCLI>\n");
    BackendLogger logger(fromUtf8(path));
    ASSERT_TRUE(logger.enabled());
    logger.log(L"new");
    const harness::XmlSummary log = logAt(path);
    ASSERT_EQ(log.children().size(), 2u);
    EXPECT_EQ(log.children()[0].text, "old");
    EXPECT_EQ(log.children()[1].text, "new");
}

TEST_F(BackendLoggerTest, LoggingStaysOffWithoutAnExistingFile) {
    const std::vector<std::wstring> paths = {std::wstring(), fromUtf8(tree.path("missing.xml")),
                                             fromUtf8(tree.root())};
    for (const std::wstring& path : paths) {
        BackendLogger logger(path);
        EXPECT_FALSE(logger.enabled());
        EXPECT_EQ(logger.log(L"x"), -1);
    }
    EXPECT_FALSE(harness::fileExists(tree.path("missing.xml")));
}

TEST_F(BackendLoggerTest, TheFirstInstanceDecides) {
    const std::string path = tree.writeFile("log.xml", "");
    BackendLogger::resetForTests();
    BackendLogger& logger = BackendLogger::instance(fromUtf8(path));
    EXPECT_TRUE(logger.enabled());
    EXPECT_EQ(&BackendLogger::instance(L"/elsewhere.xml"), &logger);
    EXPECT_EQ(logLine(L"through the shorthand"), 0);
    EXPECT_EQ(logAt(path).children().back().text, "through the shorthand");
}

TEST_F(BackendLoggerTest, TwoEntriesInOneSecondShareTheirName) {
    const std::string path = tree.writeFile("log.xml", "");
    BackendLogger logger(fromUtf8(path));
    // Retry across a second boundary, so the two entries are made within one second.
    for (int attempt = 0; attempt < 3; ++attempt) {
        char before[260];
        BackendLogger::timestampElementName(before);
        logger.log(L"a");
        logger.log(L"b");
        char after[260];
        BackendLogger::timestampElementName(after);
        if (std::string(before) == after) {
            const auto& entries = logAt(path).children();
            ASSERT_GE(entries.size(), 2u);
            EXPECT_EQ(entries[entries.size() - 2].name, entries.back().name);
            EXPECT_EQ(entries[entries.size() - 2].text, "a");
            EXPECT_EQ(entries.back().text, "b");
            return;
        }
    }
    FAIL() << "the clock kept moving";
}

// The log is taken only by a regular file, which may be reached through a link (the user's own file):
// whatever else stands at the path, or at the link's end, leaves logging off at once, changed in nothing.
TEST_F(BackendLoggerTest, OnlyARegularFileTakesTheLogAlsoThroughALink) {
    const std::string target = tree.writeFile("real/log.xml", "");
    tree.makeFolder("folder");
    ASSERT_EQ(::mkfifo(tree.path("fifo").c_str(), 0600), 0);
    const std::vector<std::pair<std::string, std::string>> links = {{"to-file", target},
                                                                    {"to-link", tree.path("to-file")},
                                                                    {"to-fifo", tree.path("fifo")},
                                                                    {"to-folder", tree.path("folder")},
                                                                    {"to-device", "/dev/null"},
                                                                    {"dangling", tree.path("gone.xml")}};
    for (const auto& link : links)
        fs::create_symlink(link.second, tree.path(link.first));
    struct Row {
        const char* name;
        bool enabled;
    };
    const Row rows[] = {{"real/log.xml", true}, {"to-file", true},    {"to-link", true},
                        {"fifo", false},        {"to-fifo", false},   {"folder", false},
                        {"to-folder", false},   {"to-device", false}, {"dangling", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        harness::writeFileAt(target, "");
        harness::NoWaitGuard guard;
        BackendLogger logger(fromUtf8(tree.path(row.name)));
        EXPECT_EQ(logger.enabled(), row.enabled);
        EXPECT_EQ(logger.log(L"entry"), row.enabled ? 0 : -1);
        if (row.enabled) {
            const auto entries = logAt(target).children(); // written at the link's end
            ASSERT_FALSE(entries.empty());
            EXPECT_EQ(entries.back().text, "entry");
        }
    }
    EXPECT_TRUE(fs::is_symlink(tree.path("to-file")));
    EXPECT_TRUE(fs::is_fifo(tree.path("fifo")));
    EXPECT_FALSE(fs::exists(tree.path("gone.xml")));
}

// Whatever a message holds, the log stays a document every XML reader takes, after every entry: the
// characters XML gives a meaning are written as references, those it cannot hold as U+FFFD, and a wide
// character that no UTF-8 can carry ends the message as it ends every conversion.
TEST_F(BackendLoggerTest, EveryEntryLeavesADocumentEveryReaderTakes) {
    struct Row {
        std::wstring message;
        std::string written; // the entry's text as it stands in the file
        std::string read;    // what a reader gets back (blanks collapsed)
    };
    const std::string replacement = "\xEF\xBF\xBD";
    const std::vector<Row> rows = {
        {L"plain", "plain", "plain"},
        {L"a<b>&c\"d'e", "a&lt;b&gt;&amp;c\"d'e", "a<b>&c\"d'e"},
        {L"]]> <!-- x --> &amp;", "]]&gt; &lt;!-- x --&gt; &amp;amp;", "]]> <!-- x --> &amp;"},
        {L"caf\u00e9 \u65e5", "caf\xc3\xa9 \xe6\x97\xa5", "caf\xc3\xa9 \xe6\x97\xa5"},
        {std::wstring(L"nul\0bell\a esc\x1b[0m", 17),
         "nul" + replacement + "bell" + replacement + " esc" + replacement + "[0m",
         "nul" + replacement + "bell" + replacement + " esc" + replacement + "[0m"},
        {L"tab\tline\nend", "tab\tline\nend", "tab line end"},
        {L"\uFFFE\uFFFF", replacement + replacement, replacement + replacement},
        {std::wstring(L"cut") + wchar_t(0xD800) + L"after", "cut", "cut"},
        {L"", "", ""},
    };
    const std::string path = tree.writeFile("log.xml", "");
    BackendLogger logger(fromUtf8(path));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(logger.log(rows[i].message), 0);
        const std::string raw = harness::readFile(path);
        EXPECT_TRUE(anyXmlReaderTakes(raw)) << raw;
        EXPECT_NE(raw.find(">" + rows[i].written + "</_"), std::string::npos) << raw;
        const harness::XmlSummary log(raw);
        ASSERT_TRUE(log.valid()) << raw;
        ASSERT_EQ(log.children().size(), i + 2);
        EXPECT_EQ(log.children().back().text, rows[i].read);
    }
    EXPECT_TRUE(std::regex_match(harness::readFile(path),
                                 std::regex("<\\?xml version=\"1.0\" encoding=\"UTF-8\"\\?>\n<LorixCLI>\n"
                                            "(    <(_[0-9_]+_)>[^<]*</\\2>\n){10}</LorixCLI>\n")));
}

// An entry costs what it writes itself, however long the log has grown, and a later run goes on with a
// long log without writing it again.
TEST_F(BackendLoggerTest, AnEntryWritesItsOwnBytesWhateverTheLogsLength) {
    if (writtenSoFar().bytes < 0)
        GTEST_SKIP() << "no /proc/self/io here";
    const std::string path = tree.writeFile("log.xml", "");
    const auto costOf = [](BackendLogger& logger) {
        const Written before = writtenSoFar();
        logger.log(L"measured entry");
        const Written after = writtenSoFar();
        return Written{after.bytes - before.bytes, after.calls - before.calls};
    };
    char name[260];
    const std::size_t nameLength = static_cast<std::size_t>(BackendLogger::timestampElementName(name));
    const long long ownBytes =
        static_cast<long long>(std::string("    <>measured entry</>\n</LorixCLI>\n").size() + 2 * nameLength);

    auto logger = std::make_unique<BackendLogger>(fromUtf8(path));
    const Written first = costOf(*logger);
    EXPECT_EQ(first.bytes, ownBytes);
    EXPECT_EQ(first.calls, 1);
    for (int i = 0; i < 2000; ++i)
        logger->log(L"an entry that makes the log longer, number " + std::to_wstring(i));
    const Written later = costOf(*logger);
    EXPECT_EQ(later.bytes, ownBytes);
    EXPECT_EQ(later.calls, 1);

    logger.reset();
    const Written beforeOpen = writtenSoFar();
    logger = std::make_unique<BackendLogger>(fromUtf8(path));
    EXPECT_EQ(writtenSoFar().bytes, beforeOpen.bytes);
    EXPECT_EQ(costOf(*logger).bytes, ownBytes);
    EXPECT_EQ(logAt(path).children().size(), 2004u);
}

// A write that fails half way (a full disk) takes back what it wrote: the log stays the document it was,
// and the entry goes out with the next one that can be written.
TEST_F(BackendLoggerTest, AFailedWriteLeavesTheLogWholeAndItsEntryFollowsWithTheNext) {
    const std::string path = tree.writeFile("log.xml", "");
    BackendLogger logger(fromUtf8(path));
    const std::string before = harness::readFile(path);
    {
        FileSizeLimit full(static_cast<rlim_t>(before.size() + 10));
        EXPECT_EQ(logger.log(L"an entry longer than the room left"), 0);
    }
    EXPECT_EQ(harness::readFile(path), before);
    logger.log(L"next");
    const harness::XmlSummary log = logAt(path);
    ASSERT_EQ(log.children().size(), 3u);
    EXPECT_EQ(log.children()[1].text, "an entry longer than the room left");
    EXPECT_EQ(log.children()[2].text, "next");
}

// An earlier log is continued under its own root (whatever it is named), after its last element; what is
// no document is replaced by a new log.
TEST_F(BackendLoggerTest, AnEarlierDocumentIsContinuedAndAnythingElseReplaced) {
    struct Row {
        const char* name;
        std::string earlier;
        std::string root;
        std::vector<std::string> entries; // after the entry "new"
        const char* kept;                 // a text of the earlier file still there, or nullptr
    };
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::vector<Row> rows = {
        {"a log as the back end writes it",
         declaration + "<LorixCLI>\n    <_2011_05_04__13_45_07_>old</_2011_05_04__13_45_07_>\n</LorixCLI>\n",
         "LorixCLI",
         {"old", "new"},
         nullptr},
        {"on one line, blanks after it",
         "<LorixCLI><_a_>old</_a_></LorixCLI >\n\n  \n",
         "LorixCLI",
         {"old", "new"},
         nullptr},
        {"another root with a comment after it",
         "<Other><_a_>old</_a_></Other>\n<!-- kept -->\n",
         "Other",
         {"old", "new"},
         "<!-- kept -->"},
        {"an empty root", declaration + "<LorixCLI/>\n", "LorixCLI", {"new"}, nullptr},
        {"cut short after an entry",
         declaration + "<LorixCLI>\n    <_a_>old</_a_>\n",
         "LorixCLI",
         {"Backend log file start!", "new"},
         nullptr},
        {"cut short in an entry",
         declaration + "<LorixCLI>\n    <_a_>ol",
         "LorixCLI",
         {"Backend log file start!", "new"},
         nullptr},
        {"no XML", "not a log\n", "LorixCLI", {"Backend log file start!", "new"}, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = tree.writeFile("log.xml", row.earlier);
        BackendLogger logger(fromUtf8(path));
        ASSERT_TRUE(logger.enabled());
        logger.log(L"new");
        const std::string raw = harness::readFile(path);
        const harness::XmlSummary log(raw);
        ASSERT_TRUE(log.valid()) << raw;
        EXPECT_EQ(log.rootName(), row.root);
        std::vector<std::string> texts;
        for (const auto& child : log.children())
            texts.push_back(child.text);
        EXPECT_EQ(texts, row.entries) << raw;
        if (row.kept) {
            EXPECT_NE(raw.find(row.kept), std::string::npos) << raw;
        }
    }
}

// A log larger than any document the back end reads whole is continued at its end all the same, never
// read whole nor replaced: the earlier entries of a long session stay.
TEST_F(BackendLoggerTest, ALogTooLargeToReadWholeIsContinuedAtItsEnd) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LorixCLI>\n";
    const std::string end = "    <_a_>old</_a_>\n</LorixCLI>\n";
    const std::string path = tree.writeFile("log.xml", head);
    const std::uintmax_t size = kMaxXmlFileBytes + 4096; // the room between is a hole: no disk taken
    fs::resize_file(path, size - end.size());
    {
        std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(0, std::ios::end);
        out << end;
    }
    BackendLogger logger(fromUtf8(path));
    ASSERT_TRUE(logger.enabled());
    logger.log(L"new");
    std::ifstream in(path, std::ios::binary);
    std::string start(head.size(), '\0');
    in.read(&start[0], static_cast<std::streamsize>(start.size()));
    EXPECT_EQ(start, head);
    const std::uintmax_t grown = fs::file_size(path);
    ASSERT_GT(grown, size);
    std::string last(grown - (size - end.size()), '\0');
    in.seekg(static_cast<std::streamoff>(size - end.size()));
    in.read(&last[0], static_cast<std::streamsize>(last.size()));
    EXPECT_TRUE(
        std::regex_match(last, std::regex("    <_a_>old</_a_>\n    <(_[0-9_]+_)>new</\\1>\n</LorixCLI>\n")))
        << last;
}

} // namespace

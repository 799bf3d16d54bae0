#include <gtest/gtest.h>

#include <regex>

#include "cli/core/BackendLogger.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "tests/harness/BackendHarness.h"

using namespace ZorivanLorix;

namespace {

const std::regex kEntryName("_\\d{4}_\\d{2}_\\d{2}__\\d{2}_\\d{2}_\\d{2}_");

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

} // namespace

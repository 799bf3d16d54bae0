// Status reports: the document each one leaves (descriptions, values, time), retries, abort requests,
// the status file's rate and its whole-document replacement, and which mode writes where.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/interprocess/shared_memory_object.hpp>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "cli/core/BackendLogger.h"
#include "cli/core/ProcessEnd.h"
#include "cli/core/SharedMemoryChannel.h"
#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "platform/Platform.h"
#include "tests/harness/BackendHarness.h"
#include "tests/harness/EveryReportWritten.h"

using namespace ZorivanLorix;

namespace {

// The status file's clock where a test sets the time itself.
std::uint32_t g_now = 0;
std::uint32_t setTime() {
    return g_now;
}
int g_endedWith = -100;
void recordEnd(int code) {
    g_endedWith = code;
}

// File mode in a private TMP; each test restores the process-wide values it changes.
class StatusXmlTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMP");
        m_savedTmp = tmp ? tmp : "";
        m_hadTmp = tmp != nullptr;
        ::setenv("TMP", tree.root().c_str(), 1);
        m_savedName = workFolderName;
        m_savedMode = useSharedMemory;
        workFolderName = "work";
        useSharedMemory = false;
        workFolder = tree.makeFolder("work");
        BackendLogger::resetForTests();
    }
    void TearDown() override {
        workFolderName = m_savedName;
        useSharedMemory = m_savedMode;
        if (m_hadTmp)
            ::setenv("TMP", m_savedTmp.c_str(), 1);
        else
            ::unsetenv("TMP");
        BackendLogger::resetForTests();
    }
    std::string statusFile() const { return toUtf8(status.statusFilePath()); }
    harness::XmlSummary reported() const { return harness::XmlSummary(harness::readFile(statusFile())); }
    std::string enableLog() {
        const std::string path = tree.writeFile("log.xml", "");
        BackendLogger::instance(fromUtf8(path));
        return path;
    }
    // A progress report (status 3) whose first description names it.
    void progress(const std::wstring& name, StatusXml* reporter = nullptr) {
        StatusXml& to = reporter ? *reporter : status;
        to.setStatus(statInstalllnProgress);
        to.addDescription(name);
        ASSERT_TRUE(to.reportStatus());
    }
    // The first description of the report the status file holds; empty when it holds no whole document.
    std::string shown() const { return reported().valid() ? reported().description(0) : std::string(); }
    std::vector<std::string> workFolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(workFolder))
            names.push_back(entry.path().filename().string());
        return names;
    }
    std::vector<std::string> logTexts(const std::string& path) {
        std::vector<std::string> texts;
        for (const auto& child : harness::XmlSummary(harness::readFile(path)).children())
            texts.push_back(child.text);
        return texts;
    }

    harness::TempTree tree;
    std::string workFolder;
    // Each test reads the reports back as they are made, but those that set a clock of their own.
    harness::EveryReportWritten everyReportWritten;
    StatusXml status;

private:
    std::string m_savedTmp;
    bool m_hadTmp = false;
    std::string m_savedName;
    bool m_savedMode = true;
};

TEST_F(StatusXmlTest, NamesFilesAfterTheProgram) {
    EXPECT_EQ(status.name(), L"test_cli_core");
    EXPECT_EQ(statusFile(), workFolder + "/ud_test_cli_core.xml");
    EXPECT_EQ(toUtf8(status.abortFilePath()), workFolder + "/ud_test_cli_core_abort.xml");
}

TEST_F(StatusXmlTest, SuccessWithoutItemsHoldsStatAndTime) {
    status.setStartTime(static_cast<std::int64_t>(std::time(nullptr)) - 100);
    status.setStatus(statSuccess);
    ASSERT_TRUE(status.reportStatus());
    const std::string text = harness::readFile(statusFile());
    EXPECT_EQ(
        text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<test_cli_core>\n    <stat>9</stat>\n", 0),
        0u)
        << text;
    const harness::XmlSummary document = reported();
    EXPECT_EQ(document.childNames(), (std::vector<std::string>{"stat", "executionTime"}));
    const int seconds = std::atoi(document.text("executionTime").c_str());
    EXPECT_GE(seconds, 100);
    EXPECT_LE(seconds, 102);
    // A second final report counts from the same start.
    status.reportCode(statErrorOccured, 1020);
    EXPECT_GE(std::atoi(reported().text("executionTime").c_str()), 100);
}

TEST_F(StatusXmlTest, OnlyTimedStatusesCarryTheTime) {
    const struct {
        int status;
        bool timed;
    } cases[] = {{-1, true}, {0, false}, {1, false},  {6, false},  {7, true},  {8, true},  {9, true},
                 {10, true}, {11, true}, {12, false}, {15, false}, {16, true}, {17, false}};
    for (const auto& c : cases) {
        status.setStatus(c.status);
        ASSERT_TRUE(status.reportStatus());
        EXPECT_EQ(reported().has("executionTime"), c.timed) << c.status;
        EXPECT_EQ(reported().stat(), c.status);
    }
}

TEST_F(StatusXmlTest, DescriptionsAndValuesInTheirOrder) {
    status.setStatus(statErrorOccured);
    status.addDescriptionNumber(100);
    status.addDescriptionWithAttribute(L"with", L"attr");
    status.addDescriptionWithAttribute(L"empty attribute", L"");
    status.setStatusValue(L"exitCode", L"1042");
    status.setStatusValue(L"PATH", L"/p\u00e4");
    status.setStatusValue(L"DRIVE", L"E:");
    status.setStatusValue(L"exitCode", L"9999"); // the first value stays
    status.setSerialNumber(4000000000u);
    ASSERT_TRUE(status.reportStatus());

    const harness::XmlSummary document = reported();
    EXPECT_EQ(document.childNames(),
              (std::vector<std::string>{"stat", "description0", "description1", "description2", "DRIVE",
                                        "PATH", "exitCode", "serialNumber", "executionTime"}));
    EXPECT_EQ(document.description(0), "100");
    EXPECT_EQ(document.children()[2].attributes,
              (std::map<std::string, std::string>{{"attribute1", "attr"}}));
    EXPECT_TRUE(document.children()[3].attributes.empty());
    EXPECT_EQ(document.text("PATH"), "/p\xc3\xa4");
    EXPECT_EQ(document.exitCode(), "1042");
    EXPECT_EQ(document.text("serialNumber"), "4000000000");

    // Nothing of one report survives into the next but the status and the serial number.
    ASSERT_TRUE(status.reportStatus());
    EXPECT_EQ(reported().childNames(), (std::vector<std::string>{"stat", "serialNumber", "executionTime"}));
    EXPECT_EQ(reported().stat(), 7);
}

// A file name may hold any character but "/" and NUL: the status names it so that every XML reader takes
// the document and reads the name alike, and the user can tell it from its neighbours. A control character
// (which no document may hold, or which a reader takes otherwise) shows as its control picture, each its
// own; U+FFFE and U+FFFF, which have none, as U+FFFD. DEL, which a document holds, stays.
TEST_F(StatusXmlTest, AValueNoXmlDocumentHoldsIsShownWithPictures) {
    const std::wstring name = L"E:\\a\u0001b\nc\rd\te\uFFFEf\uFFFFg<&>\u00e4\u001Fh\u007Fi";
    const std::string shown = "E:\\a\xE2\x90\x81"
                              "b\xE2\x90\x8A"
                              "c\xE2\x90\x8D"
                              "d\xE2\x90\x89"
                              "e\xEF\xBF\xBD"
                              "f\xEF\xBF\xBD"
                              "g<&>\xc3\xa4\xE2\x90\x9F"
                              "h\x7Fi";
    ASSERT_TRUE(status.reportFailure({100, L"a\u0002text", name}, 1063, {{L"FILE", name}}));
    const harness::XmlSummary document = reported();
    ASSERT_TRUE(document.valid());
    EXPECT_EQ(document.text("FILE"), shown);
    EXPECT_EQ(document.description(1), "a\xE2\x90\x82text");
    EXPECT_EQ(document.description(2), shown);
}

TEST_F(StatusXmlTest, ReportErrorIsTheUsualFailure) {
    ASSERT_TRUE(status.reportError(110, L"Not enough space", 1215));
    const harness::XmlSummary document = reported();
    EXPECT_EQ(document.stat(), 7);
    EXPECT_EQ(document.description(0), "110");
    EXPECT_EQ(document.description(1), "Not enough space");
    EXPECT_EQ(document.exitCode(), "1215");
}

TEST_F(StatusXmlTest, AFailedTimedReportIsTriedFiveTimesAndLeavesNothingBehind) {
    const std::string log = enableLog();
    std::filesystem::remove_all(workFolder); // nowhere to save
    status.setStatus(statSuccess);
    status.addDescription(L"lost");
    EXPECT_FALSE(status.reportStatus());
    std::vector<std::string> texts = logTexts(log);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Atempt to save fail! Go to sleep 10 ms and retry!"), 5);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Status changed: statSuccess"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Exit status reported: 9"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "lost"), texts.end());

    // An untimed status is tried once and not logged as a retry.
    status.setStatus(statDownloadInProgress);
    EXPECT_FALSE(status.reportStatus());
    texts = logTexts(log);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Atempt to save fail! Go to sleep 10 ms and retry!"), 5);

    std::filesystem::create_directories(workFolder);
    status.setStatus(statSuccess);
    status.addDescription(L"new");
    ASSERT_TRUE(status.reportStatus());
    EXPECT_EQ(reported().childNames(), (std::vector<std::string>{"stat", "description0", "executionTime"}));
    EXPECT_EQ(reported().description(0), "new");
}

TEST_F(StatusXmlTest, StatusNames) {
    EXPECT_EQ(StatusXml::statusName(-1), L"statInvalid");
    EXPECT_EQ(StatusXml::statusName(3), L"statInstalllnProgress");
    EXPECT_EQ(StatusXml::statusName(17), L"statHaskValidation");
    EXPECT_EQ(StatusXml::statusName(18), L"");
    EXPECT_EQ(StatusXml::statusName(-2), L"");
}

TEST_F(StatusXmlTest, AbortRequests) {
    const std::string abortFile = toUtf8(status.abortFilePath());
    const auto request = [](const std::string& flag) {
        return "<lorixCLIAbortSequence><Command><abortFlag>" + flag +
               "</abortFlag></Command></lorixCLIAbortSequence>";
    };
    const struct {
        std::string content;
        bool requested;
        bool gone; // no file afterwards
    } steps[] = {
        {request("True"), false, true},
        {request("true"), true, true},
        {"", true, true},                                  // no file: the request stays
        {"<lorixCLIAbortSequence><Command>", true, false}, // half written: kept for the next check
        {"<other><Command><abortFlag>false</abortFlag></Command></other>", true, true},
        {request("false"), false, true},
        {"<lorixCLIAbortSequence><Command/></lorixCLIAbortSequence>", false, true},
        {request("true"), true, true},
        {"<lorixCLIAbortSequence/>", false, true},
    };
    for (const auto& step : steps) {
        std::filesystem::remove(abortFile);
        if (!step.content.empty())
            harness::writeFileAt(abortFile, step.content);
        status.checkAbortRequest();
        EXPECT_EQ(status.abortRequested(), step.requested) << step.content;
        EXPECT_EQ(!harness::fileExists(abortFile), step.gone) << step.content;
    }
}

TEST_F(StatusXmlTest, AReadOnlyAbortFileIsStillDeleted) {
    const std::string abortFile = toUtf8(status.abortFilePath());
    harness::writeFileAt(
        abortFile,
        "<lorixCLIAbortSequence><Command><abortFlag>true</abortFlag></Command></lorixCLIAbortSequence>");
    std::filesystem::permissions(abortFile, std::filesystem::perms::owner_read);
    status.checkAbortRequest();
    EXPECT_TRUE(status.abortRequested());
    EXPECT_FALSE(harness::fileExists(abortFile));
}

TEST_F(StatusXmlTest, ASymlinkedWorkFolderIsRefused) {
    std::filesystem::remove_all(workFolder);
    const std::string elsewhere = tree.makeFolder("elsewhere");
    std::filesystem::create_directory_symlink(elsewhere, workFolder);
    status.setStatus(statPreparing);
    EXPECT_FALSE(status.reportStatus());
    EXPECT_FALSE(harness::fileExists(elsewhere + "/ud_test_cli_core.xml"));

    harness::writeFileAt(
        elsewhere + "/ud_test_cli_core_abort.xml",
        "<lorixCLIAbortSequence><Command><abortFlag>true</abortFlag></Command></lorixCLIAbortSequence>");
    status.checkAbortRequest();
    EXPECT_FALSE(status.abortRequested());
    EXPECT_TRUE(harness::fileExists(elsewhere + "/ud_test_cli_core_abort.xml"));
}

TEST_F(StatusXmlTest, ASymlinkedStatusFileIsNotFollowed) {
    const std::string target = tree.writeFile("target.txt", "precious");
    std::filesystem::create_symlink(target, statusFile());
    status.setStatus(statPreparing);
    EXPECT_FALSE(status.reportStatus());
    EXPECT_EQ(harness::readFile(target), "precious");
}

// File mode writes a progress report at most once per kFileReportMilliseconds: one that comes sooner is
// kept, the newest kept one is written when the next report or abort check finds it due, and a timed
// report (every command's final status) is written at once in its place. Whatever is kept when the run
// ends is written then, so the file always holds the run's last state. Shared-memory mode is not held to
// a rate.
TEST_F(StatusXmlTest, FileModeWritesProgressAtItsRateAndTheLastStateAlways) {
    StatusXml::setFileReportClockForTests(&setTime);
    const std::uint32_t rate = StatusXml::kFileReportMilliseconds;
    const struct {
        std::uint32_t at;
        const wchar_t* report; // a progress report; null: an abort check
        const char* shown;     // what the status file holds afterwards
    } steps[] = {
        {5000, L"first", "first"},  // the run's first report
        {5040, L"second", "first"}, // too soon: kept
        {5080, L"third", "first"},  // kept in its place
        {5000 + rate - 1, nullptr, "first"},
        {5000 + rate, nullptr, "third"}, // due: the newest kept one
        {5000 + rate + 5, L"fourth", "third"},
        {5000 + 2 * rate, L"fifth", "fifth"}, // due at its own report
    };
    for (const auto& step : steps) {
        g_now = step.at;
        if (step.report)
            progress(step.report);
        else
            status.checkAbortRequest();
        EXPECT_EQ(shown(), step.shown) << step.at;
    }

    g_now += 10;
    progress(L"sixth");
    status.setStatus(statSuccess);
    ASSERT_TRUE(status.reportStatus()); // timed: at once, over the kept one
    EXPECT_EQ(reported().stat(), 9);
    g_now += 10 * rate;
    status.checkAbortRequest();
    status.writeKeptReport();
    EXPECT_EQ(reported().stat(), 9); // the older progress is never written after it

    // The process's own reporter, as the end of the process finds it.
    StatusXml::resetForTests();
    StatusXml& live = StatusXml::instance();
    g_now += 10 * rate;
    progress(L"seventh", &live);
    progress(L"eighth", &live);
    EXPECT_EQ(shown(), "seventh");
    setProcessExitStandIn(&recordEnd);
    endProcess(1);
    setProcessExitStandIn(nullptr);
    StatusXml::resetForTests();
    EXPECT_EQ(g_endedWith, 1);
    EXPECT_EQ(shown(), "eighth");
    EXPECT_EQ(workFolderNames(), std::vector<std::string>{"ud_test_cli_core.xml"});

    // Shared-memory mode stores every report at once, however soon it follows the last.
    workFolderName = "lorix-status-rate-" + std::to_string(::getpid());
    struct Remover {
        std::string name;
        ~Remover() {
            boost::interprocess::shared_memory_object::remove(platform::segmentObjectName(name).c_str());
        }
    } remover{workFolderName};
    useSharedMemory = true;
    for (const wchar_t* name : {L"first", L"second", L"third"}) {
        ::testing::internal::CaptureStdout();
        progress(name);
        ::testing::internal::GetCapturedStdout();
        SharedMemoryChannel reader(workFolderName);
        ASSERT_EQ(reader.open(), 0);
        std::string text;
        ASSERT_EQ(reader.read(text), 0);
        EXPECT_EQ(harness::XmlSummary(text).description(0), toUtf8(name));
    }
}

// Each report is written under a passing name and put in the file's place in one step: a reader that
// opened the file before the next report still reads the whole earlier document, and nothing else is
// left beside the file.
TEST_F(StatusXmlTest, AReaderOfTheStatusFileAlwaysFindsAWholeDocument) {
    progress(L"first");
    const std::string first = harness::readFile(statusFile());
    std::ifstream held(statusFile(), std::ios::binary);
    ASSERT_TRUE(held.is_open());
    status.setStatus(statSuccess);
    status.addDescription(L"a longer description than the progress report had");
    ASSERT_TRUE(status.reportStatus());
    const std::string heldText((std::istreambuf_iterator<char>(held)), std::istreambuf_iterator<char>());
    EXPECT_EQ(heldText, first);
    EXPECT_EQ(reported().stat(), 9);
    EXPECT_EQ(workFolderNames(), std::vector<std::string>{"ud_test_cli_core.xml"});
}

TEST_F(StatusXmlTest, FileModeWritesNoSegmentAndSharedModeNoFile) {
    workFolderName = "lorix-status-test-" + std::to_string(::getpid());
    struct Remover {
        std::string name;
        ~Remover() {
            boost::interprocess::shared_memory_object::remove(platform::segmentObjectName(name).c_str());
        }
    } remover{workFolderName};
    const std::string folder = tree.makeFolder(workFolderName);
    status.setStatus(statPreparing);
    ASSERT_TRUE(status.reportStatus());
    EXPECT_TRUE(harness::fileExists(folder + "/ud_test_cli_core.xml"));
    SharedMemoryChannel probe(workFolderName);
    EXPECT_EQ(probe.open(), -1);

    std::filesystem::remove(folder + "/ud_test_cli_core.xml");
    useSharedMemory = true;
    ::testing::internal::CaptureStdout();
    status.setStatus(statSuccess);
    const bool stored = status.reportStatus();
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(stored);
    EXPECT_FALSE(harness::fileExists(folder + "/ud_test_cli_core.xml"));
    SharedMemoryChannel reader(workFolderName);
    ASSERT_EQ(reader.open(), 0);
    std::string text;
    ASSERT_EQ(reader.read(text), 0);
    EXPECT_EQ(harness::XmlSummary(text).stat(), 9);
}

} // namespace

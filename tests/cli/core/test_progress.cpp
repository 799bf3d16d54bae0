// The progress observer as the GUI sees it: each report read back from the status file (file mode), with
// the throttling clock driven by the test.

#include "cli/core/NativePaths.h"
#include "cli/core/ProgressObserver.h"
#include "cli/core/WorkFolders.h"
#include "files_test_support.h"
#include "tests/harness/EveryReportWritten.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

using namespace ZorivanLorix;
using namespace lorix_files_test;

namespace {

// The test clock in milliseconds. It stands outside the fixture because the observer takes its
// tick source as a plain function pointer, and it has 32 bits so that a test can let it wrap.
std::uint32_t g_tick = 0;
std::uint32_t fakeTick() {
    return g_tick;
}

class ProgressReports : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedWorkFolder = workFolderName;
        m_savedShared = useSharedMemory;
        // The folder name and the file mode are set before StatusXml is reset and fetched again,
        // so that the new instance starts under the test's settings.
        workFolderName = "ZORIVANLorix_tmp";
        useSharedMemory = false;
        fs::create_directories(tree.path("tmp/ZORIVANLorix_tmp"));
        StatusXml::resetForTests();
        StatusXml::instance();
        g_tick = 0;
        ProgressObserver::setTickSourceForTests(&fakeTick);
        // An observer left from earlier use would bring its phases and last report time along.
        // Whatever instance() hands out first is therefore released, and the test works with the
        // one fetched after that, with the fake clock already in place.
        ProgressObserver* stale = ProgressObserver::instance();
        ProgressObserver::release(stale);
        observer = ProgressObserver::instance();
    }
    void TearDown() override {
        ProgressObserver::release(observer);
        ProgressObserver::setTickSourceForTests(nullptr);
        StatusXml::resetForTests();
        // The saved settings go back only after the observer is released and StatusXml is reset,
        // so neither is torn down under settings it was not used with.
        workFolderName = m_savedWorkFolder;
        useSharedMemory = m_savedShared;
    }

    std::string statusFile() { return nativePath(StatusXml::instance().statusFilePath()); }

    // The last report, taken away so that the absence of the next one shows.
    StatusReport takeReport() {
        StatusReport report;
        const std::string file = statusFile();
        tinyxml2::XMLDocument doc;
        // With no file, or one that does not parse, the report comes back with present still
        // false. The tests for throttled and refused calls rely on this.
        if (doc.LoadFile(file.c_str()) != tinyxml2::XML_SUCCESS)
            return report;
        fs::remove(file);
        report.present = true;
        const tinyxml2::XMLElement* root = doc.RootElement();
        for (const tinyxml2::XMLElement* e = root ? root->FirstChildElement() : nullptr; e;
             e = e->NextSiblingElement()) {
            const std::string name = e->Name();
            const std::string text = e->GetText() ? e->GetText() : "";
            if (name == "stat")
                report.stat = std::stoi(text);
            else if (name.rfind("description", 0) == 0) {
                // The digits after the 11 letters of "description" are the index, and the same
                // digits name the attribute: description5 carries attribute5. The list grows to
                // the highest index seen, so the order of the elements does not matter and a gap
                // shows as an empty text.
                const std::size_t index = std::stoul(name.substr(11));
                if (report.descriptions.size() <= index)
                    report.descriptions.resize(index + 1);
                const char* attribute = e->Attribute(("attribute" + name.substr(11)).c_str());
                report.descriptions[index] = {text, attribute ? attribute : ""};
            } else
                report.values[name] = text;
        }
        return report;
    }

    // Builds one phase for each total, numbered from 0 in its texts, so that a report shows which
    // phase it came from. An empty list of totals gives an empty phase list.
    static std::vector<ProgressPhase> phases(std::initializer_list<std::int64_t> totals) {
        std::vector<ProgressPhase> list;
        int n = 0;
        for (auto total : totals) {
            ProgressPhase phase;
            phase.total = total;
            phase.primaryText = L"phase " + std::to_wstring(n);
            phase.secondaryText = L"detail " + std::to_wstring(n);
            list.push_back(phase);
            ++n;
        }
        return list;
    }

    // Keeps only the texts and drops the attributes, so units such as KB/s have to be checked
    // separately.
    static std::vector<std::string> texts(const StatusReport& report) {
        std::vector<std::string> list;
        for (const auto& d : report.descriptions)
            list.push_back(d.first);
        return list;
    }

    TempTree tree;
    ProgressObserver* observer = nullptr;
    // Every report the observer makes is read back as it is made.
    harness::EveryReportWritten everyReportWritten;

private:
    std::string m_savedWorkFolder;
    bool m_savedShared = true;
};

} // namespace

TEST_F(ProgressReports, PercentagesOverWeightedPhases) {
    ASSERT_TRUE(observer->setPhases(phases({100, 200})));
    g_tick = 5000;
    ASSERT_TRUE(observer->addProgress(50, statInstalllnProgress));
    StatusReport report = takeReport();
    ASSERT_TRUE(report.present);
    EXPECT_EQ(report.stat, statInstalllnProgress);
    // The order is overall percent, overall amount, phase percent, phase amount, then the phase's
    // texts. Percentages are cut, not rounded: 50 of 300 is 16.67 and shows as 16.
    EXPECT_EQ(texts(report),
              (std::vector<std::string>{"16", "50 / 300", "50", "50 / 100", "phase 0", "detail 0"}));

    g_tick += 2000;
    ASSERT_TRUE(observer->addProgress(50, statInstalllnProgress));
    takeReport();
    ASSERT_TRUE(observer->setPosition(1));
    EXPECT_EQ(observer->position(), 1u);
    g_tick += 2000;
    // addProgress adds to what is already counted. The first phase gave 50 + 50, so this makes 200
    // of 300 overall but 100 of 200 in the second phase.
    ASSERT_TRUE(observer->addProgress(100, statExtractInProgress));
    report = takeReport();
    EXPECT_EQ(report.stat, statExtractInProgress);
    EXPECT_EQ(texts(report),
              (std::vector<std::string>{"66", "200 / 300", "50", "100 / 200", "phase 1", "detail 1"}));
    EXPECT_EQ(observer->done(), 200);
    EXPECT_EQ(observer->total(), 300);
}

TEST_F(ProgressReports, AtMostOneReportPer1001Milliseconds) {
    ASSERT_TRUE(observer->setPhases(phases({1000})));
    g_tick = 100000; // a new observer reports at once
    EXPECT_TRUE(observer->addProgress(10, statInstalllnProgress));
    EXPECT_TRUE(takeReport().present);
    g_tick += 500;
    // The result says whether the amount was accepted, not whether a report was written, so a
    // throttled call still returns true.
    EXPECT_TRUE(observer->addProgress(10, statInstalllnProgress));
    EXPECT_FALSE(takeReport().present);
    g_tick += 500; // 1000 ms after the report
    EXPECT_TRUE(observer->addProgress(10, statInstalllnProgress));
    EXPECT_FALSE(takeReport().present);
    g_tick += 1; // 1001 ms
    EXPECT_TRUE(observer->addProgress(10, statInstalllnProgress));
    StatusReport report = takeReport();
    ASSERT_TRUE(report.present);
    // The throttled calls still counted.
    EXPECT_EQ(report.descriptions.at(1).first, "40 / 1000");

    // The clock wrapping at 2^32 does not stop the reports.
    g_tick = 0xFFFFFF00u;
    EXPECT_TRUE(observer->addProgress(10, statInstalllnProgress));
    takeReport();
    g_tick = 0x00000400u; // 1280 ms later, after the wrap
    // The elapsed time has to be a 32-bit unsigned difference: 0x00000400 minus 0xFFFFFF00 is
    // 0x500, or 1280. Comparing the raw ticks would make the clock seem to run backwards.
    EXPECT_TRUE(observer->addProgress(10, statInstalllnProgress));
    EXPECT_TRUE(takeReport().present);
}

TEST_F(ProgressReports, AmountsPastThePhaseTotalAreRejectedAndLogged) {
    ASSERT_TRUE(observer->setPhases(phases({100, 50})));
    g_tick = 10000;
    ASSERT_TRUE(observer->addProgress(60, statInstalllnProgress));
    takeReport();
    // Enough time passes for a report, so its absence below comes from the refusal and not from
    // the throttle.
    g_tick += 5000;
    // 60 + 41 would be 101 of 100. The whole amount is refused, not cut to fit, and neither the
    // overall nor the phase count moves.
    EXPECT_FALSE(observer->addProgress(41, statInstalllnProgress));
    EXPECT_FALSE(takeReport().present);
    EXPECT_EQ(observer->done(), 60);
    EXPECT_EQ(observer->phases()[0].done, 60);
    EXPECT_NE(tree.logText().find("Amount bigger than total size!!!phase 0;detail 0"), std::string::npos);
    EXPECT_TRUE(observer->addProgress(40, statInstalllnProgress)); // exactly the total is fine
    // The clock has not moved since the refused call, so this report also shows that a refusal
    // does not use up the reporting interval.
    EXPECT_EQ(takeReport().descriptions.at(3).first, "100 / 100");

    ASSERT_TRUE(observer->setPosition(1));
    EXPECT_FALSE(observer->addTransferProgress(51, statDownloadInProgress));
    EXPECT_FALSE(takeReport().present);
    // The "<" directly after the phase text shows that a refused transfer logs only the primary
    // text, where addProgress also appends the secondary one.
    EXPECT_NE(tree.logText().find("Amount bigger than total size!!!phase 1<"), std::string::npos);
}

TEST_F(ProgressReports, InactiveObserverAndPhaseIndexBounds) {
    // Until setPhases gets a non-empty list, every call here is refused without a log entry. Once
    // phases are set, a bad position is logged.
    EXPECT_FALSE(observer->addProgress(1, statInstalllnProgress));
    EXPECT_FALSE(observer->addTransferProgress(1, statDownloadInProgress));
    EXPECT_FALSE(observer->setPosition(0));
    EXPECT_FALSE(observer->setPhases({}));
    EXPECT_FALSE(takeReport().present);
    EXPECT_EQ(tree.logText().find("Observer"), std::string::npos);

    ASSERT_TRUE(observer->setPhases(phases({10, 20, 30})));
    EXPECT_EQ(observer->total(), 60);
    ASSERT_TRUE(observer->setPosition(2));
    // With three phases the valid positions are 0 to 2. A refused position leaves the current one
    // as it was.
    EXPECT_FALSE(observer->setPosition(-1));
    EXPECT_FALSE(observer->setPosition(3));
    EXPECT_EQ(observer->position(), 2u);
    EXPECT_NE(tree.logText().find("Observer: the position is not valid! Internal error!"), std::string::npos);

    // An empty list switches the observer off again.
    EXPECT_FALSE(observer->setPhases({}));
    EXPECT_FALSE(observer->addProgress(1, statInstalllnProgress));

    // A caller that empties the phase list through phases() gets refusals, not a crash.
    ASSERT_TRUE(observer->setPhases(phases({10})));
    // phases() gives access to the observer's own list, so clearing it leaves an observer that was
    // switched on but has no phase at its position.
    observer->phases().clear();
    EXPECT_FALSE(observer->addProgress(1, statInstalllnProgress));
    EXPECT_FALSE(observer->addTransferProgress(1, statDownloadInProgress));

    // release forgets the observer; the next one starts inactive.
    ProgressObserver::release(observer);
    EXPECT_EQ(observer, nullptr);
    // release has set the pointer to null, so a new instance is fetched here for the last check
    // and for TearDown to release.
    observer = ProgressObserver::instance();
    EXPECT_FALSE(observer->addProgress(1, statInstalllnProgress));
}

TEST_F(ProgressReports, TransferSpeedAndTimeLeftWhileDownloading) {
    ASSERT_TRUE(observer->setPhases(phases({1048576})));
    // 1,500 bytes 2,000 ms after the last report: 0.73 KB/s, shown as 0.
    g_tick = 2000;
    ASSERT_TRUE(observer->addTransferProgress(1500, statDownloadInProgress));
    StatusReport report = takeReport();
    ASSERT_EQ(report.descriptions.size(), 7u);
    // The last text is the time left: 1,022 whole KB remain, and at 0.7324 KB/s they take 1395.4
    // seconds, shown as 1395. Dividing the exact byte count would give 1396.
    EXPECT_EQ(texts(report), (std::vector<std::string>{"0", "1500 / 1048576", "0", "1500 / 1048576",
                                                       "phase 0", "0", "1395"}));
    EXPECT_EQ(report.descriptions[4].second, "");
    EXPECT_EQ(report.descriptions[5].second, "KB/s");
    EXPECT_EQ(report.descriptions[6].second, "s");

    // 10 KiB in one second: 10 KB/s now, averaged with the first measure for the time left.
    g_tick += 1001;
    // addTransferProgress takes the position reached within the phase, not an increment: 11740 -
    // 1500 is the 10,240 bytes of this step.
    ASSERT_TRUE(observer->addTransferProgress(11740, statDownloadInProgress));
    report = takeReport();
    ASSERT_EQ(report.descriptions.size(), 7u);
    EXPECT_EQ(report.descriptions[5].first, "10");
    // The average of 0.73 and 10 is about 5.37 KB/s, and the 1,012 KB left take 188.6 seconds at
    // that rate.
    EXPECT_EQ(report.descriptions[6].first, "188");

    // Another status reports no speed.
    g_tick += 2000;
    ASSERT_TRUE(observer->addTransferProgress(20000, statInstalllnProgress));
    report = takeReport();
    EXPECT_EQ(report.stat, statInstalllnProgress);
    // Transfer reports leave out the phase's secondary text, so without speed and time left there
    // are five entries instead of seven.
    EXPECT_EQ(texts(report),
              (std::vector<std::string>{"1", "20000 / 1048576", "1", "20000 / 1048576", "phase 0"}));
}

TEST_F(ProgressReports, TheRateIsMeasuredFromTheStartOfTheTransfer) {
    // The system has been up for a long time when the transfer starts.
    g_tick = 5000000;
    ASSERT_TRUE(observer->setPhases(phases({1048576})));
    // The first report at once: nothing to measure a rate on yet.
    g_tick += 10;
    // Only 10 ms have passed since setPhases, so the report goes out without speed and time left
    // although the status is a download.
    ASSERT_TRUE(observer->addTransferProgress(1024, statDownloadInProgress));
    StatusReport report = takeReport();
    EXPECT_EQ(texts(report),
              (std::vector<std::string>{"0", "1024 / 1048576", "0", "1024 / 1048576", "phase 0"}));
    // 20 KiB in two seconds.
    g_tick += 2000;
    ASSERT_TRUE(observer->addTransferProgress(21504, statDownloadInProgress));
    report = takeReport();
    ASSERT_EQ(report.descriptions.size(), 7u);
    EXPECT_EQ(report.descriptions[5].first, "10");
    // 1,003 KB at 10 KB/s take 100.3 seconds. If the first report had entered the average as a
    // rate of 0, the time would come out at about 200.
    EXPECT_EQ(report.descriptions[6].first, "100");
}

TEST_F(ProgressReports, TransferPositionCountsThePhasesBefore) {
    ASSERT_TRUE(observer->setPhases(phases({1000, 3000})));
    ASSERT_TRUE(observer->setPosition(1));
    g_tick = 50000;
    ASSERT_TRUE(observer->addTransferProgress(1000, statExtractInProgress));
    // The whole total of the phase before counts as done although nothing was reported for it:
    // 1000 + 1000 gives 2000 of 4000.
    EXPECT_EQ(observer->done(), 2000);
    EXPECT_EQ(texts(takeReport()),
              (std::vector<std::string>{"50", "2000 / 4000", "33", "1000 / 3000", "phase 1"}));
}

TEST_F(ProgressReports, PhasesWithoutAmountCountAsComplete) {
    // A package whose updates give no sizes: nothing to divide, the phase is done.
    ASSERT_TRUE(observer->setPhases(phases({0, 100})));
    g_tick = 10000;
    ASSERT_TRUE(observer->addProgress(0, statInstalllnProgress));
    // A phase with total 0 shows 100 percent, while the overall share is still 0 of 100. When the
    // overall total is 0 too, as in the next case, both show 100.
    EXPECT_EQ(texts(takeReport()),
              (std::vector<std::string>{"0", "0 / 100", "100", "0 / 0", "phase 0", "detail 0"}));

    ASSERT_TRUE(observer->setPhases(phases({0})));
    g_tick += 5000;
    ASSERT_TRUE(observer->addTransferProgress(0, statDownloadInProgress));
    StatusReport report = takeReport();
    ASSERT_TRUE(report.present);
    EXPECT_EQ(texts(report), (std::vector<std::string>{"100", "0 / 0", "100", "0 / 0", "phase 0"}));
    // With a total of 0 even an amount of 1 is past the end and is refused.
    EXPECT_FALSE(observer->addProgress(1, statInstalllnProgress));
}

TEST_F(ProgressReports, AbortReportsAtOnceWithExitCode) {
    ASSERT_TRUE(observer->setPhases(phases({100, 400})));
    g_tick = 10000;
    ASSERT_TRUE(observer->addProgress(100, statDownloadInProgress));
    takeReport();
    ASSERT_TRUE(observer->setPosition(1));
    ASSERT_TRUE(observer->addTransferProgress(100, statDownloadInProgress)); // throttled, no report
    EXPECT_FALSE(takeReport().present);

    // The clock still stands at the last report, so only a path around the throttle can write this
    // one. It also carries the 100 bytes that the throttled call counted.
    observer->reportAbort(L"pkg-42");
    StatusReport report = takeReport();
    ASSERT_TRUE(report.present);
    EXPECT_EQ(report.stat, statAbort);
    EXPECT_EQ(texts(report), (std::vector<std::string>{"40", "200 / 500", "25", "100 / 400", "phase 1"}));
    EXPECT_EQ(report.values["exitCode"], "1020");
    EXPECT_EQ(report.values["downloadPackageID"], "pkg-42");
    // Size and offset come from the current phase, 400 and 100, not from the overall 500 and 200.
    EXPECT_EQ(report.values["downloadPackageSize"], "400");
    EXPECT_EQ(report.values["downloadPackageOffset"], "100");

    observer->reportAbort(L"");
    report = takeReport();
    ASSERT_TRUE(report.present);
    EXPECT_EQ(report.values["exitCode"], "1020");
    // Absence is checked with count, because looking a name up with [] would insert an empty
    // value. An empty package ID leaves out the package's size along with the ID.
    EXPECT_EQ(report.values.count("downloadPackageID"), 0u);
    EXPECT_EQ(report.values.count("downloadPackageSize"), 0u);
}

TEST_F(ProgressReports, AbortWithoutPhasesStillReports) {
    observer->reportAbort(L"pkg");
    StatusReport report = takeReport();
    ASSERT_TRUE(report.present);
    EXPECT_EQ(report.stat, statAbort);
    // Without any phase the percentages are 0, unlike a phase whose total is 0, and the phase text
    // is sent empty.
    EXPECT_EQ(texts(report), (std::vector<std::string>{"0", "0 / 0", "0", "0 / 0", ""}));
    EXPECT_EQ(report.values["exitCode"], "1020");
}

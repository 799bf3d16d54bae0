// CHECK_DISK: the dirty query or the repairing check per drive, and the status made of the outcome.

#include "tests/cli/device/test_detection_support.h"

#include "cli/commands/CommandQueue.h"
#include "cli/core/NativePaths.h"
#include "cli/core/StatusXml.h"
#include "cli/device/CheckDiskJob.h"
#include "tests/cli/device/DeviceTestSupport.h"

namespace {

using namespace ZorivanLorix;

class DiskCheckTest : public devicetest::SimulatedMachine {
protected:
    // The attributes decide what each drive answers: dirty="true" fails the query, and chkdsk is
    // the return code of the repairing check, 0 where it isn't given. H is clean but returns 1.
    void SetUp() override {
        SimulatedMachine::SetUp();
        // E clean, F dirty and repairable, G dirty and beyond repair.
        simulate(driveXml('E') + driveXml('F', "dirty=\"true\"") +
                     driveXml('G', "dirty=\"true\" chkdsk=\"2\"") + driveXml('H', "chkdsk=\"1\""),
                 {});
        devtest::restartLog();
    }
    // Runs CHECK_DISK; the executor's result, with the status document in `status`.
    bool checkDisk(const std::wstring& first, const std::wstring& second, bool fix, std::string& status) {
        // The record is filled by hand and not loaded from xml, so drive texts that the command's
        // reader would refuse, such as "Q:", still reach the executor.
        CommandQueue queue;
        CommandRecord record;
        record.commandName = L"CHECK_DISK";
        record.storageCardDrive = first;
        record.secondDrive = second;
        record.fixErrors = fix;
        queue.appendRecord(record);
        // A test calls this several times, so the old status file goes first; a run that wrote
        // none would otherwise be judged by the one before.
        devicetest::fs::remove(nativePath(StatusXml::instance().statusFilePath()));
        const bool result = queue.executeCheckDisk(0);
        status = devtest::lastStatusDocument();
        return result;
    }
};

// The exit code combines the two drives: 1010 when both pass, 1296 when the first fails, 1297 the
// second, 1298 both. An empty text counts as passed, so "" with the dirty F: gives 1297. Lower
// case names the same drive.
TEST_F(DiskCheckTest, FourOutcomesOfTheDirtyQuery) {
    struct Case {
        const wchar_t* first;
        const wchar_t* second;
        bool succeeded;
        const char* exitCode;
    };
    for (const Case& c :
         {Case{L"E:", L"", true, "1010"}, Case{L"", L"F:", false, "1297"}, Case{L"F:", L"E:", false, "1296"},
          Case{L"F:", L"G:", false, "1298"}, Case{L"E:", L"e:", true, "1010"}}) {
        SCOPED_TRACE(std::string(c.exitCode));
        std::string status;
        EXPECT_EQ(checkDisk(c.first, c.second, false, status), c.succeeded);
        EXPECT_NE(status.find(std::string("<exitCode>") + c.exitCode + "</exitCode>"), std::string::npos)
            << status;
        EXPECT_NE(status.find(c.succeeded ? "<stat>9</stat>" : "<stat>7</stat>"), std::string::npos)
            << status;
        // No description: the exit code is the only detail.
        EXPECT_EQ(status.find("description"), std::string::npos) << status;
    }
    const std::string log = devtest::takeLog();
    EXPECT_NE(log.find("Check volume dirty: SUCCESS for E:"), std::string::npos) << log;
    EXPECT_NE(log.find("Check volume dirty: FAIL for F:"), std::string::npos) << log;
}

// With the fix flag the return code decides, not the dirty flag: 0 and 1 pass, 2 fails. So F: with
// H: gives 1010, and E: with G: gives 1297.
TEST_F(DiskCheckTest, RepairClearsTheDirtyFlagWhenItSucceeds) {
    std::string status;
    EXPECT_TRUE(checkDisk(L"F:", L"H:", true, status)); // 1: left for later, which passes
    EXPECT_NE(status.find("<exitCode>1010</exitCode>"), std::string::npos) << status;
    EXPECT_FALSE(checkDisk(L"E:", L"G:", true, status));
    EXPECT_NE(status.find("<exitCode>1297</exitCode>"), std::string::npos) << status;
    const std::string log = devtest::takeLog();
    EXPECT_NE(log.find("Check disk: Return code 0 for drive F:"), std::string::npos) << log;
    EXPECT_NE(log.find("Check disk: Return code 1 for drive H:"), std::string::npos) << log;
    EXPECT_NE(log.find("Check disk: Return code 2 for drive G:"), std::string::npos) << log;

    // F is clean now, G still dirty.
    EXPECT_FALSE(checkDisk(L"F:", L"G:", false, status));
    // The same pair gives 1298 while F: is still dirty, so 1297 shows that the repair was kept
    // between the two runs.
    EXPECT_NE(status.find("<exitCode>1297</exitCode>"), std::string::npos) << status;
}

TEST_F(DiskCheckTest, ADriveTextThatIsNotALetterAndColonFailsItsCheck) {
    // The second drive is the clean E: each time, so 1296 rather than 1298 shows that only the
    // first failed. "Q:" has the right form but no such drive is simulated.
    for (const wchar_t* drive : {L"E:\\", L"E", L"1:", L"E:\" OR \"1", L"Q:"}) {
        std::string status;
        EXPECT_FALSE(checkDisk(drive, L"E:", false, status));
        EXPECT_NE(status.find("<exitCode>1296</exitCode>"), std::string::npos) << status;
    }
    const std::string log = devtest::takeLog();
    EXPECT_NE(log.find("Check disk: "), std::string::npos) << log;
}

} // namespace

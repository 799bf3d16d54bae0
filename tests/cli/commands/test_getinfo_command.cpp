// The GET_INFO executor: the answer document is its only output, so a failed delivery fails it.

#include "tests/cli/device/test_detection_support.h"

#include "cli/commands/CommandQueue.h"
#include "cli/core/NativePaths.h"
#include "cli/core/WorkFolders.h"
#include "cli/device/GetInfoJob.h"
#include "tests/cli/device/DeviceTestSupport.h"

namespace {

using namespace ZorivanLorix;
using devicetest::fs::exists;

// The path is put together from the same parts the answer's file name uses: work folder, "ud_" and
// the root name of an info document. Asking GetInfoXml for that name avoids a second spelling
// here.
class GetInfoCommandTest : public devicetest::SimulatedMachine {
protected:
    std::string answerPath() const {
        return nativePath(workFolderPath() + L"/ud_" + GetInfoXml().rootName() + L".xml");
    }
};

TEST_F(GetInfoCommandTest, AnAnswerThatCannotBeDeliveredFailsTheCommand) {
    simulate(driveXml('E'), {});
    devtest::restartLog();
    devicetest::fs::remove_all(answerPath());
    // A folder at this path cannot be opened as a file for writing, so delivery fails without
    // touching permissions.
    devicetest::fs::create_directories(answerPath()); // the file's place is taken
    CommandQueue queue;
    CommandRecord record;
    record.commandName = L"GET_INFO";
    queue.appendRecord(record);
    testing::internal::CaptureStdout();
    const bool succeeded = queue.executeGetInfo(0);
    testing::internal::GetCapturedStdout();
    devicetest::fs::remove_all(answerPath());
    EXPECT_FALSE(succeeded);
    EXPECT_NE(devtest::takeLog().find("GET_INFO: the answer could not be delivered"), std::string::npos);

    // With the folder gone, the same record at index 0 succeeds, so the failed run has not used it
    // up.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(queue.executeGetInfo(0));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(exists(answerPath()));
}

} // namespace

// Ejection: up to three requests with a pause after each refused one, and the REMOVE_DEVICE status.

#include "tests/cli/device/test_detection_support.h"

#include <chrono>
#include <functional>

#include "cli/commands/CommandQueue.h"
#include "cli/core/StatusXml.h"
#include "cli/device/usbDiskIdentifier.h"
#include "platform/Platform.h"
#include "tests/cli/device/DeviceTestSupport.h"

namespace {

using namespace ZorivanLorix;
using devicetest::makerDevice;

class EjectTest : public devicetest::SimulatedMachine {
protected:
    void device(int vetoes) {
        giveVersionFile('E');
        simulate(driveXml('E') + driveXml('F') + driveXml('G'), {makerDevice("SN1", "E", "F", vetoes)});
    }
    // Runs REMOVE_DEVICE for the drive; the executor's result.
    bool removeDevice(const std::wstring& drive) {
        CommandQueue queue;
        CommandRecord record;
        record.commandName = L"REMOVE_DEVICE";
        record.storageCardDrive = drive;
        queue.appendRecord(record);
        testing::internal::CaptureStdout();
        const bool result = queue.executeRemoveDevice(0);
        testing::internal::GetCapturedStdout();
        return result;
    }
    static bool present(char letter) { return !platform::driveRoot(letter).empty(); }
};

double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(EjectTest, RefusedRequestsAreTriedAgainAfterAPause) {
    // Each refused request is followed by a pause of half a second, so the time taken cannot be less
    // than the pauses add up to. No upper bound: a busy machine may take any time longer.
    struct Case {
        int vetoes;
        int result;
        double minimumSeconds;
    };
    for (const Case& c : {Case{0, 0, 0.0}, Case{1, 0, 0.5}, Case{2, 0, 1.0}, Case{3, -1, 1.5}}) {
        SCOPED_TRACE(c.vetoes);
        device(c.vetoes);
        testing::internal::CaptureStdout();
        usbDiskIdentifier devices(std::wstring(), false);
        testing::internal::GetCapturedStdout();
        int result = 7;
        const double seconds = secondsOf([&] { result = devices.ejectDrive(L"e"); });
        EXPECT_EQ(result, c.result);
        EXPECT_GE(seconds, c.minimumSeconds);
        // The device goes with both its drives; another drive stays.
        EXPECT_EQ(present('E'), c.result != 0);
        EXPECT_EQ(present('F'), c.result != 0);
        EXPECT_TRUE(present('G'));
        devicetest::fs::remove(dir() + "/sim.xml.state");
    }
}

TEST_F(EjectTest, DriveTextsThatNameNoDeviceAreRefused) {
    device(0);
    testing::internal::CaptureStdout();
    usbDiskIdentifier devices(L"", false);
    testing::internal::GetCapturedStdout();
    for (const wchar_t* drive : {L"", L"1:", L"G:\\", L"Q"})
        EXPECT_EQ(devices.ejectDrive(drive), -1);
    EXPECT_EQ(devices.ejectDrive(nullptr), -1);
    // The card's letter names the same device, in any of its forms.
    EXPECT_EQ(devices.ejectDrive(L"F:\\"), 0);
    EXPECT_FALSE(present('E'));
}

TEST_F(EjectTest, RemoveDeviceReportsItsOutcomeButNeverFailsTheRun) {
    device(0);
    EXPECT_TRUE(removeDevice(L"E:"));
    std::string status = devtest::lastStatusDocument();
    EXPECT_NE(status.find("<exitCode>1010</exitCode>"), std::string::npos) << status;
    EXPECT_NE(status.find("<stat>9</stat>"), std::string::npos) << status;

    // The same drive again: its device is gone.
    EXPECT_TRUE(removeDevice(L"E:"));
    status = devtest::lastStatusDocument();
    EXPECT_NE(status.find("<exitCode>1072</exitCode>"), std::string::npos) << status;
    EXPECT_NE(status.find("121"), std::string::npos);
    EXPECT_NE(
        status.find("An error occurred when trying to remove the device. Please make sure it is not used by "
                    "other programs."),
        std::string::npos);
}

} // namespace

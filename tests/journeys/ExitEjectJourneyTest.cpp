// Leaving with the device connected: File › Exit asks whether the program may close and remove the
// device; the user ticks "Don't ask me again!" and answers OK. The back end ejects the device (its
// drives leave the simulated machine), the program ends with exit code 0 and its segment gone, and the
// settings keep that the user is not to be asked again.
#include "tests/journeys/Journey.h"

namespace ZorivanLorix {
namespace {

using ExitEjectJourney = Journey;

std::string presentDrives() {
    const std::vector<char> letters = platform::driveLetters();
    return std::string(letters.begin(), letters.end());
}

TEST_F(ExitEjectJourney, ExitRemovesTheDeviceAndIsNotAskedAgain) {
    ASSERT_EQ(presentDrives(), "EF");
    start();
    reach("ZorivanLorix::WelcomeView");
    // The start reads the device before the menu takes a choice: the question is the one that ejects it.
    exitAsAUser(true);

    EXPECT_TRUE(program->log().contains("Backend exit value 0 for REMOVE_DEVICE"))
        << "the back end did not remove the device";
    EXPECT_EQ(presentDrives(), "") << "the device's drives are still there";
    const QByteArray settings = world.read(world.userSettingsPath());
    EXPECT_TRUE(settings.contains("<askOnExit>false</askOnExit>")) << settings.constData();
}

} // namespace
} // namespace ZorivanLorix

// Device recognition at the start of a user with a saved account whose registrations hold the connected
// device: the demo's device becomes the current one, its display names are asked for and its
// registration is brought up to date at the server. With a second device connected the user is asked
// which one to use and the second one chosen becomes the current one.
#include "tests/journeys/Journey.h"

namespace ZorivanLorix {
namespace {

const QString kDemoEmail = QStringLiteral("demo@example.com");
const QString kDemoPassword = QStringLiteral("demo1234");
// The demo's device (examples/device) and a second one of another model.
const QString kDemoUid = QStringLiteral("UID-123456");
const QString kDemoHardware = QStringLiteral("HW-0042");
const SimulatedDevice kSecond{QStringLiteral("NX7"), QStringLiteral("7.2"), QStringLiteral("HW-0077"),
                              QStringLiteral("UID-777777")};

class DeviceRecognitionJourney : public Journey {
protected:
    // The account holds a registration for each device; the server gives the devices a general name.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Journey::SetUp());
        world.saveAccount(kDemoEmail, kDemoPassword);
        world.extendScenario(QJsonObject{
            {QStringLiteral("registrations"),
             QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("R1")},
                                    {QStringLiteral("name"), QStringLiteral("My car")},
                                    {QStringLiteral("deviceUID"), kDemoUid},
                                    {QStringLiteral("hardwareID"), kDemoHardware}},
                        QJsonObject{{QStringLiteral("id"), QStringLiteral("R2")},
                                    {QStringLiteral("name"), QStringLiteral("My bike")},
                                    {QStringLiteral("deviceUID"), kSecond.deviceUID},
                                    {QStringLiteral("hardwareID"), kSecond.hardwareID}}}},
            {QStringLiteral("displayNames"),
             QJsonObject{{QStringLiteral("GENERAL_DEVICE_NAME"), QStringLiteral("ZORIVAN Drive")}}}});
    }

    // The registration update that made a device current, once it has been sent and the panel has
    // asked for the device's picture to show it.
    QJsonObject registrationUpdate() {
        QJsonObject update;
        EXPECT_TRUE(pollUntil([&] {
            const QList<QJsonObject> requests = world.requests();
            for (qsizetype i = 0; i < requests.size(); ++i) {
                if (JourneyWorld::nameOf(requests[i]) != QStringLiteral("updateRegistration"))
                    continue;
                for (qsizetype j = i + 1; j < requests.size(); ++j) {
                    if (JourneyWorld::nameOf(requests[j]) == QStringLiteral("/files/device.png"))
                        update = requests[i];
                }
            }
            return !update.isEmpty();
        }, kJourneyPatienceMs)) << world.requestNames().join(QLatin1Char(' ')).toStdString();
        return update;
    }
    QStringList displayNameQueries() const {
        QStringList clientTypes;
        for (const QJsonObject& request : world.requests()) {
            if (JourneyWorld::nameOf(request) == QStringLiteral("getDeviceInformation"))
                clientTypes << JourneyWorld::field(request, QStringLiteral("clientType"));
        }
        return clientTypes;
    }
};

TEST_F(DeviceRecognitionJourney, TheConnectedDeviceBecomesCurrentWithItsRegistration) {
    start();
    ASSERT_NO_FATAL_FAILURE(reach("ZorivanLorix::WelcomeView"));
    const QJsonObject update = registrationUpdate();
    EXPECT_EQ(JourneyWorld::field(update, QStringLiteral("registrationID")), "R1");
    EXPECT_EQ(JourneyWorld::field(update, QStringLiteral("deviceUID")), kDemoUid);
    EXPECT_EQ(JourneyWorld::field(update, QStringLiteral("hardwareID")), kDemoHardware);
    EXPECT_TRUE(displayNameQueries().contains(QStringLiteral("ZORIVAN_NX4")))
        << displayNameQueries().join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(pagesSinceLastAction().contains(QStringLiteral("ZorivanLorix::DriveSelectionView")));
    picture(QStringLiteral("welcome-device"));
    exitAsAUser();
}

TEST_F(DeviceRecognitionJourney, OfTwoDevicesTheUserChoosesTheSecond) {
    world.addDevice(kSecond, QStringLiteral("SN0002"), u'G', u'H');
    start();
    ASSERT_NO_FATAL_FAILURE(reach("ZorivanLorix::DriveSelectionView"));
    picture(QStringLiteral("drive-choice"));
    markAction();
    ASSERT_TRUE(click(places::driveChoiceSecondRow));
    ASSERT_TRUE(click(places::driveChoiceNext));
    // The page closes over the welcome page, and the chosen device's registration is brought up to date.
    const QJsonObject update = registrationUpdate();
    EXPECT_EQ(pagesSinceLastAction().count(QStringLiteral("ZorivanLorix::DriveSelectionView")), 0);
    // The first device never became current on the way.
    for (const QJsonObject& request : world.requests()) {
        if (JourneyWorld::nameOf(request) == QStringLiteral("updateRegistration")) {
            EXPECT_EQ(JourneyWorld::field(request, QStringLiteral("registrationID")), "R2");
        }
    }
    EXPECT_EQ(JourneyWorld::field(update, QStringLiteral("deviceUID")), kSecond.deviceUID);
    EXPECT_EQ(JourneyWorld::field(update, QStringLiteral("hardwareID")), kSecond.hardwareID);
    picture(QStringLiteral("welcome-second-device"));
    exitAsAUser();
}

} // namespace
} // namespace ZorivanLorix

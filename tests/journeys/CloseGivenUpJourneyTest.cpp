// A close of the real Lorix program that the user gives up costs nothing. Asked for while the start waits
// for the server (the site query, or the account's registration list, held at the stand-in until the close
// has been heard), it is kept for that exchange; the exit question comes right after it, and its Cancel
// lets the start go on from where it held: the saved sign-in, the device read, the registration brought
// up to date and the device shown on the panel. Asked for while a track is copied to the device (the back
// end halted at the copy's start until the close has been heard), Cancel lets the tracks page read its
// list again, which then shows the copied track; if the back end dies instead, the critical error is all
// that asks. Every wait is on the page log or the stand-in's request log.
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <csignal>
#include <sys/types.h>

#include "tests/journeys/Journey.h"
#include "tests/support/gui/SimulatedDevice.h"

namespace ZorivanLorix {
namespace {

class CloseGivenUpJourney : public Journey {
protected:
    // The demo's account, and its device (examples/device).
    static inline const QString kEmail = QStringLiteral("demo@example.com");
    static inline const QString kPassword = QStringLiteral("demo1234");
    static inline const QString kDeviceUid = QStringLiteral("UID-123456");
    static inline const QString kDeviceHardware = QStringLiteral("HW-0042");

    // The window's close, as the window manager's close button asks for it, heard while a step runs.
    void closeWhileTheStepRuns() {
        markAction();
        ASSERT_TRUE(pollUntil([&] { return !program->mainWindowId().isEmpty(); }));
        ASSERT_TRUE(program->requestClose());
        ASSERT_TRUE(program->waitForLog("Exit waits for the step under way")) << program->log().toStdString();
    }
    // Cancel on the exit question that comes once the step has ended: the plain one, or the one that also
    // ejects the device once there is one.
    void cancelTheQuestion(const QByteArray& question, const QPoint& cancel, const QString& pictureName) {
        reach(question);
        picture(pictureName);
        markAction();
        ASSERT_TRUE(click(cancel));
        ASSERT_TRUE(program->waitForLog("The close was given up")) << program->log().toStdString();
    }
    // A user with a saved account and a registration for the demo's device closes the program while the
    // stand-in holds the start's `held` exchange (the program's `query`), and gives the close up on the
    // question that comes right after it; the start then asks `afterIt`, in this order, and shows the
    // device.
    void giveUpACloseDuringTheStart(const char* held, const char* query, const QByteArray& question,
                                    const QPoint& cancel, const QStringList& afterIt) {
        world.saveAccount(kEmail, kPassword);
        world.extendScenario(
            QJsonObject{{QStringLiteral("registrations"),
                         QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("R1")},
                                                {QStringLiteral("name"), QStringLiteral("My car")},
                                                {QStringLiteral("deviceUID"), kDeviceUid},
                                                {QStringLiteral("hardwareID"), kDeviceHardware}}}},
                        {QLatin1String(held), QJsonObject{{QStringLiteral("hold"), true}}}});
        start();
        ASSERT_TRUE(program->waitForLog(QByteArray("Starting query ") + query))
            << program->log().toStdString();
        ASSERT_NO_FATAL_FAILURE(closeWhileTheStepRuns());
        picture(QLatin1String(held) + QStringLiteral("-closing"));
        // The server answers now.
        world.extendScenario(QJsonObject{{QLatin1String(held), QJsonObject()}});
        ASSERT_NO_FATAL_FAILURE(
            cancelTheQuestion(question, cancel, QLatin1String(held) + QStringLiteral("-question")));

        ASSERT_TRUE(pollUntil([&] { return deviceShown(); }, kJourneyPatienceMs))
            << world.requestNames().join(QLatin1Char(' ')).toStdString() << program->log().toStdString();
        const QStringList asked = world.requestNames();
        const qsizetype answered =
            asked.indexOf(QLatin1String(held) == QLatin1String("resolveSite") ? QStringLiteral("/resolveSite")
                                                                              : QLatin1String(held));
        ASSERT_GE(answered, 0) << asked.join(QLatin1Char(' ')).toStdString();
        qsizetype at = answered;
        for (const QString& next : afterIt) {
            at = asked.indexOf(next, at + 1);
            EXPECT_GT(at, answered) << next.toStdString() << " after " << held << ": "
                                    << asked.join(QLatin1Char(' ')).toStdString();
        }
        EXPECT_FALSE(program->log().contains("The program closes:")) << program->log().toStdString();
        picture(QLatin1String(held) + QStringLiteral("-given-up"));
        ASSERT_NO_FATAL_FAILURE(exitAsAUser());
    }
    // The tracks page, and a copy of the PC's evening.kml (`track`) to the device whose back end halts at
    // the copy's start (`pid`), once it has removed the unfinished copy an earlier run left beside the
    // tracks.
    void haltACopyToTheDevice(qint64& pid) {
        ASSERT_TRUE(
            setDeviceSoftwareVersion(world.path(QStringLiteral("device/internal")), QStringLiteral("7.6.0")));
        ASSERT_TRUE(QFile::exists(tracks() + QStringLiteral("/drive.kml")));
        writeDriveFile(track(), "<kml>evening</kml>\n");
        writeDriveFile(tracks() + QStringLiteral("/morning.kml.1234567.lorixpart"), "<kml>mor");
        start({}, haltingAfterRemovals(tracks(), 1));
        reach("ZorivanLorix::WelcomeView");
        chooseFromFileMenu(places::tracksItem, "ZorivanLorix::KmlManagerView");
        EXPECT_FALSE(pagesSinceLastAction().contains(QStringLiteral("evening.kml")));
        markAction();
        ASSERT_TRUE(click(places::copyTrackToDevice));
        typeIntoFileDialog(QStringLiteral("^Open$"), track());
        ASSERT_TRUE(pollUntil([&] { return (pid = backEnd()) > 0 && state(pid) == "T"; }, kJourneyPatienceMs))
            << "the back end did not halt at the copy's start";
    }
    QString tracks() const { return world.path(QStringLiteral("device/internal/ZORIVAN/Tracks")); }
    QString track() const { return world.path(QStringLiteral("pc/evening.kml")); }
    // Whether the registration was brought up to date and the panel then asked for the device's picture
    // to show it.
    bool deviceShown() const {
        const QStringList names = world.requestNames();
        const qsizetype update = names.indexOf(QStringLiteral("updateRegistration"));
        return update >= 0 && names.indexOf(QStringLiteral("/files/device.png"), update) > update;
    }
};

TEST_F(CloseGivenUpJourney, ACloseGivenUpDuringTheSiteQueryEndsSignedInWithTheDeviceShown) {
    // No device is current yet: the plain question.
    giveUpACloseDuringTheStart("resolveSite", "RESOLVE_SITE", "ZorivanLorix::ExitView", places::exitCancel,
                               {"authenticate", "getRegistrationList", "updateRegistration"});
}

TEST_F(CloseGivenUpJourney, ACloseGivenUpDuringTheRegistrationListEndsWithTheDeviceShown) {
    // The device is current already: the question that also ejects it.
    giveUpACloseDuringTheStart("getRegistrationList", "GET_REGISTRATION_LIST",
                               "ZorivanLorix::ExitViewRemoveDevice", places::removeCancel,
                               {"updateRegistration"});
}

TEST_F(CloseGivenUpJourney, ACloseGivenUpDuringATracksCopyShowsTheCopiedTrack) {
    qint64 pid = 0;
    ASSERT_NO_FATAL_FAILURE(haltACopyToTheDevice(pid));
    ASSERT_NO_FATAL_FAILURE(closeWhileTheStepRuns());
    picture(QStringLiteral("track-copy-closing"));
    const qsizetype closed = program->log().size();
    ASSERT_EQ(::kill(pid_t(pid), SIGCONT), 0);
    ASSERT_NO_FATAL_FAILURE(cancelTheQuestion("ZorivanLorix::ExitViewRemoveDevice", places::removeCancel,
                                              QStringLiteral("track-copy-question")));
    EXPECT_TRUE(program->log().indexOf("IMPORT_KML_FILE finish", closed) >= 0)
        << program->log().toStdString();

    // The list read again after the copy, as without a close: the copied track is on the page.
    reach("evening.kml");
    EXPECT_GE(program->log().indexOf("GET_KML_FILES finish", closed), 0) << program->log().toStdString();
    // On the card where it has room, as every copy to the device.
    QByteArray copied;
    for (const char* drive : {"device/internal/", "device/card/"})
        copied += world.read(world.path(QLatin1String(drive) + QStringLiteral("ZORIVAN/Tracks/evening.kml")));
    EXPECT_EQ(copied, world.read(track()));
    picture(QStringLiteral("track-copy-given-up"));
    ASSERT_NO_FATAL_FAILURE(exitAsAUser());
}

// One choice at a time: a close kept during the copy, and then the back end dies. The critical error's
// window is all that asks (its Quit ends the program): the close is dropped, no exit question comes beside
// it or after it.
TEST_F(CloseGivenUpJourney, ACloseKeptWhenTheBackEndDiesAsksNothingBesideTheCriticalError) {
    qint64 pid = 0;
    ASSERT_NO_FATAL_FAILURE(haltACopyToTheDevice(pid));
    ASSERT_NO_FATAL_FAILURE(closeWhileTheStepRuns());
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    reach("ZorivanLorix::ErrorHandlerView");
    EXPECT_EQ(program->count("Critical application exception created: CG2008"), 1);
    // The critical error's report went out and its busy state ended: where the close would have asked.
    ASSERT_TRUE(program->waitForLog("The program ends: the close asks nothing"))
        << program->log().toStdString();
    picture(QStringLiteral("dead-back-end"));
    EXPECT_EQ(pagesSinceLastAction(), QStringList{QStringLiteral("ZorivanLorix::ErrorHandlerView")});
    ASSERT_TRUE(click(places::errorQuit));
    EXPECT_EQ(program->waitForExit(), 1);
    EXPECT_FALSE(program->log().contains("ExitView")) << program->log().toStdString();
}

} // namespace
} // namespace ZorivanLorix

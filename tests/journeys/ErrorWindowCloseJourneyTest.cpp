// One of the real Lorix program's choices at a time, whichever comes first, the error window or the
// window's close or another choice. The close asked for while an error window is up (the start's report of
// a restore the device did not finish, shown only once; the download list's lost connection with Cancel
// and Retry) is kept: the exit question comes only once the window is answered, and before the step its
// Retry starts again. The close asked for while the download list's query runs is kept for the query's
// end; the query fails, and its error window shows alone, the question after its answer. Each close is
// given up, and the program goes on as without it. While the start's report stands, File > Settings in
// the menu bar, the side menu's Backup & Restore and Download Maps & Services and the welcome page's
// panels take no choice, and after its OK the start goes on as after an OK: the account's registration of
// the device is updated and the device shown with its picture (the record names the backup with a
// right-to-left override in it, which turns none of the report's own words around). Every wait is on the
// page log or the stand-in's request log.
#include <QJsonArray>
#include <QJsonObject>

#include "gui/core/ActionXml.h"
#include "gui/core/Constants.h"
#include "tests/journeys/Journey.h"
#include "tests/support/gui/SimulatedDevice.h"

namespace ZorivanLorix {
namespace {

class ErrorWindowCloseJourney : public Journey {
protected:
    static inline const QByteArray kQuestion = "ZorivanLorix::ExitViewRemoveDevice";
    static inline const QByteArray kErrorWindow = "ZorivanLorix::ErrorHandlerView";

    // A signed-in user whose account holds the demo's device: the download list is one click away. The
    // content list's answer is `contentList` (the demo's without one) until the journey changes it.
    void signedInWithTheDevice(const QJsonObject& contentList = QJsonObject()) {
        m_contentList = world.scenario().value(QStringLiteral("getContentList")).toObject();
        world.saveAccount(QStringLiteral("demo@example.com"), QStringLiteral("demo1234"));
        QJsonObject entries{
            {QStringLiteral("registrations"),
             QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("R1")},
                                    {QStringLiteral("name"), QStringLiteral("My car")},
                                    {QStringLiteral("deviceUID"), QStringLiteral("UID-123456")},
                                    {QStringLiteral("hardwareID"), QStringLiteral("HW-0042")}}}}};
        if (!contentList.isEmpty())
            entries[QStringLiteral("getContentList")] = contentList;
        world.extendScenario(entries);
    }
    // The record of a restore of that backup the device did not finish, which the start reports.
    void unfinishedRestoreOf(const QString& backupName) {
        ActionRecord record;
        record[QStringLiteral("actionType")] = QStringLiteral("RESTORE_BACKUP");
        record[QStringLiteral("backupName")] = backupName;
        record[QStringLiteral("startDate")] = QStringLiteral("2026-12-16T09:21:08");
        writeDriveFile(world.path(QStringLiteral("device/internal/")) + kPendingActionFileName,
                       writeActionXml(record).toUtf8());
    }
    int requestsOf(const QString& name) const { return int(world.requestNames().count(name)); }
    // The pages of the choices a user tries that were shown since the user's last action.
    QStringList choicePagesShown() const {
        QStringList shown;
        for (const QString& page : pagesSinceLastAction()) {
            for (const char* choice : {"SettingsView", "BackupManagerView", "CreateBackupView", "LoginView",
                                       "DownloadContentView", "BackupTypeSelectionView"}) {
                if (page == QLatin1String("ZorivanLorix::") + QLatin1String(choice))
                    shown << page;
            }
        }
        return shown;
    }
    // The server's list as the demo serves it.
    void theListAnswersAgain() {
        world.extendScenario(QJsonObject{{QStringLiteral("getContentList"), m_contentList}});
    }
    int contentListQueries() const {
        return int(world.requestNames().count(QStringLiteral("getContentList")));
    }
    bool questionShownSinceLastAction() const {
        const QStringList pages = pagesSinceLastAction();
        return pages.contains(QStringLiteral("ZorivanLorix::ExitView")) ||
               pages.contains(QString::fromLatin1(kQuestion));
    }
    // The window's close, as the window manager's close button asks for it, while the error window is up:
    // it is heard and kept, and nothing is asked beside the error.
    void closeUnderTheErrorWindow(const QString& pictureName) {
        markAction();
        ASSERT_TRUE(program->requestClose());
        ASSERT_TRUE(program->waitForLog("Exit waits for the error window's answer"))
            << program->log().toStdString();
        picture(pictureName);
        EXPECT_FALSE(questionShownSinceLastAction()) << pagesSinceLastAction().join(' ').toStdString();
        EXPECT_TRUE(program->running());
    }
    // The question that comes once the error is answered, given up with its Cancel.
    void cancelTheQuestion(const QString& pictureName) {
        reach(kQuestion);
        picture(pictureName);
        markAction();
        ASSERT_TRUE(click(places::removeCancel));
        ASSERT_TRUE(program->waitForLog("Exit waits no more")) << program->log().toStdString();
    }

private:
    QJsonObject m_contentList;
};

TEST_F(ErrorWindowCloseJourney, TheStartsReportOfAnUnfinishedRestoreIsReadBeforeTheCloseAsks) {
    unfinishedRestoreOf(QStringLiteral("Holiday"));
    start();
    reach(kErrorWindow);
    ASSERT_EQ(program->count("exception created: CG2033"), 1) << program->log().toStdString();
    picture(QStringLiteral("unfinished-restore"));
    ASSERT_NO_FATAL_FAILURE(closeUnderTheErrorWindow(QStringLiteral("unfinished-restore-closing")));

    ASSERT_TRUE(click(places::errorOk));
    ASSERT_NO_FATAL_FAILURE(cancelTheQuestion(QStringLiteral("unfinished-restore-question")));
    EXPECT_FALSE(pagesSinceLastAction().contains(QString::fromLatin1(kErrorWindow)));
    EXPECT_EQ(program->count("exception created: CG2033"), 1);
    ASSERT_NO_FATAL_FAILURE(exitAsAUser());
}

TEST_F(ErrorWindowCloseJourney, ACloseUnderTheDownloadListsErrorAsksBeforeItsRetry) {
    signedInWithTheDevice(QJsonObject{{QStringLiteral("notXml"), true}});
    start();
    reach("ZorivanLorix::WelcomeView");
    ASSERT_NO_FATAL_FAILURE(repeatUntilShown([&] { click(places::downloadMenu); }, kErrorWindow));
    ASSERT_EQ(program->count("exception created: CG2009"), 1) << program->log().toStdString();
    ASSERT_NO_FATAL_FAILURE(closeUnderTheErrorWindow(QStringLiteral("lost-list-closing")));

    // The server answers again; the retry is the flow's next step, and the question comes before it.
    theListAnswersAgain();
    const int asked = contentListQueries();
    ASSERT_TRUE(click(places::errorRetry));
    reach(kQuestion);
    EXPECT_EQ(contentListQueries(), asked) << world.requestNames().join(' ').toStdString();
    ASSERT_NO_FATAL_FAILURE(cancelTheQuestion(QStringLiteral("lost-list-question")));

    // Given up: the retry asks for the list, which shows.
    ASSERT_TRUE(program->waitForLog("The close was given up: the content list goes on"))
        << program->log().toStdString();
    reach("ZorivanLorix::DownloadContentView");
    EXPECT_EQ(contentListQueries(), asked + 1) << world.requestNames().join(' ').toStdString();
    picture(QStringLiteral("lost-list-retried"));
    ASSERT_NO_FATAL_FAILURE(exitAsAUser());
}

TEST_F(ErrorWindowCloseJourney, ACloseKeptForTheDownloadListAsksOnceItsErrorIsAnswered) {
    signedInWithTheDevice(QJsonObject{{QStringLiteral("hold"), true}, {QStringLiteral("notXml"), true}});
    start();
    reach("ZorivanLorix::WelcomeView");
    ASSERT_TRUE(repeatUntil([&] { click(places::downloadMenu); },
                            [&] { return program->log().contains("Starting query GET_CONTENT_LIST"); }));
    markAction();
    ASSERT_TRUE(program->requestClose());
    ASSERT_TRUE(program->waitForLog("Exit waits for the step under way")) << program->log().toStdString();

    // The server's answer comes now, and it is no list: the error shows alone.
    world.extendScenario(
        QJsonObject{{QStringLiteral("getContentList"), QJsonObject{{QStringLiteral("notXml"), true}}}});
    reach(kErrorWindow);
    ASSERT_TRUE(program->waitForLog("Exit waits for the error window's answer"))
        << program->log().toStdString();
    picture(QStringLiteral("kept-close-error"));
    EXPECT_FALSE(questionShownSinceLastAction()) << pagesSinceLastAction().join(' ').toStdString();
    EXPECT_EQ(program->count("exception created: CG2009"), 1) << program->log().toStdString();

    // Its Cancel ends the list's flow; the question comes then.
    markAction();
    ASSERT_TRUE(click(places::errorCancel));
    ASSERT_NO_FATAL_FAILURE(cancelTheQuestion(QStringLiteral("kept-close-question")));
    EXPECT_TRUE(program->running());
    ASSERT_NO_FATAL_FAILURE(exitAsAUser());
}

TEST_F(ErrorWindowCloseJourney, TheStartsReportIsAnsweredBeforeAnyChoiceAndTheStartGoesOnAfterIt) {
    signedInWithTheDevice();
    unfinishedRestoreOf(QStringLiteral("Holiday \u202Etrip"));
    start();
    reach(kErrorWindow);
    ASSERT_EQ(program->count("exception created: CG2033"), 1) << program->log().toStdString();
    picture(QStringLiteral("report"));
    EXPECT_EQ(requestsOf(QStringLiteral("updateRegistration")), 0);
    EXPECT_EQ(requestsOf(QStringLiteral("/files/device.png")), 0);

    // Every way to another choice, clicked as the user clicks it; then the report's OK. The X server hands
    // the clicks over in order: a choice the window took would have been made before the OK is.
    markAction();
    for (const QPoint& at : {places::fileMenu, places::settingsItem, places::backupMenu, places::downloadMenu,
                             places::welcomeDownloadPanel, places::welcomeBackupPanel})
        ASSERT_TRUE(click(at));
    picture(QStringLiteral("report-after-the-choices"));
    ASSERT_TRUE(click(places::errorOk));

    // The start goes on from the report: the registration is updated and the device shown.
    ASSERT_TRUE(pollUntil(
        [&] {
            return requestsOf(QStringLiteral("/files/device.png")) > 0 &&
                   requestsOf(QStringLiteral("updateRegistration")) > 0;
        },
        kJourneyPatienceMs))
        << world.requestNames().join(' ').toStdString();
    EXPECT_EQ(requestsOf(QStringLiteral("updateRegistration")), 1)
        << world.requestNames().join(' ').toStdString();
    EXPECT_EQ(choicePagesShown(), QStringList()) << pagesSinceLastAction().join(' ').toStdString();
    EXPECT_EQ(program->count("exception created: CG2033"), 1);
    picture(QStringLiteral("device-shown"));
    ASSERT_NO_FATAL_FAILURE(exitAsAUser());
}

} // namespace
} // namespace ZorivanLorix

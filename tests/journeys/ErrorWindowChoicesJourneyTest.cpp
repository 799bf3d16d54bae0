// One of the real Lorix program's choices at a time: while the start's report of a restore the device did
// not finish stands (shown only once: the record is gone once found), File > Settings in the menu bar, the
// side menu's Backup & Restore and Download Maps & Services and the welcome page's panels take no choice,
// and the report stands until its OK. The start then goes on as after an OK: the account's registration
// of the device is updated and the device shown with its picture. The record names the backup with a
// right-to-left override in it, which turns none of the report's own words around. Every wait is on the
// page log or the stand-in's request log.
#include <QJsonArray>
#include <QJsonObject>

#include "gui/core/ActionXml.h"
#include "gui/core/Constants.h"
#include "tests/journeys/Journey.h"
#include "tests/support/gui/SimulatedDevice.h"

namespace ZorivanLorix {
namespace {

class ErrorWindowChoicesJourney : public Journey {
protected:
    static inline const QByteArray kErrorWindow = "ZorivanLorix::ErrorHandlerView";

    int requestsOf(const QString& name) const { return int(world.requestNames().count(name)); }
    // The pages of the choices the user tried that were shown since the user's last action.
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
};

TEST_F(ErrorWindowChoicesJourney, TheStartsReportIsAnsweredBeforeAnyChoiceAndTheStartGoesOnAfterIt) {
    // A signed-in user whose account holds the demo's device.
    world.saveAccount(QStringLiteral("demo@example.com"), QStringLiteral("demo1234"));
    world.extendScenario(
        QJsonObject{{QStringLiteral("registrations"),
                     QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("R1")},
                                            {QStringLiteral("name"), QStringLiteral("My car")},
                                            {QStringLiteral("deviceUID"), QStringLiteral("UID-123456")},
                                            {QStringLiteral("hardwareID"), QStringLiteral("HW-0042")}}}}});
    ActionRecord record;
    record[QStringLiteral("actionType")] = QStringLiteral("RESTORE_BACKUP");
    record[QStringLiteral("backupName")] = QStringLiteral("Holiday \u202Etrip");
    record[QStringLiteral("startDate")] = QStringLiteral("2026-12-16T09:21:08");
    writeDriveFile(world.path(QStringLiteral("device/internal/")) + kPendingActionFileName,
                   writeActionXml(record).toUtf8());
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

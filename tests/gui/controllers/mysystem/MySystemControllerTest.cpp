// The my-system controller with its peers doubled: how it fills the page from the current device,
// removes a component (pending-action document, the refused start, a failed run with Retry, the page
// rebuilt from the device as it is afterwards), offers the download after the latest map and shows the
// device's picture from the server.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "gui/controllers/mysystem/MySystemController.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/features/mysystem/MySystemComponentView.h"
#include "gui/views/features/mysystem/MySystemView.h"
#include "tests/support/gui/AccountServerFixture.h"
#include "tests/support/gui/DeviceHelperFactoryDouble.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/FeatureDoubles.h"
#include "tests/support/gui/KeptClose.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

// The device manager's signal after a latest-map activation.
class LatestMapDevices : public DeviceManagerDouble {
    Q_OBJECT
public:
    // Emitted by the tests themselves, so they choose when an activation counts as done,
    // separately from the "latest map" call that the controller makes on the double.
    void activate() { Q_EMIT latestMapUpdated(); }
};

// Size and deletable are text, as the record holds them, so a test can also pass an empty size or
// a flag that is neither 0 nor 1. The company is the same for each entry and comes back in the
// uninstall call, which reads company/name/version: "ZORIVAN/Alps/1.0".
DeviceMapRecord entry(const char* name, const char* size, const char* deletable,
                      const char* version = "1.0") {
    DeviceMapRecord record;
    record.name = QString::fromUtf8(name);
    record.size = QString::fromUtf8(size);
    record.deletable = QString::fromUtf8(deletable);
    record.version = QString::fromUtf8(version);
    record.company = QStringLiteral("ZORIVAN");
    return record;
}

// One list row as the user sees it, read back from the widgets and not from the device record. For
// a service the size field carries the version, because the page puts it in the same label.
struct Row {
    QString name;
    QString size;
    bool deleteEnabled;
};

// The members' order matters. The two questions and the controller are given workArea, so it is
// declared first and destroyed last; if it went earlier, Qt would delete child widgets that are
// members here and not on the heap.
class MySystemControllerTest : public ::testing::Test {
protected:
    MySystemControllerTest()
        : deleteQuestion(&workArea), latestMapQuestion(&workArea),
          controller(&workArea, &deleteQuestion, &latestMapQuestion) {
        devices.device.software.platform = QStringLiteral("P5");
        devices.device.software.version = QStringLiteral("7.6.0");
        // The entries are deliberately unsorted and cover the odd values: 1572864 bytes is 1.5
        // times 1048576, "0" forbids deletion, and Baltics has no size and a flag that is no
        // number. Alps sits at index 1, which the removal test relies on.
        devices.device.software.maps = {entry("western Europe", "1572864", "1"),
                                        entry("Alps", "1048576", "0"), entry("Baltics", "", "x")};
        // Alps is also the name of a map, so a removal by name has two candidates. The versions
        // differ from the maps' 1.0, which lets a test tell from the command which of the two was
        // taken.
        devices.device.software.contents = {entry("speed cams", "", "1", "2.1"), entry("Alps", "", "1", "9")};
        // The controller gets pointers to the doubles, not a snapshot of the device: tests change
        // devices.device after this call and the next ShowView shows the change.
        controller.init({&commands, &progress, &settings, &devices, nullptr, &account});
    }

    // Collects the rows from top to bottom, so the result also shows the sort order. A list that
    // is not found gives an empty result, which the callers notice through their size checks.
    QList<Row> rows(const char* listName) {
        QList<Row> result;
        auto* list = controller.view()->findChild<QListWidget*>(QLatin1String(listName));
        for (int i = 0; list && i < list->count(); ++i) {
            // The row's widget is attached to the list item, so it is reached through itemWidget
            // and not through the item's own text.
            auto* row = qobject_cast<MySystemComponentView*>(list->itemWidget(list->item(i)));
            result.append({row->name(), row->findChild<QLabel*>(QStringLiteral("sizeLabel"))->text(),
                           row->findChild<QPushButton*>(QStringLiteral("deleteButton"))->isEnabled()});
        }
        return result;
    }
    QString label(const char* name) {
        return controller.view()->findChild<QLabel*>(QLatin1String(name))->text();
    }

    QWidget workArea;
    DeleteBackupView deleteQuestion;
    DeleteBackupView latestMapQuestion;
    LatestMapDevices devices;
    SignInDouble account;
    CommandManagerDouble commands;
    FeatureProgressDouble progress;
    SettingsDouble settings;
    // Not handed to the controller, yet it stands in for its error dialogs: answers holds the
    // user's replies in order, shown the codes that came up.
    ErrorDialogDouble dialog;
    // Its runs list records the device reads that the controller starts, and results sets how they
    // end.
    DeviceHelperFactoryDouble machines;
    // Declared last, so it is destroyed first, while the doubles and views it points to still
    // exist.
    MySystemController controller;
};

TEST_F(MySystemControllerTest, ThePageListsMapsInMegabytesAndServicesByVersionSortedByName) {
    controller.ShowView();
    // The translator of this test knows no texts: the size text is its key with the number put in.
    const QList<Row> maps = rows("mapsListWidget");
    ASSERT_EQ(maps.size(), 3);
    // 1048576 bytes give "1" without decimals, 1572864 give "1.5", and the empty size counts as 0.
    // Of the flags "0", "x" and "1" only the last enables the delete button.
    const Row expectedMaps[] = {{"Alps", "1248||1 MB", false},
                                {"Baltics", "1248||0 MB", false},
                                {"western Europe", "1248||1.5 MB", true}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(maps.at(i).name, expectedMaps[i].name);
        EXPECT_EQ(maps.at(i).size, expectedMaps[i].size);
        EXPECT_EQ(maps.at(i).deleteEnabled, expectedMaps[i].deleteEnabled);
    }
    const QList<Row> services = rows("servicesListWidget");
    ASSERT_EQ(services.size(), 2);
    EXPECT_EQ(services.at(0).name, QStringLiteral("Alps"));
    // The record lists speed cams first; Alps with version 9 leads here because the services are
    // sorted by name too.
    EXPECT_EQ(services.at(0).size, QStringLiteral("9"));
    EXPECT_EQ(services.at(1).size, QStringLiteral("2.1"));
    EXPECT_TRUE(controller.view()->isVisible() || !workArea.isVisible());
}

TEST_F(MySystemControllerTest, TheDeviceNameFallsBackToThePlatformAndTheLatestMapNeedsASignIn) {
    // The names are tried in order: the my-system name, then the general name, then the maker with
    // the platform. The last row has both names set and shows that the first one wins.
    const struct {
        const char* mySystemName;
        const char* generalName;
        bool signedIn;
        const char* shown;
    } cases[] = {
        {"", "", false, "ZORIVAN P5"},
        {"", "Navigator Five", true, "Navigator Five"},
        {"My Five", "Navigator Five", true, "My Five"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        devices.device.mySystemDeviceName = QString::fromUtf8(c.mySystemName);
        devices.device.generalDeviceName = QString::fromUtf8(c.generalName);
        account.loggedIn = c.signedIn;
        // The same controller is shown again for each row, so the labels and the button have to be
        // refreshed on each ShowView and not just on the first.
        controller.ShowView();
        EXPECT_EQ(label("device_label"), QString::fromUtf8(c.shown));
        EXPECT_EQ(label("version_label"), QStringLiteral("7.6.0"));
        EXPECT_EQ(controller.view()->findChild<QPushButton*>(QStringLiteral("lmgButton"))->isEnabled(),
                  c.signedIn);
    }
}

TEST_F(MySystemControllerTest, ARemovalTakesTheMapOfTheNameAndRebuildsThePageFromTheDeviceAfterwards) {
    controller.ShowView();
    deleteQuestion.show();
    // Stands for the user's confirmation. Only the name is passed, so the controller has to look
    // up the company and version for the command itself.
    Q_EMIT deleteQuestion.callBackupOperation_signal(QStringLiteral("Alps"));
    // The maps come first: the service of the same name stays.
    EXPECT_EQ(commands.calls, QStringList{QStringLiteral("uninstall ZORIVAN/Alps/1.0")});
    // The pending-action document has to describe the same component as the uninstall command,
    // here the map Alps, both as content item and as package.
    EXPECT_TRUE(
        commands.pendingAction.contains(QStringLiteral("<actionType>UNINSTALL_PACKAGE</actionType>")));
    EXPECT_TRUE(commands.pendingAction.contains(QStringLiteral("<contentItemName>Alps</contentItemName>")));
    EXPECT_TRUE(commands.pendingAction.contains(QStringLiteral("<packageName>Alps</packageName>")));
    EXPECT_TRUE(commands.pendingAction.contains(QStringLiteral("<locale>eng-GBR</locale>")));
    EXPECT_FALSE(deleteQuestion.isVisible());
    // Stops the test here if no operation was started, since at(0) below needs one.
    ASSERT_EQ(progress.operations.size(), 1);
    EXPECT_EQ(progress.operations.at(0).first, 6);

    // The device as read again: the map is gone.
    devices.device.software.maps.remove(1);
    // Ends the removal. The controller then reads the device once and fills the lists again, so
    // the three maps become two; the row is not simply taken out of the widget.
    progress.finish();
    EXPECT_EQ(machines.runs, QStringList{QStringLiteral("device")});
    EXPECT_EQ(rows("mapsListWidget").size(), 2);
    progress.finish(); // the slot was disconnected: nothing more happens
    EXPECT_EQ(machines.runs.size(), 1);
}

TEST_F(MySystemControllerTest, AnUnknownNameOrARefusedStartStartsNothing) {
    controller.ShowView();
    // No map or service has this name, so the lookup fails before a command is sent.
    Q_EMIT deleteQuestion.callBackupOperation_signal(QStringLiteral("Atlantis"));
    EXPECT_TRUE(commands.calls.isEmpty());
    // From here the command manager turns the start down. No progress operation may follow,
    // because nothing would ever end it, and the question still has to close.
    commands.refuse = true;
    deleteQuestion.show();
    Q_EMIT deleteQuestion.callBackupOperation_signal(QStringLiteral("speed cams"));
    EXPECT_TRUE(progress.operations.isEmpty());
    EXPECT_FALSE(deleteQuestion.isVisible());
}

TEST_F(MySystemControllerTest, AFailedRemovalIsRetriedOnRequestAndOtherwiseLeavesThePage) {
    controller.ShowView();
    // One pair is used up by each finish. The second number reaches the dialog as the code CB1044.
    progress.outcomes = {{7, 1044}, {7, 1044}};
    dialog.answers = {ViewResultRetry, ViewResultCancel};
    Q_EMIT deleteQuestion.callBackupOperation_signal(QStringLiteral("speed cams"));
    // The first failure is answered with Retry, so the uninstall is sent a second time: two calls.
    progress.finish();
    EXPECT_EQ(commands.calls.size(), 2);
    // The second failure is answered with Cancel. The calls stay at two, and the device is not
    // read, since nothing was removed from it.
    progress.finish();
    EXPECT_EQ(dialog.shown, (QStringList{QStringLiteral("CB1044"), QStringLiteral("CB1044")}));
    EXPECT_EQ(commands.calls.size(), 2);
    EXPECT_TRUE(machines.runs.isEmpty());
}

// A close of the program asked for during a removal is kept for its end: a failure the user retries is
// removed again only once the close's question is answered with Cancel; after OK it is not, and the page
// stays as the dialog's Cancel leaves it.
TEST_F(MySystemControllerTest, ACloseKeptDuringARemovalHoldsTheRetryUntilItIsAnswered) {
    workArea.show();
    WorkAreaDouble work;
    KeptClose kept(&workArea, work, {&commands, &progress, &settings, &devices});
    // The removals count the first attempt too: Cancel keeps the program open and lets the retry
    // run, which makes two; Ok leaves it at the one that failed.
    const struct {
        CloseAnswer answer;
        int removals;
    } cases[] = {{CloseAnswer::Cancel, 2}, {CloseAnswer::Ok, 1}};
    for (const auto& row : cases) {
        SCOPED_TRACE(closeAnswerName(row.answer));
        controller.ShowView();
        // The doubles are shared by both rows, so their records are emptied to count each row by
        // itself. machines.runs is left alone, as it has to stay empty throughout.
        commands.calls.clear();
        progress.operations.clear();
        dialog.shown.clear();
        progress.outcomes = {{7, 1044}};
        dialog.answers = {ViewResultRetry};
        kept.answer = row.answer;
        Q_EMIT deleteQuestion.callBackupOperation_signal(QStringLiteral("speed cams"));
        // The order is the point of the test: the close is asked for after the removal has started
        // and before it ends, so it has to be kept.
        kept.exit.requestExit();
        // The only finish of the round. In the Cancel row the retried removal is therefore started
        // but not ended, and the device is not read.
        progress.finish();
        EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CB1044")});
        EXPECT_EQ(commands.calls.size(), row.removals);
        EXPECT_EQ(progress.operations.size(), row.removals);
        EXPECT_TRUE(machines.runs.isEmpty());
        EXPECT_EQ(rows("servicesListWidget").size(), 2);
        kept.forget();
    }
}

TEST_F(MySystemControllerTest, ADeviceErrorAfterARemovalIsReadAgainOnRetry) {
    controller.ShowView();
    // The removal itself succeeds; it is the device read after it that fails with -1. Retry
    // repeats that read, the second result 0 lets the page be rebuilt, and so two "device" runs
    // are expected.
    machines.results = {-1, 0};
    dialog.answers = {ViewResultRetry};
    Q_EMIT deleteQuestion.callBackupOperation_signal(QStringLiteral("speed cams"));
    // Takes speed cams out of the record before the read, so one of the two services is left once
    // the page is rebuilt.
    devices.device.software.contents.removeFirst();
    progress.finish();
    EXPECT_EQ(machines.runs, (QStringList{QStringLiteral("device"), QStringLiteral("device")}));
    EXPECT_EQ(rows("servicesListWidget").size(), 1);
}

TEST_F(MySystemControllerTest, TheLatestMapIsActivatedAfterTheRegistrationCheckAndOffersTheDownloadOnce) {
    // The results are those of the device run that comes first. Only a 0 leads on to the
    // activation: -1 followed by 0 reaches it through one Retry, while a cancelled or aborted run
    // ends without it.
    const struct {
        const char* what;
        QList<int> results;
        QList<int> answers;
        int checks;
    } cases[] = {
        {"registration current", {0}, {}, 1},
        {"retry after a device error", {-1, 0}, {ViewResultRetry}, 1},
        {"cancelled", {ViewResultCancel}, {}, 0},
        {"aborted", {ViewResultNone}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        devices.calls.clear();
        machines.runs.clear();
        machines.results = c.results;
        dialog.answers = c.answers;
        controller.CheckLatestMap();
        EXPECT_TRUE(machines.runs.first().endsWith(QStringLiteral("+flag")));
        EXPECT_EQ(devices.calls.count(QStringLiteral("latest map")), c.checks);
    }
    // The spy starts after the loop, so it counts just the one confirmation below.
    QSignalSpy download(&controller, &MySystemController::DownloadMap);
    devices.activate();
    EXPECT_TRUE(latestMapQuestion.isVisibleTo(&workArea));
    EXPECT_TRUE(latestMapQuestion.questionText().startsWith(QStringLiteral("1247||")));
    // If this second signal were connected still, the question could be offered again after the
    // user had dealt with it.
    devices.activate(); // one offer per check
    Q_EMIT latestMapQuestion.callBackupOperation_signal(QString());
    EXPECT_EQ(download.count(), 1);
}

// The page shows the device's picture from the server at its size once it has come; a device without
// one shows the drawn device at once, and a picture that could not be had takes no room.
TEST_F(MySystemControllerTest, ThePageShowsTheDevicesPictureFromTheServer) {
    AccountServerFixture server;
    // The addresses in the rows below are those of the running server, so there is no use in going
    // on without it.
    ASSERT_TRUE(server.running());
    server.setScenario(QJsonObject{{"files/missing.png", QJsonObject{{"status", 404}}}});
    auto* icon = controller.view()->findChild<QLabel*>(QStringLiteral("deviceIcon"));
    // The flag tells whether the label holds a pixmap. It is false for the drawn device as well,
    // so only the size, 44 by 44 against 0 by 0, separates that row from the missing picture.
    const struct {
        const char* what;
        QString address;
        QSize size;
        bool picture;
    } rows[] = {
        {"the server's picture", server.address(QStringLiteral("/files/device.png")), {52, 34}, true},
        {"no picture", QString(), {44, 44}, false},
        {"a picture the server does not have",
         server.address(QStringLiteral("/files/missing.png")),
         {0, 0},
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A size none of the rows ends with.
        controller.view()->setDevicePicture(QPixmap(1, 1));
        devices.summary.pictureUrl = row.address;
        controller.ShowView();
        // The picture arrives through the event loop, which qWaitFor keeps running for up to 30
        // seconds. It returns at once if the size already fits, which is why a leftover size from
        // the row before must not match.
        EXPECT_TRUE(QTest::qWaitFor([&] { return icon->size() == row.size; }, 30000)) << icon->width();
        EXPECT_EQ(!icon->pixmap().isNull(), row.picture);
    }
}

TEST_F(MySystemControllerTest, BackLeavesThePageOnTheMapsTab) {
    QSignalSpy back(&controller, &MySystemController::return_clicked);
    controller.ShowView();
    // Leaves the maps tab first, so that index 0 at the end proves a reset and not just the
    // initial state.
    controller.view()->setCurrentTab(1);
    controller.view()->findChild<QPushButton*>(QStringLiteral("backButton"))->click();
    EXPECT_EQ(back.count(), 1);
    // The work area is never shown in this test, so isVisible would be false either way;
    // isVisibleTo asks about the page's own state.
    EXPECT_FALSE(controller.view()->isVisibleTo(&workArea));
    EXPECT_EQ(controller.view()->findChild<QTabWidget*>(QStringLiteral("tab_4"))->currentIndex(), 0);
}

} // namespace
} // namespace ZorivanLorix

#include "MySystemControllerTest.moc"

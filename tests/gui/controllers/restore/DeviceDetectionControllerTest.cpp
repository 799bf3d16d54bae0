// The restore workflow's first step: which drive page the connected devices lead to, the check that
// the chosen drive is still the one GET_INFO saw, the records completed with what the server says of
// their types, the failure of a GET_INFO run as its error code, the whole road through the fake back end,
// and Back from the next step without a new GET_INFO.
#include <QPushButton>
#include <QWidget>

#include "gui/backend/BackendResultCheck.h"
#include "gui/controllers/restore/DeviceDetectionController.h"
#include "gui/controllers/restore/DeviceRestoreDataStorage.h"
#include "gui/core/FeatureFlags.h"
#include "gui/views/features/device/DriveSelectionComponentView.h"
#include "gui/views/features/restore/DeviceRestoreSelectPath.h"
#include "gui/views/features/restore/MessageView.h"
#include "tests/gui/controllers/restore/RestoreFixture.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

// Adds the step under test to the base fixture, which supplies the manager, the progress, dialog
// and registration doubles and the fake back end. Each test starts with the step already running
// on an empty storage.
class DeviceDetectionControllerTest : public RestoreTest {
protected:
    void SetUp() override {
        RestoreTest::SetUp();
        // Created after the base SetUp, because the next line hands it the manager that is made
        // there.
        step = std::make_unique<DeviceDetectionController>(&workArea);
        step->setManagers({manager.get(), &progress});
        step->setNext(&next);
        // Shared with the step, so a test can look at what the step has stored.
        storage.reset(new DeviceRestoreDataStorage);
        step->run(storage);
    }
    void TearDown() override {
        // The step holds a plain pointer to the manager, so it goes before the base fixture clears
        // up.
        step.reset();
        RestoreTest::TearDown();
    }
    // The page in front and its rows' letters: "single E: F:", "list …" or "message".
    QString front() {
        // The drive pages are asked before the message page, since that one stays visible beneath
        // them and would otherwise hide the answer. The work area is not shown, hence isVisibleTo.
        for (DeviceRestoreSelectPath* view : {step->singleDeviceView(), step->driveListView()}) {
            if (!view->isVisibleTo(&workArea))
                continue;
            QString shown =
                view == step->singleDeviceView() ? QStringLiteral("single") : QStringLiteral("list");
            // The letters follow the order of the rows, so the result also pins down the order in
            // which the drives are listed.
            for (DriveSelectionComponentView* row : view->rows())
                shown += QLatin1Char(' ') + row->driveLetter();
            return shown;
        }
        return step->messageView()->isVisibleTo(&workArea) ? QStringLiteral("message")
                                                           : QStringLiteral("none");
    }
    QString choose(const QString& letter) {
        QString chosen = letter;
        step->CreateTemporaryDriveData(chosen);
        // Tells two cases apart: a stored record without a letter of its own gives an empty
        // string, no record at all gives "nothing stored".
        return storage->getDrive() ? storage->getDrive()->driveLetter : QStringLiteral("nothing stored");
    }

    QWidget workArea;
    NextStep next;
    std::unique_ptr<DeviceDetectionController> step;
    boost::shared_ptr<DeviceRestoreDataStorage> storage;
};

TEST_F(DeviceDetectionControllerTest, TheConnectedDevicesLeadToTheirDrivePage) {
    const DeviceRecordPtr E = deviceRecord(QStringLiteral("E:"), true);
    const DeviceRecordPtr F = deviceRecord(QStringLiteral("F:"), false);
    const DeviceRecordPtr G = deviceRecord(QStringLiteral("G:"), true);
    // The page depends on the number of connected drives, not on how many have software: E: with
    // software beside F: without still gives a list of both. The rows keep the order of the given
    // list, so {F, E} shows as "F: E:".
    const struct {
        const char* name;
        DeviceRecordList all;
        DeviceRecordList withSoftware;
        const char* front;
    } cases[] = {
        {"one drive without software", {F}, {}, "single F:"},
        {"two drives without software", {F, E}, {}, "list F: E:"},
        {"one with software and a card reader", {E, F}, {E}, "list E: F:"},
        {"one with software", {E}, {E}, "single E:"},
        {"two with software", {E, G}, {E, G}, "list E: G:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's step is reused, and front() reports the first page it finds visible, so
        // the page of the row before has to go.
        step->HideViews();
        step->setDeviceLists(c.all, c.withSoftware);
        step->SelectDrive();
        EXPECT_EQ(front(), QLatin1String(c.front));
    }
    EXPECT_TRUE(dialog.shown.isEmpty());

    // Without any device there is no page to show, only the error. Cancel must not start another
    // GET_INFO, which the empty operations list confirms.
    dialog.result = ViewResultCancel;
    step->setDeviceLists({}, {});
    step->SelectDrive();
    EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("device CG2001")});
    EXPECT_TRUE(progress.operations.isEmpty());
}

TEST_F(DeviceDetectionControllerTest, TheChosenDriveMustStillBeTheOneGetInfoSaw) {
    // Two of the rows below bring up the error dialog; Cancel ends it without a new attempt.
    dialog.result = ViewResultCancel;
    // This record has no drive letter of its own, only one on its disk. Choosing F: has to find it
    // through that disk, and the stored letter is then empty.
    DeviceRecordPtr byDisk(new GETINFORESPONSEFORDRIVE_T);
    byDisk->disks.append(DiskRecord{QStringLiteral("storage_for_software"), QStringLiteral("F:"), QString(),
                                    QStringLiteral("true"), QStringLiteral("1000"), QString(), 0x00C0FFEE});
    // The 7 is a serial number that differs from the drive's. It stops E:, whose serial can be
    // read, but not G:, whose serial reads as 0 and so cannot be compared. A letter that no record
    // has ends quietly, without an error.
    const struct {
        const char* name;
        DeviceRecordPtr device;
        const char* chosen;
        const char* stored; // the drive letter the storage holds afterwards
        const char* shown;
    } cases[] = {
        {"the drive GET_INFO saw", deviceRecord(QStringLiteral("E:"), true), "E:", "E:", ""},
        {"a record found by its first disk", byDisk, "F:", "", ""},
        {"a serial that cannot be read (0)", deviceRecord(QStringLiteral("G:"), false, 7), "G:", "G:", ""},
        {"another volume in the drive", deviceRecord(QStringLiteral("E:"), true, 7), "E:", "nothing stored",
         "device CG2004"},
        {"a drive that is gone", deviceRecord(QStringLiteral("X:"), true), "X:", "nothing stored",
         "device CG2004"},
        {"a letter no record has", deviceRecord(QStringLiteral("E:"), true), "Q:", "nothing stored", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The step would otherwise still hold the record stored for the row before, so it gets a
        // new storage and is run on it again.
        storage.reset(new DeviceRestoreDataStorage);
        step->run(storage);
        dialog.shown.clear();
        next.runs = 0;
        step->setDeviceLists({c.device}, {});
        EXPECT_EQ(choose(QLatin1String(c.chosen)), QLatin1String(c.stored));
        EXPECT_EQ(dialog.shown.join(QLatin1Char(',')), QLatin1String(c.shown));
        const bool stored = QLatin1String(c.stored) != QLatin1String("nothing stored");
        // The next step is started only with a drive in the storage; a refused choice leaves the
        // user where they were.
        EXPECT_EQ(next.runs, stored ? 1 : 0);
    }
}

TEST_F(DeviceDetectionControllerTest, TheOfferedRecordsAreCompletedInPlaceBeforeTheDrivePageShowsThem) {
    // The server's entry for the device type. Its name replaces the record's own NAVI wherever the
    // step asks for device information.
    registrations.deviceInformation.entries = {{QStringLiteral("ZORIVAN_P5"), QStringLiteral("en"),
                                                QStringLiteral("Navigator P5"),
                                                QStringLiteral("GENERAL_DEVICE_NAME")}};
    // The client information is asked for only when the record has a second storage, and before
    // the names. In the last row the type turns out to have a single storage, so the card found as
    // F: is dropped from the record.
    const struct {
        const char* name;
        bool singleStorage; // the flags the type's client information sets
        bool card;
        const char* shownName;
        QList<int> asked;
    } cases[] = {
        {"a device without software costs no question", false, false, "NAVI", {}},
        {"a device without a card: its names", false, false, "Navigator P5", {GET_DEVICE_INFORMATION}},
        {"a card on a type with both storages",
         false,
         true,
         "Navigator P5",
         {GET_CLIENT_INFO, GET_DEVICE_INFORMATION}},
        {"a card on a single-storage type",
         true,
         false,
         "Navigator P5",
         {GET_CLIENT_INFO, GET_DEVICE_INFORMATION}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Derived from the expected questions: the row that asks none is the one without software.
        const bool software = !c.asked.isEmpty();
        DeviceRecordPtr device = deviceRecord(QStringLiteral("E:"), software);
        // Gives the record a card: a second drive F: with 5000000 beside the software storage E:
        // with 3000000.
        if (c.asked.contains(GET_CLIENT_INFO)) {
            device->secondDriveLetter = QStringLiteral("F:");
            device->softwareStorageTotal = QStringLiteral("3000000");
            device->disks = {
                DiskRecord{QStringLiteral("storage_for_software"), QStringLiteral("E:"), QString(),
                           QStringLiteral("true"), QStringLiteral("3000000"), QString(), 0},
                DiskRecord{QStringLiteral("storage_for_content"), QStringLiteral("F:"), QString(),
                           QStringLiteral("true"), QStringLiteral("5000000"), QString(), 0}};
        }
        // The flags are static and outlast a row, so each row sets its own before SelectDrive
        // reads the record.
        FeatureFlags::set(c.singleStorage, false, false, false);
        registrations.started.clear();
        step->HideViews();
        // The step receives the same shared record that the test holds, so changes made in place
        // can be checked on it afterwards.
        step->setDeviceLists({device}, software ? DeviceRecordList{device} : DeviceRecordList{});
        step->SelectDrive();
        EXPECT_EQ(front(), QStringLiteral("single E:"));
        QList<int> asked;
        for (const auto& query : registrations.started)
            asked << query.first;
        // Compares the order of the questions as well as their number.
        EXPECT_EQ(asked, c.asked);
        // The later steps go on with the record as the page shows it.
        EXPECT_EQ(labelText(*step->singleDeviceView()->rows().first(), "nameLabel"),
                  QLatin1String(c.shownName));
        // In the single-storage row the letter F: was set above, so an empty one here means the
        // step has cleared it.
        EXPECT_EQ(device->secondDriveLetter.isEmpty(), !c.card);
        if (c.singleStorage) {
            ASSERT_EQ(device->disks.size(), 1);
            // With the card gone, the total is that of the software storage alone, 3000000,
            // without the card's 5000000.
            EXPECT_EQ(device->totalSpace, QStringLiteral("3000000"));
        }
    }
    // Puts the flags back, because other tests in the same process share them.
    FeatureFlags::set(false, false, false, false);
}

// A close of the program that waits (the device read it came during has ended without a device): the
// error is shown, and its Retry reads the devices no more.
TEST_F(DeviceDetectionControllerTest, ARetryWhileACloseWaitsReadsTheDevicesNoMore) {
    dialog.answers = {ViewResultRetry};
    // With the close waiting, the Retry above must not begin an operation, so the list of
    // operations stays empty.
    progress.setExitWaiting(true);
    step->setDeviceLists({}, {});
    step->SelectDrive();
    EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("device CG2001")});
    EXPECT_TRUE(progress.operations.isEmpty());
    progress.setExitWaiting(false);
}

TEST_F(DeviceDetectionControllerTest, AFailedGetInfoIsShownWithItsExitCodeAndValues) {
    // The exit code becomes "CB" plus its number, and -1 stands in when the document has none. The
    // text of description4 is the space needed on the software storage, 10, and its attribute that
    // on the content storage, 20; PATH and DRIVE keep their names.
    const struct {
        const char* document;
        const char* code;
        int status;
        const char* parameters;
    } cases[] = {
        {"<LorixCLI><stat>7</stat><exitCode>1133</exitCode><description4 attribute4=\"20\">10</description4>"
         "<PATH>/t</PATH><DRIVE>E:</DRIVE></LorixCLI>",
         "CB1133", 7, "DRIVE=E:,PATH=/t,neededSpaceContentStorage=20,neededSpaceSoftwareStorage=10"},
        {"<LorixCLI><stat>7</stat></LorixCLI>", "CB-1", 7, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const boost::shared_ptr<ErrorCode> code = backendFailureCode(QByteArray(c.document));
        EXPECT_EQ(code->code, QLatin1String(c.code));
        EXPECT_EQ(code->finalStatus, c.status);
        QStringList values;
        for (const auto& value : code->parameters)
            values << value.first + QLatin1Char('=') + value.second;
        // Joined in the order in which the parameters are iterated, so the expected text depends
        // on that order too.
        EXPECT_EQ(values.join(QLatin1Char(',')), QLatin1String(c.parameters));
    }
}

TEST_F(DeviceDetectionControllerTest, NextRunsGetInfoAndBackFromTheNextStepChoosesAgainWithoutIt) {
    // The fake back end writes this answer and then ends with 0. The serial number in it matters,
    // because choosing E: below goes through the volume check.
    script({QStringLiteral("write <LorixCLI><removable type=\"single\"><driveletter>E:</driveletter>"
                           "<name>NAVI</name><serialNumber>439041101</serialNumber>"
                           "<space><total>1000</total><free>400</free></space></removable></LorixCLI>"),
            QStringLiteral("exit 0")});
    EXPECT_EQ(front(), QStringLiteral("message"));
    // Set up before the click, so the end of the command cannot be missed.
    QSignalSpy ended(manager.get(), &CommandManager::getInfo_CommandExecutionFinished);
    step->messageView()->findChild<QPushButton*>(QStringLiteral("nextButton"))->click();
    ASSERT_EQ(progress.operations, QList<int>{1});
    // The command runs outside the test's control, so the event loop is kept going until its end
    // is reported, for 20 seconds at most.
    ASSERT_TRUE(waitUntil([&] { return ended.count() > 0; }, 20000));
    // The progress double does not end by itself. The drive page is expected only after this
    // signal, once the answer has been taken in.
    Q_EMIT progress.operationFinish_signal(-1);
    EXPECT_EQ(front(), QStringLiteral("single E:"));
    EXPECT_TRUE(step->messageView()->isVisibleTo(&workArea)); // stays under the drive page

    EXPECT_EQ(choose(QStringLiteral("E:")), QStringLiteral("E:"));
    EXPECT_EQ(next.runs, 1);
    // Puts the step in the state it has while the next one is in front; Back then has to bring the
    // drive page up again from the lists already read.
    step->HideViews();
    Q_EMIT next.backSelected();
    EXPECT_EQ(front(), QStringLiteral("single E:"));
    // Still the one operation from the click on Next, so Back did not start a second.
    EXPECT_EQ(progress.operations, QList<int>{1});
}

} // namespace
} // namespace ZorivanLorix

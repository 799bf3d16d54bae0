// The drive and registration choices with a scripted dialog and a scripted device manager: when the
// dialog shows, what the answer selects, a drive that vanished before Next, and the observer registry;
// the drive choice's rows as the account server names and sizes each device's type.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "gui/controllers/device/DeviceSelectionController.h"
#include "gui/controllers/device/DriveSelectionController.h"
#include "gui/controllers/device/RegisterNewDeviceController.h"
#include "gui/controllers/dialogs/DialogControllerFactory.h"
#include "gui/core/FeatureFlags.h"
#include "gui/core/GuiEventListner.h"
#include "gui/core/IStatusProgress.h"
#include "gui/views/features/device/DeviceSelectionModel.h"
#include "gui/views/features/device/DriveSelectionModel.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/ManagerDouble.h"
#include "tests/support/gui/QueryManagerDouble.h"
#include "tests/support/gui/ScriptedView.h"

namespace ZorivanLorix {
namespace {

// Drives the selection and naming controllers against doubles that take the place of the program's
// device manager, account server and dialogs. A test loads the device manager double with records,
// scripts the view's answer, calls ShowView and then compares the result, the recorded showings
// and the log of device calls. Logs outlive a table row, so each loop clears them before its
// controller is built. The drive rows add a server double, whose answers supply names and feature
// flags; those flags sit outside the fixture and have to be reset around every test.
GETINFORESPONSEFORDRIVE_T drive(const QString& letter) {
    GETINFORESPONSEFORDRIVE_T device;
    device.driveLetter = letter;
    return device;
}

// Shared by the drive and the registration tests through the two aliases below, so that both
// suites start from the same doubles and an unscripted view.
class SelectionControllerTest : public ::testing::Test {
protected:
    // The double is registered by its address and dies with the fixture. TearDown therefore clears
    // the registration, or the next user of the instance would follow a dangling pointer.
    void SetUp() override { IDeviceManager::registerInstance(&devices); }
    void TearDown() override { IDeviceManager::registerInstance(nullptr); }
    // A new dialog in which the user picks the row and answers.
    template <class SelectionModel> void newView(int answer, int row) {
        // A fresh view starts with empty showings and a zero abort count, which lets each table
        // row state absolute numbers. A controller made earlier keeps the old view through its
        // shared pointer, so call this before building the controller.
        view.reset(new ScriptedView);
        view->result = answer;
        // The cast is unchecked: SelectionModel has to be the model type of the controller under
        // test, otherwise the write to selectedIndex is undefined behaviour.
        view->onShow = [row](Model& model) { static_cast<SelectionModel&>(model).selectedIndex = row; };
    }

    DeviceManagerDouble devices;
    ManagerDouble userInteraction;
    ErrorDialogDouble dialog;
    boost::shared_ptr<ScriptedView> view{new ScriptedView};
};

using DriveSelectionControllerTest = SelectionControllerTest;
using DeviceSelectionControllerTest = SelectionControllerTest;

// Each row pairs a scripted answer with the result, the abort count and the calls it must cause.
// With one drive the scripted Cancel is never consulted: the result is Ok, nothing is shown and
// device 0 is selected. With two drives the answer itself comes back, except that Next on a
// vanished drive turns into Cancel.
TEST_F(DriveSelectionControllerTest, TheAnswerDecidesTheCurrentDrive) {
    struct Row {
        const char* name;
        QList<GETINFORESPONSEFORDRIVE_T> drives;
        int answer;
        // Empty where no drive vanishes; {true, false} belongs to the rows whose pick must fail
        // with CG2004 and select nothing.
        QList<bool> connected;
        // What the error dialog answers. Ok ends the matter, while Retry must also log "drive
        // selection" in the user interaction; ShowView returns Cancel in both cases. Rows without
        // an error leave it at 0.
        int errorAnswer;
        int result;
        int showings;
        // Aborts expected on the view: 1 when the dialog was skipped or cancelled, 0 when it ended
        // with None, with Next or with the CG2004 error.
        int aborted;
        QStringList deviceCalls;
        QStringList errors;
        QStringList uiCalls;
    };
    const QList<GETINFORESPONSEFORDRIVE_T> two = {drive("E:"), drive("F:")};
    const Row rows[] = {
        {"one drive",
         {drive("E:")},
         ViewResultCancel,
         {},
         0,
         ViewResultOk,
         0,
         1,
         {"select device 0"},
         {},
         {}},
        {"the second picked", two, ViewResultNext, {}, 0, ViewResultNext, 1, 0, {"select device 1"}, {}, {}},
        {"cancelled", two, ViewResultCancel, {}, 0, ViewResultCancel, 1, 1, {}, {}, {}},
        {"aborted", two, ViewResultNone, {}, 0, ViewResultNone, 1, 0, {}, {}, {}},
        {"unplugged before Next",
         two,
         ViewResultNext,
         {true, false},
         ViewResultOk,
         ViewResultCancel,
         1,
         0,
         {},
         {"device CG2004"},
         {}},
        {"unplugged, then Retry",
         two,
         ViewResultNext,
         {true, false},
         ViewResultRetry,
         ViewResultCancel,
         1,
         0,
         {},
         {"device CG2004"},
         {"drive selection"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        devices.devices = row.drives;
        devices.connected = row.connected;
        devices.calls.clear();
        dialog.shown.clear();
        dialog.result = row.errorAnswer;
        userInteraction.calls.clear();
        // Row 1 is picked in every case, which is F: in the list of two. For the single drive that
        // index would be out of range, but the callback runs only on a showing and there is none.
        newView<DriveSelectionModel>(row.answer, 1);
        DriveSelectionController controller(view);
        EXPECT_EQ(controller.ShowView(), row.result);
        EXPECT_EQ(view->shown.size(), row.showings);
        // The model can be read only after a showing, so the list size is checked under this
        // condition.
        if (row.showings) {
            EXPECT_EQ(view->last<DriveSelectionModel>().devices.size(), row.drives.size());
        }
        EXPECT_EQ(view->aborted, row.aborted);
        EXPECT_EQ(devices.calls, row.deviceCalls);
        EXPECT_EQ(dialog.shown, row.errors);
        EXPECT_EQ(userInteraction.calls, row.uiCalls);
    }
}

// An account server that knows display names by device type and switches several storages off for
// the types it is told; it records what it was asked and how often an answer was read.
class DeviceTypeServer : public QueryManagerDouble {
public:
    QMap<QString, QVector<DeviceInfoEntry>> names;
    QStringList singleStorageTypes;
    QStringList asked;
    int namesRead = 0;

    bool getDeviceInformation(const QString& clientType) override {
        asked << QStringLiteral("names ") + clientType;
        m_lastType = clientType;
        return QueryManagerDouble::getDeviceInformation(clientType);
    }
    bool getClientInfo(const QString& clientType, const QString& clientVersion) override {
        asked << QStringLiteral("client info ") + clientType + QLatin1Char(' ') + clientVersion;
        // The flags change only when the query went out. A sent query for a type outside
        // singleStorageTypes writes false, so the setting of one device does not carry over to the
        // next.
        const bool sent = QueryManagerDouble::getClientInfo(clientType, clientVersion);
        if (sent) // the answer's reader sets the flags for the type
            FeatureFlags::set(singleStorageTypes.contains(clientType), false, false, false);
        return sent;
    }
    void getDeviceInformationResult(ServerListResult<DeviceInfoEntry>& result) override {
        ++namesRead;
        // A type missing from names yields an empty list, which is how the server "does not name"
        // ZV_P2.
        result.entries = names.value(m_lastType);
    }

private:
    QString m_lastType;
};

// Counts the server waits: every start must be ended.
class WaitCounter : public IStatusProgress {
public:
    int started = 0;
    int open = 0;
    WaitCounter() { registerInstance(this); }
    ~WaitCounter() override { registerInstance(nullptr); }
    void startNetworkOperation() override {
        ++started;
        ++open;
    }
    void runNetworkOperationFinish() override { --open; }
};

// infoType tells which of a type's names the entry carries. Given both kinds, the rows below
// expect the GENERAL_DEVICE_NAME text "Cruiser" and not the MYSYSTEM_DEVICE_NAME one.
DeviceInfoEntry nameEntry(const char* type, const char* name) {
    DeviceInfoEntry entry;
    entry.infoType = QString::fromLatin1(type);
    entry.displayName = QString::fromLatin1(name);
    return entry;
}

// The 64-bit type matters: 3900 * 1048576 is 4089446400, more than a signed 32-bit integer holds.
const qint64 kMB = 1048576;

// Brand and platform together form the type the server is asked about: "ZV" and "P1" become
// "ZV_P1". The version goes only into the client info query. Sizes are byte counts written as
// decimal text.
GETINFORESPONSEFORDRIVE_T knownDevice(const char* letter, const char* brand, const char* platform) {
    GETINFORESPONSEFORDRIVE_T record = drive(QString::fromLatin1(letter));
    record.totalSpace = QString::number(3900 * kMB);
    record.software.brand = QString::fromLatin1(brand);
    record.software.platform = QString::fromLatin1(platform);
    record.software.version = QStringLiteral("7.6.0");
    return record;
}

// A device on internal memory (3900 MB, the software) and a card (15000 MB more).
GETINFORESPONSEFORDRIVE_T deviceWithCard(const char* letter, const char* brand, const char* platform) {
    GETINFORESPONSEFORDRIVE_T record = knownDevice(letter, brand, platform);
    record.secondDriveLetter = QStringLiteral("F:");
    // The total covers both storages, 3900 + 15000 = 18900 MB. softwareStorageTotal holds the
    // internal share, the size that must remain when the card is dropped.
    record.totalSpace = QString::number(18900 * kMB);
    record.softwareStorageTotal = QString::number(3900 * kMB);
    // The two disk records have to agree with the record's letters: the software lies on
    // driveLetter and the content on secondDriveLetter.
    DiskRecord internal;
    internal.type = QStringLiteral("storage_for_software");
    internal.driveLetter = record.driveLetter;
    DiskRecord card;
    card.type = QStringLiteral("storage_for_content");
    card.driveLetter = QStringLiteral("F:");
    record.disks = {internal, card};
    return record;
}

class DriveChoiceRowsTest : public SelectionControllerTest {
protected:
    // The flags are static and would carry one test's setting into the next, so they are cleared
    // both before and after each test.
    void SetUp() override {
        SelectionControllerTest::SetUp();
        FeatureFlags::set(false, false, false, false);
    }
    void TearDown() override {
        FeatureFlags::set(false, false, false, false);
        SelectionControllerTest::TearDown();
    }
    // The devices the dialog was shown, the device manager's own first.
    QList<GETINFORESPONSEFORDRIVE_T> offer(const QList<GETINFORESPONSEFORDRIVE_T>& connected) {
        // Needs two or more devices to return anything: a single one is selected without a dialog,
        // which gives the empty list. The view is kept between calls, and the last showing is the
        // one read.
        devices.devices = connected;
        server.asked.clear();
        DriveSelectionController controller(view);
        controller.ShowView();
        return view->shown.isEmpty() ? QList<GETINFORESPONSEFORDRIVE_T>()
                                     : view->last<DriveSelectionModel>().devices;
    }

    DeviceTypeServer server;
    WaitCounter waits;
};

// Every row puts one device first in the list and compares what the dialog got, what the server
// was asked and in which order, and what stayed in the device manager.
TEST_F(DriveChoiceRowsTest, EachDeviceIsCompletedAsItsTypeAsksAndOnlyWhatItNeedsIsAsked) {
    server.names[QStringLiteral("ZV_P1")] = {nameEntry("GENERAL_DEVICE_NAME", "Cruiser"),
                                             nameEntry("MYSYSTEM_DEVICE_NAME", "Cruiser of mine")};
    server.singleStorageTypes << QStringLiteral("ZV_P3");
    GETINFORESPONSEFORDRIVE_T platformOnly = drive(QStringLiteral("K:"));
    platformOnly.software.platform = QStringLiteral("P9"); // a type without brand is never asked about

    const struct {
        const char* name;
        GETINFORESPONSEFORDRIVE_T device;
        const char* generalName;
        // Expected size in MB; 0 skips the size check, as those devices report none.
        qint64 totalMB;
        bool card;
        QStringList asked;
    } rows[] = {
        {"a plain disk", drive(QStringLiteral("E:")), "", 0, false, {}},
        {"a platform without brand", platformOnly, "", 0, false, {}},
        {"a type the server names", knownDevice("I:", "ZV", "P1"), "Cruiser", 3900, false, {"names ZV_P1"}},
        {"a type the server does not name", knownDevice("J:", "ZV", "P2"), "", 3900, false, {"names ZV_P2"}},
        // With a card the type's flags are asked first; only a type with several storages off shrinks.
        {"a card on a single-storage type",
         deviceWithCard("L:", "ZV", "P3"),
         "",
         3900,
         false,
         {"client info ZV_P3 7.6.0", "names ZV_P3"}},
        {"a card on a type with both storages",
         deviceWithCard("M:", "ZV", "P4"),
         "",
         18900,
         true,
         {"client info ZV_P4 7.6.0", "names ZV_P4"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The ZV_P3 row switches the first flag on, so each row starts again from all flags off.
        FeatureFlags::set(false, false, false, false);
        // The second drive makes the dialog appear. Being a plain disk it adds no query, so the
        // asked list belongs to the row's device alone.
        const QList<GETINFORESPONSEFORDRIVE_T> connected = {row.device, drive(QStringLiteral("Z:"))};
        const QList<GETINFORESPONSEFORDRIVE_T> shown = offer(connected);
        ASSERT_EQ(shown.size(), 2);
        EXPECT_EQ(shown.at(0).generalDeviceName, QLatin1String(row.generalName));
        if (row.totalMB) {
            EXPECT_EQ(shown.at(0).totalSpace, QString::number(row.totalMB * kMB));
        }
        // On the single-storage type the card must vanish from the row together with its size: the
        // second letter is emptied and 18900 MB become 3900 MB.
        EXPECT_EQ(!shown.at(0).secondDriveLetter.isEmpty(), row.card);
        EXPECT_EQ(server.asked, row.asked);
        // The device manager's records keep what GET_INFO said.
        ASSERT_EQ(devices.devices.size(), 2);
        EXPECT_TRUE(devices.devices.at(0).generalDeviceName.isEmpty());
        // The controller has to complete a copy. For ZV_P3 the dialog shows 3900 MB while this
        // record must still say 18900 MB.
        EXPECT_EQ(devices.devices.at(0).totalSpace, row.device.totalSpace);
        EXPECT_EQ(devices.devices.at(0).secondDriveLetter, row.device.secondDriveLetter);
        EXPECT_EQ(waits.open, 0);
    }
}

// The server has a name for ZV_P1 and lists it as single-storage, so an answer read in spite of
// the refusal would show up as a name or a smaller size.
TEST_F(DriveChoiceRowsTest, ARefusedQueryReadsNoAnswerAndEndsEveryWait) {
    server.names[QStringLiteral("ZV_P1")] = {nameEntry("GENERAL_DEVICE_NAME", "Cruiser")};
    server.singleStorageTypes << QStringLiteral("ZV_P1");
    server.refuse = true;
    const QList<GETINFORESPONSEFORDRIVE_T> shown =
        offer({knownDevice("E:", "ZV", "P1"), deviceWithCard("F:", "ZV", "P1")});
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(server.namesRead, 0);
    EXPECT_TRUE(shown.at(0).generalDeviceName.isEmpty());
    EXPECT_EQ(shown.at(1).totalSpace, QString::number(18900 * kMB)); // flags unchanged: full size
    // Proves that waits did start; without it the zero below would also hold if none had been
    // made.
    EXPECT_GT(waits.started, 0);
    EXPECT_EQ(waits.open, 0);
}

// The device list stays empty here, and the error has to come before any dialog.
TEST_F(DriveSelectionControllerTest, NoDeviceIsTheDeviceManagersError) {
    DriveSelectionController controller(view);
    EXPECT_EQ(deviceErrorOf([&controller]() { controller.ShowView(); }), "CG2001");
    EXPECT_TRUE(view->shown.isEmpty());
}

// Both controllers share one view, so a single notification during the showing counts two aborts,
// one from each, although only the drive controller is shown.
TEST_F(DriveSelectionControllerTest, TheRegistryAbortsTheDialogOnlyWhileTheControllerLives) {
    devices.devices = {drive("E:"), drive("F:")};
    view->result = ViewResultNone;
    // Notifying from inside the showing lets the registry fire while ShowView is still running.
    view->onShow = [](Model&) { EventListenerHolder::instance()->getEventFilter()->notify(); };
    {
        DriveSelectionController drives(view);
        DeviceSelectionController registrations(view);
        EXPECT_EQ(drives.ShowView(), ViewResultNone);
    }
    EXPECT_EQ(view->aborted, 2);
    // Both controllers are gone by now. The count staying at 2 shows that they left the registry
    // when they were destroyed.
    EventListenerHolder::instance()->getEventFilter()->notify();
    EXPECT_EQ(view->aborted, 2);
}

// A single match is taken without a dialog only if the device is registered: the scripted Cancel
// is then ignored and registration 0 selected. In the other rows the dialog comes up, "select
// function" is logged first, and a registration is selected only on Next.
TEST_F(DeviceSelectionControllerTest, TheAnswerDecidesTheCurrentRegistration) {
    RegistrationRecord first;
    first.id = QStringLiteral("R1");
    RegistrationRecord second;
    second.id = QStringLiteral("R2");
    struct Row {
        const char* name;
        QList<RegistrationRecord> matching;
        // Separates the first two rows, which have the same single match: true skips the dialog,
        // false shows it.
        bool registered;
        int answer;
        int result;
        int showings;
        QStringList calls;
    };
    const Row rows[] = {
        {"the device's one registration",
         {first},
         true,
         ViewResultCancel,
         ViewResultOk,
         0,
         {"select registration 0"}},
        {"one that is not the device's",
         {first},
         false,
         ViewResultCancel,
         ViewResultCancel,
         1,
         {"select function"}},
        {"the second picked",
         {first, second},
         true,
         ViewResultNext,
         ViewResultNext,
         1,
         {"select function", "select registration 1"}},
        {"cancelled", {first, second}, true, ViewResultCancel, ViewResultCancel, 1, {"select function"}},
    };
    // The rows name the connected device as the server does.
    devices.device.generalDeviceName = QStringLiteral("Cruiser 5");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        devices.matching = row.matching;
        devices.registered = row.registered;
        devices.calls.clear();
        // Row 1 lies past the end when there is one match, but that row is cancelled, so the index
        // must not lead to a selection.
        newView<DeviceSelectionModel>(row.answer, 1);
        DeviceSelectionController controller(view);
        EXPECT_EQ(controller.ShowView(), row.result);
        EXPECT_EQ(view->shown.size(), row.showings);
        if (row.showings) {
            EXPECT_EQ(view->last<DeviceSelectionModel>().registrations.size(), row.matching.size());
            EXPECT_EQ(view->last<DeviceSelectionModel>().deviceName, QStringLiteral("Cruiser 5"));
        }
        EXPECT_EQ(devices.calls, row.calls);
    }
}

// The visible top-level widget of the class, once the event loop has shown it.
QWidget* shownDialog(const char* className) {
    // The name is compared with its namespace, as Qt's meta object reports it, so callers must
    // pass the qualified class name. Hidden dialogs of the same class are passed over, and null
    // means none is showing.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() &&
            QLatin1String(widget->metaObject()->className()) == QLatin1String(className))
            return widget;
    }
    return nullptr;
}

// Uses the program's real views, so each ShowView blocks until something ends it. Two drives and
// two registrations keep both controllers off the path that skips the dialog.
TEST_F(SelectionControllerTest, TheFactoryGivesEachControllerTheProgramsDialog) {
    devices.devices = {drive("E:"), drive("F:")};
    devices.matching = {RegistrationRecord(), RegistrationRecord()};
    const auto leaveThePage = []() { EventListenerHolder::instance()->getEventFilter()->notify(); };

    // Queued before the call because ShowView does not return by itself; the zero timer fires once
    // the dialog's event loop runs.
    QTimer::singleShot(0, leaveThePage);
    EXPECT_EQ(DialogControllerFactory::instance()->createDriveSelectionController()->ShowView(),
              ViewResultNone);
    QTimer::singleShot(0, leaveThePage);
    EXPECT_EQ(DialogControllerFactory::instance()->createDeviceSelectionController()->ShowView(),
              ViewResultNone);

    // The name the user types goes to the server without the blanks around it.
    QTimer::singleShot(0, []() {
        QWidget* dialog = shownDialog("ZorivanLorix::RegisterNewDeviceView");
        ASSERT_NE(dialog, nullptr);
        // The widgets are found by object name, so renaming them in the view breaks this step.
        dialog->findChild<QLineEdit*>(QStringLiteral("deviceNameLineEdit"))
            ->setText(QStringLiteral("  Car "));
        dialog->findChild<QPushButton*>(QStringLiteral("nextPushButton"))->click();
    });
    // The earlier dialogs may have left entries, and the check below compares the whole list.
    devices.calls.clear();
    EXPECT_EQ(DialogControllerFactory::instance()->createRegisterNewDeviceController()->ShowView(),
              ViewResultOk);
    EXPECT_EQ(devices.calls, QStringList{QStringLiteral("register Car")});
    // Objects given to deleteLater are destroyed here, as no event loop runs after the test to do
    // it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace ZorivanLorix

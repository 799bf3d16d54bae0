// The drive and registration choices with a scripted dialog and a scripted device manager: when the
// dialog shows, what the answer selects, a drive that vanished before Next, and the observer registry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "gui/controllers/dialogs/DialogControllerFactory.h"
#include "gui/controllers/device/DeviceSelectionController.h"
#include "gui/controllers/device/DriveSelectionController.h"
#include "gui/controllers/device/RegisterNewDeviceController.h"
#include "gui/core/GuiEventListner.h"
#include "gui/views/features/device/DeviceSelectionModel.h"
#include "gui/views/features/device/DriveSelectionModel.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/ManagerDouble.h"
#include "tests/support/gui/ScriptedView.h"

namespace ZorivanLorix {
namespace {

GETINFORESPONSEFORDRIVE_T drive(const QString& letter) {
    GETINFORESPONSEFORDRIVE_T device;
    device.driveLetter = letter;
    return device;
}

class SelectionControllerTest : public ::testing::Test {
protected:
    void SetUp() override { IDeviceManager::registerInstance(&devices); }
    void TearDown() override { IDeviceManager::registerInstance(nullptr); }
    // A new dialog in which the user picks the row and answers.
    template <class SelectionModel> void newView(int answer, int row) {
        view.reset(new ScriptedView);
        view->result = answer;
        view->onShow = [row](Model& model) { static_cast<SelectionModel&>(model).selectedIndex = row; };
    }

    DeviceManagerDouble devices;
    ManagerDouble userInteraction;
    ErrorDialogDouble dialog;
    boost::shared_ptr<ScriptedView> view{new ScriptedView};
};

using DriveSelectionControllerTest = SelectionControllerTest;
using DeviceSelectionControllerTest = SelectionControllerTest;

TEST_F(DriveSelectionControllerTest, TheAnswerDecidesTheCurrentDrive) {
    struct Row {
        const char* name;
        QList<GETINFORESPONSEFORDRIVE_T> drives;
        int answer;
        QList<bool> connected;
        int errorAnswer;
        int result;
        int showings;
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
        newView<DriveSelectionModel>(row.answer, 1);
        DriveSelectionController controller(view);
        EXPECT_EQ(controller.ShowView(), row.result);
        EXPECT_EQ(view->shown.size(), row.showings);
        if (row.showings) {
            EXPECT_EQ(view->last<DriveSelectionModel>().devices.size(), row.drives.size());
        }
        EXPECT_EQ(view->aborted, row.aborted);
        EXPECT_EQ(devices.calls, row.deviceCalls);
        EXPECT_EQ(dialog.shown, row.errors);
        EXPECT_EQ(userInteraction.calls, row.uiCalls);
    }
}

TEST_F(DriveSelectionControllerTest, NoDeviceIsTheDeviceManagersError) {
    DriveSelectionController controller(view);
    EXPECT_EQ(deviceErrorOf([&controller]() { controller.ShowView(); }), "CG2001");
    EXPECT_TRUE(view->shown.isEmpty());
}

TEST_F(DriveSelectionControllerTest, TheRegistryAbortsTheDialogOnlyWhileTheControllerLives) {
    devices.devices = {drive("E:"), drive("F:")};
    view->result = ViewResultNone;
    view->onShow = [](Model&) { EventListenerHolder::instance()->getEventFilter()->notify(); };
    {
        DriveSelectionController drives(view);
        DeviceSelectionController registrations(view);
        EXPECT_EQ(drives.ShowView(), ViewResultNone);
    }
    EXPECT_EQ(view->aborted, 2);
    EventListenerHolder::instance()->getEventFilter()->notify();
    EXPECT_EQ(view->aborted, 2);
}

TEST_F(DeviceSelectionControllerTest, TheAnswerDecidesTheCurrentRegistration) {
    RegistrationRecord first;
    first.id = QStringLiteral("R1");
    RegistrationRecord second;
    second.id = QStringLiteral("R2");
    struct Row {
        const char* name;
        QList<RegistrationRecord> matching;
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
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        devices.matching = row.matching;
        devices.registered = row.registered;
        devices.calls.clear();
        newView<DeviceSelectionModel>(row.answer, 1);
        DeviceSelectionController controller(view);
        EXPECT_EQ(controller.ShowView(), row.result);
        EXPECT_EQ(view->shown.size(), row.showings);
        if (row.showings) {
            EXPECT_EQ(view->last<DeviceSelectionModel>().registrations.size(), row.matching.size());
        }
        EXPECT_EQ(devices.calls, row.calls);
    }
}

// The visible top-level widget of the class, once the event loop has shown it.
QWidget* shownDialog(const char* className) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() &&
            QLatin1String(widget->metaObject()->className()) == QLatin1String(className))
            return widget;
    }
    return nullptr;
}

TEST_F(SelectionControllerTest, TheFactoryGivesEachControllerTheProgramsDialog) {
    devices.devices = {drive("E:"), drive("F:")};
    devices.matching = {RegistrationRecord(), RegistrationRecord()};
    const auto leaveThePage = []() { EventListenerHolder::instance()->getEventFilter()->notify(); };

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
        dialog->findChild<QLineEdit*>(QStringLiteral("deviceNameLineEdit"))
            ->setText(QStringLiteral("  Car "));
        dialog->findChild<QPushButton*>(QStringLiteral("nextPushButton"))->click();
    });
    devices.calls.clear();
    EXPECT_EQ(DialogControllerFactory::instance()->createRegisterNewDeviceController()->ShowView(),
              ViewResultOk);
    EXPECT_EQ(devices.calls, QStringList{QStringLiteral("register Car")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace ZorivanLorix

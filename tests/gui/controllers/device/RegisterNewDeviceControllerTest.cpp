// The naming dialog with a scripted view and a scripted device manager, in English: the name proposed
// for a new registration, a name the account already uses, and renaming.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

#include "gui/controllers/device/RegisterNewDeviceController.h"
#include "gui/core/Constants.h"
#include "gui/core/IsolatedText.h"
#include "gui/views/features/device/RegisterNewDeviceModel.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/ScriptedView.h"

namespace ZorivanLorix {
namespace {

// Feeds typed names to the naming controller and checks the model it hands to the view and the
// requests it sends to the device manager double. A registration can go round several times: the
// dialog shows, the typed name is sent, and a Back result brings the dialog up again. Renaming
// takes a separate entry, showRenameDialog, with other texts in the same model. One view and one
// manager serve all rows of a test, so each loop clears the logs it is going to count.
class RegisterNewDeviceControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests compare English texts literally, so a missing translation file stops the test
        // here instead of failing at every text. LORIX_BUILD_DIR must be a string literal, since
        // it is joined to the path at compile time.
        ASSERT_TRUE(english.load(QStringLiteral(LORIX_BUILD_DIR "/share/Lorix/lang/1.qm")));
        QCoreApplication::installTranslator(&english);
        IDeviceManager::registerInstance(&devices);
        devices.device.name = QStringLiteral("NAVI");
        devices.device.driveLetter = QStringLiteral("E:");
        devices.device.software.platform = QStringLiteral("P1");
        devices.device.software.version = QStringLiteral("7.1.0");
    }
    // The application and the manager registration outlive the fixture, so both are undone before
    // the members they point to are destroyed.
    void TearDown() override {
        IDeviceManager::registerInstance(nullptr);
        QCoreApplication::removeTranslator(&english);
    }
    // The user types these names, one per showing.
    void typeNames(const QStringList& names) {
        // The queue sits behind a shared pointer so that the callback and its copies use up the
        // same list. Each showing takes one name, even if it is then cancelled; once the list is
        // empty, newName is left as the controller set it.
        auto queue = std::make_shared<QStringList>(names);
        view->onShow = [queue](Model& model) {
            if (!queue->isEmpty())
                static_cast<RegisterNewDeviceModel&>(model).newName = queue->takeFirst();
        };
    }
    // Valid only after a showing, as it reads the last recorded model.
    const RegisterNewDeviceModel& shown() const { return view->last<RegisterNewDeviceModel>(); }

    QTranslator english;
    DeviceManagerDouble devices;
    boost::shared_ptr<ScriptedView> view{new ScriptedView};
};

// The registration's name wins over the general one, and without either the proposal is built from
// the platform. Only in that last case do the two texts differ: "ZORIVAN P1" is displayed, but the
// edit field starts with "P1".
TEST_F(RegisterNewDeviceControllerTest, TheProposedNameComesFromTheServersNames) {
    struct Row {
        QString registrationName;
        QString generalName;
        QString proposed;
        QString initial;
    };
    const Row rows[] = {
        {"Navi 40", "Navi", "Navi 40", "Navi 40"},
        {"", "Navi", "Navi", "Navi"},
        {"", "", "ZORIVAN P1", "P1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.proposed.toStdString());
        devices.device.registrationDeviceName = row.registrationName;
        devices.device.generalDeviceName = row.generalName;
        // The view is shared by the rows; without this the size check would fail from the second
        // row on.
        view->shown.clear();
        RegisterNewDeviceController controller(view);
        EXPECT_EQ(controller.ShowView(), ViewResultCancel);
        ASSERT_EQ(view->shown.size(), 1);
        // Name and letter are isolated separately, with the brackets outside, so the controller
        // has to assemble the line in just this way.
        EXPECT_EQ(shown().infoLine1,
                  isolatedText(QStringLiteral("NAVI")) + " (" + isolatedText(QStringLiteral("E:")) + ")");
        EXPECT_EQ(shown().infoLine2, row.proposed);
        EXPECT_EQ(shown().initialName, row.initial);
        EXPECT_EQ(shown().infoLine3, "Version: 7.1.0");
        EXPECT_TRUE(shown().title.isEmpty());
        EXPECT_TRUE(shown().description.isEmpty());
        EXPECT_TRUE(shown().showHint);
    }
    // Cancelled every time: nothing went to the server.
    EXPECT_TRUE(devices.calls.isEmpty());
}

// In "taken, then free" the first Next sends "Taken", the manager answers Back, the second showing
// supplies "Free" and Ok ends the loop. A Cancel from either side, dialog or manager, ends it as
// Cancel without another request.
TEST_F(RegisterNewDeviceControllerTest, ATakenNameBringsTheDialogBackUntilTheUserStops) {
    struct Row {
        const char* name;
        QList<int> registerResults; // the device manager's: 4 is Back on its "CG2002"
        // One answer per showing, so the length of this list is also the number of showings
        // expected.
        QList<int> dialogResults;
        int result;
        QStringList calls;
    };
    const Row rows[] = {
        {"a free name", {ViewResultOk}, {ViewResultNext}, ViewResultOk, {"register Taken"}},
        {"taken, then free",
         {ViewResultBack, ViewResultOk},
         {ViewResultNext, ViewResultNext},
         ViewResultOk,
         {"register Taken", "register Free"}},
        {"taken, then the dialog cancelled",
         {ViewResultBack},
         {ViewResultNext, ViewResultCancel},
         ViewResultCancel,
         {"register Taken"}},
        {"taken, then Cancel on the error",
         {ViewResultCancel},
         {ViewResultNext},
         ViewResultCancel,
         {"register Taken"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        devices.calls.clear();
        devices.registerResults = row.registerResults;
        view->shown.clear();
        view->results = row.dialogResults;
        // Two names are queued for every row and the callback is replaced each time, so an unused
        // "Free" does not leak into the next row.
        typeNames({QStringLiteral("Taken"), QStringLiteral("Free")});
        RegisterNewDeviceController controller(view);
        EXPECT_EQ(controller.ShowView(), row.result);
        EXPECT_EQ(view->shown.size(), row.dialogResults.size());
        EXPECT_EQ(devices.calls, row.calls);
    }
}

// The dialog's answer is returned as it is, and only Next sends a rename.
TEST_F(RegisterNewDeviceControllerTest, RenamingShowsTheCurrentNameAndSendsTheNewOne) {
    devices.registration.name = QStringLiteral("Old car");
    // Deliberately differs from the registration's own name: the dialog must show "Old car" and
    // not "Navi 40".
    devices.device.registrationDeviceName = QStringLiteral("Navi 40");
    struct Row {
        int answer;
        QStringList calls;
    };
    const Row rows[] = {{ViewResultNext, {"rename New car"}}, {ViewResultCancel, {}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        devices.calls.clear();
        view->result = row.answer;
        typeNames({QStringLiteral("New car")});
        RegisterNewDeviceController controller(view);
        EXPECT_EQ(controller.showRenameDialog(), row.answer);
        EXPECT_EQ(devices.calls, row.calls);
        EXPECT_EQ(shown().infoLine2, "Old car");
        EXPECT_EQ(shown().initialName, "Old car");
        EXPECT_EQ(shown().title, "Change your device name");
        EXPECT_EQ(shown().description,
                  "You can change the existing name of the connected ZORIVAN device. At the "
                  "moment the following name is used:");
        // The hint belongs to a new registration, where the same field is expected to be true.
        EXPECT_FALSE(shown().showHint);
    }
}

} // namespace
} // namespace ZorivanLorix

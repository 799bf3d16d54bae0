// The registration's two pages against a recorded work area and scripted dialogs: the new device's
// warning about a type the account already holds (and how it names the type), where each dialog's end
// leads, and the rename of the registration.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include "gui/controllers/device/RegisterNewDevicePage.h"
#include "gui/controllers/device/UpdateRegistrationPage.h"
#include "gui/core/IsolatedText.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/features/device/RegisterNewDeviceModel.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/ManagerDouble.h"
#include "tests/support/gui/QueryManagerDouble.h"
#include "tests/support/gui/ViewFactoryDouble.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

// Opens the two registration pages and follows them through one log, work.calls, to which both the
// work area double and the road callbacks write, so the order of header, refresh and welcome can
// be compared. The new device page either shows a warning, whose signals carry the flow on, or
// opens the dialog at once; the update page goes straight to the dialog. A dialog ending with None
// stops there, while Cancel and Next both refresh and return to the welcome page. Only Next sends
// a name to the device manager.
class RegistrationPagesTest : public ::testing::Test {
protected:
    RegistrationPagesTest() {
        // The dialogs' controller reads the device from the registered manager.
        IDeviceManager::registerInstance(&devices);
        // The callbacks capture the fixture, so a page holding these roads must not outlive it;
        // the tests keep their pages as locals.
        roads.refreshDevice = [this]() { work.calls << QStringLiteral("refresh"); };
        roads.welcomeWithoutBanner = [this]() { work.calls << QStringLiteral("welcome without banner"); };
        // The pair gives the client type "ZORIVAN_NX4" in the server query and "ZORIVAN NX4" as
        // the name of last resort.
        devices.device.software.brand = QStringLiteral("ZORIVAN");
        devices.device.software.platform = QStringLiteral("NX4");
    }
    // The program's own device manager registers itself once per run: later tests need it back.
    ~RegistrationPagesTest() override { IDeviceManager::registerInstance(m_replacedDevices); }

    // The warnings made so far that still show.
    QList<GeneralConfirmationView*> shownWarnings() const {
        QList<GeneralConfirmationView*> shown;
        for (auto* page : area.findChildren<GeneralConfirmationView*>()) {
            // The area itself is never shown, so isVisible would be false for each child. isHidden
            // looks at the page's own state instead.
            if (!page->isHidden())
                shown << page;
        }
        return shown;
    }
    // The dialog answers Next with this name.
    void answerWithName(const QString& name) {
        // Sets the answer as well as the name. A test that wants another answer must assign
        // results after this call.
        dialogs.registerNewDevice->results = {ViewResultNext};
        dialogs.registerNewDevice->onShow = [name](Model& model) {
            static_cast<RegisterNewDeviceModel&>(model).newName = name;
        };
    }

    // Initialised before the constructor body runs, so it holds the manager that was registered
    // before the double took its place.
    IDeviceManager* const m_replacedDevices = IDeviceManager::registered();
    QWidget area;
    WorkAreaDouble work;
    DeviceManagerDouble devices;
    QueryManagerDouble queries;
    ErrorDialogDouble dialog;
    ViewFactoryDouble dialogs;
    ManagerDouble shell;
    RegistrationRoads roads;
};

// The registration's name comes first: with "Route 5" and "Car unit" both set, "Car unit" is used.
// Brand and platform appear only when both names are empty.
TEST_F(RegistrationPagesTest, TheWarningNamesTheRegistrationElseTheGeneralNameElseBrandAndPlatform) {
    const struct {
        const char* general;
        const char* registration;
        const char* named;
    } rows[] = {
        {"", "", "ZORIVAN NX4"},
        {"Route 5", "", "Route 5"},
        {"Route 5", "Car unit", "Car unit"},
        {"", "Car unit", "Car unit"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.named);
        // A copy, so the names of one row do not stay in the double's device.
        GETINFORESPONSEFORDRIVE_T device = devices.device;
        device.generalDeviceName = QLatin1String(row.general);
        device.registrationDeviceName = QLatin1String(row.registration);
        EXPECT_EQ(deviceTypeName(device), QLatin1String(row.named));
    }
}

// Follows one warning through both of its exits, Cancel first and then Next, so the same page
// object has to survive the first signal.
TEST_F(RegistrationPagesTest, AnAlreadyRegisteredTypeIsWarnedAboutWithItsNameAsTypedAndNextRegisters) {
    RegisterNewDevicePage page(work, &area, roads);
    EXPECT_EQ(page.gate(), IFeaturePage::Gate::SignedInDevice);
    // Markup in a name has to reach the label escaped, as "&lt;b&gt;x&lt;/b&gt;", or it would be
    // displayed as bold text instead of the characters typed.
    devices.device.registrationDeviceName = QStringLiteral("<b>x</b>");
    // An empty record is enough: a match in the list is what triggers the warning.
    devices.matching << RegistrationRecord();
    page.open();
    EXPECT_EQ(work.calls, QStringList{"header 1430||Register New Device"});
    // The server's names came first.
    EXPECT_EQ(queries.deviceInformationClientTypes, QStringList{"ZORIVAN_NX4"});
    ASSERT_EQ(shownWarnings().size(), 1);
    GeneralConfirmationView* warning = shownWarnings().first();
    auto* message = warning->findChild<QLabel*>(QStringLiteral("confirmationMessageLabel"));
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->text().contains("(" + isolatedText(QStringLiteral("&lt;b&gt;x&lt;/b&gt;")) + ")"))
        << message->text().toStdString();
    EXPECT_TRUE(dialogs.registerNewDevice->shown.isEmpty()) << "the dialog waits for Next";

    // Cancel leads back to the welcome page; Next opens the dialog, whose registration uploads.
    work.calls.clear();
    // Emitting the page's signal replaces the click on its button.
    Q_EMIT warning->returnButtonClicked_signal();
    EXPECT_EQ(work.calls, QStringList{"welcome"});
    work.calls.clear();
    answerWithName(QStringLiteral("Car unit"));
    Q_EMIT warning->nextSelected();
    EXPECT_EQ(dialogs.registerNewDevice->shown.size(), 1);
    // The header is absent because the log was cleared after open; Next on the warning does not
    // write it again.
    EXPECT_EQ(work.calls, (QStringList{"refresh", "welcome without banner"}));
    // The filter drops unrelated device calls but keeps the order: the registration has to come
    // before the address and the files are uploaded.
    EXPECT_EQ(devices.calls.filter(QRegularExpression("register|upload")),
              (QStringList{"register Car unit", "upload address", "upload files"}));
}

// The list of matches stays empty, so no warning may appear. A cancelled dialog still refreshes
// and returns to the welcome page, but uploads nothing.
TEST_F(RegistrationPagesTest, WithoutAMatchingRegistrationTheDialogComesAtOnceAndItsEndDecidesWhatFollows) {
    RegisterNewDevicePage page(work, &area, roads);
    const struct {
        int result;
        QStringList calls;
        bool uploaded;
    } rows[] = {
        {ViewResultNone, {}, false},
        {ViewResultCancel, {"refresh", "welcome without banner"}, false},
        {ViewResultNext, {"refresh", "welcome without banner"}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.result);
        work.calls.clear();
        devices.calls.clear();
        dialogs.registerNewDevice->results = {row.result};
        page.open();
        EXPECT_TRUE(shownWarnings().isEmpty());
        // Skips the header entry that open writes first, so the rows list only what follows the
        // dialog.
        EXPECT_EQ(work.calls.mid(1), row.calls);
        EXPECT_EQ(devices.calls.contains("upload files"), row.uploaded);
    }
}

// The three endings lead where they do for a new device, but here Next causes a rename. After None
// the header is the only entry, so the panel stays as it is.
TEST_F(RegistrationPagesTest, TheRenameRenamesOnNextAndAnEndedDialogLeavesThePanelAlone) {
    UpdateRegistrationPage page(work, roads);
    // Renaming requires a registration, whereas the new device page asks only for SignedInDevice.
    EXPECT_EQ(page.gate(), IFeaturePage::Gate::Registration);
    const struct {
        int result;
        QStringList calls;
        bool renamed;
    } rows[] = {
        {ViewResultNone, {"header 1338||Update Registration"}, false},
        {ViewResultCancel, {"header 1338||Update Registration", "refresh", "welcome without banner"}, false},
        {ViewResultNext, {"header 1338||Update Registration", "refresh", "welcome without banner"}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.result);
        work.calls.clear();
        devices.calls.clear();
        answerWithName(QStringLiteral("Car unit"));
        // Must come after answerWithName, which has just set the answer to Next; in the other
        // order every row would run as Next.
        dialogs.registerNewDevice->results = {row.result};
        page.open();
        EXPECT_EQ(work.calls, row.calls);
        // The name is typed in all three rows, so its absence from the calls after None and Cancel
        // shows that the ending decides, not the text.
        EXPECT_EQ(devices.calls.contains("rename Car unit"), row.renamed);
    }
}

} // namespace
} // namespace ZorivanLorix

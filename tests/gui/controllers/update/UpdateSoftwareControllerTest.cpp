// The device software update's pages against a device manager double: the offer, the release notes
// before the installation, the three finish pages on the shared result page, and the return from it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>

#include "gui/controllers/operation/OperationalInformationController.h"
#include "gui/controllers/update/UpdateSoftwareController.h"
#include "gui/core/IsolatedText.h"
#include "gui/views/common/OperationalInformationView.h"
#include "gui/views/features/download/SelectDownloadView.h"
#include "gui/views/features/update/UpdateSoftwareView.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/ViewTesting.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

// Drives the update controller through real views that sit in one off-layout parent widget, while
// doubles stand in for the work area, the error dialog and the device manager. Each test sets
// fields of the device manager double or emits its signals, clicks buttons found by object name,
// and then reads label texts, visibility and the calls the doubles recorded. No event loop runs
// between a step and its check, so the controller has to react before the click or the emit
// returns.
class UpdateSoftwareControllerTest : public ::testing::Test {
protected:
    // The parent is shown first because isVisible() is false for a child of a hidden parent.
    // Showing it also shows children not explicitly hidden, so both pages are hidden afterwards,
    // and a later isVisible() then proves that the controller showed them.
    void SetUp() override {
        area.resize(724, 587);
        offer = new UpdateSoftwareView(&area);
        notes = new SelectDownloadView(&area, nullptr, nullptr);
        finishPage.reset(new OperationalInformationController(&area));
        area.show();
        offer->hide();
        notes->hide();
        devices.device.software.version = QStringLiteral("7.2");
        devices.softwareInfo.clientVersion = QStringLiteral("7.7.0");
        // Only the device manager is supplied as a peer; the other three are null, so these tests
        // must stay on paths that need none of them.
        controller.init(offer, finishPage.get(), notes, ControllerPeers{nullptr, nullptr, nullptr, &devices});
    }
    OperationalInformationView* page() const { return finishPage->view(); }

    WorkAreaDouble work;
    ErrorDialogDouble errors;
    DeviceManagerDouble devices;
    QWidget area;
    // Owned by the parent widget, like the notes page, hence never deleted here.
    UpdateSoftwareView* offer;
    SelectDownloadView* notes;
    std::unique_ptr<OperationalInformationController> finishPage;
    // Declared last so that it is destroyed first, while the pages, the finish page controller and
    // the doubles it was given still exist.
    UpdateSoftwareController controller{work};
};

TEST_F(UpdateSoftwareControllerTest, TheOfferLeadsToTheReleaseNotesOrStraightToTheInstallation) {
    controller.ShowView();
    EXPECT_TRUE(offer->isVisible());
    EXPECT_TRUE(devices.calls.contains("force integrity 1"));
    // Built with the same helper the titles are expected to use, because the isolated version is
    // not the bare string.
    const QString version = isolatedText(QStringLiteral("7.7.0"));
    EXPECT_EQ(labelText(*offer, "titleLabel"), "1308||Update of the ZORIVAN software to version " + version);
    EXPECT_EQ(labelText(*offer, "integrityTestLabel"), "1830||Integrity test is activated");

    // Without release notes Next installs at once.
    child<QPushButton>(*offer, "nextButton")->click();
    EXPECT_FALSE(notes->isVisible());
    EXPECT_EQ(devices.calls.count("install latest version"), 1);

    // With them they come first, and their Next installs.
    devices.softwareInfo.releaseNotes = QStringLiteral("Faster[BR]routing");
    // The offer is not shown anew after the notes were set, so the controller has to look at them
    // when Next is clicked.
    child<QPushButton>(*offer, "nextButton")->click();
    EXPECT_TRUE(notes->isVisible());
    EXPECT_EQ(labelText(*notes, "titleL"), "1820||Update of the ZORIVAN software to version " + version);
    EXPECT_EQ(child<QTextEdit>(*notes, "licenseTextEdit")->toPlainText(), "Faster\nrouting");
    // Still the one installation from before: showing the notes must not start another.
    EXPECT_EQ(devices.calls.count("install latest version"), 1);
    child<QPushButton>(*notes, "next")->click();
    EXPECT_EQ(devices.calls.count("install latest version"), 2);

    // No offered version: the error, and no offer.
    offer->hide();
    devices.softwareInfo.clientVersion.clear();
    controller.ShowView();
    EXPECT_EQ(errors.shown, QStringList{"CG2009"});
    // Means something only because the offer was hidden by hand before this ShowView().
    EXPECT_FALSE(offer->isVisible());
}

TEST_F(UpdateSoftwareControllerTest, EachEndShowsItsFinishPageWhoseReturnRemovesTheDeviceOnce) {
    const struct {
        const char* name;
        std::function<void()> end;
        const char* text;
        // Whether the page's iconLabel_2 is expected to show; true for both ends without a
        // successful check.
        bool warning;
    } cases[] = {
        {"success", [this] { Q_EMIT devices.installationCompleted(); },
         "1842||Installation is complete.\nStatus Integrity Check: Success.\nThe ZORIVAN software has been "
         "updated successfully.",
         false},
        {"the check failed", [this] { Q_EMIT devices.installationCompletedFailedIntegrityCheck("pkg"); },
         "1845||Installation of the software update is finished.\n\nNote: An error has occurred during the "
         "download. The installed files are not identical with the files on the server. Use of the navigation "
         "system may be impaired.\n1846||If problems arise, we advise you to carry out a device reset. To do "
         "this, click in the 'My ZORIVAN device' menu on 'Reset device' and follow the instructions on the "
         "screen.",
         true},
        {"the check cancelled", [this] { Q_EMIT devices.installationCompletedCanceledIntegrityCheck(); },
         "1844||Installation of the software update is finished.\n\nThe download check has been cancelled by "
         "the user.",
         true},
    };
    // Lives across all cases and keeps adding up, so each case compares with its own starting
    // count: 0, then 1, then 2.
    QSignalSpy returned(&controller, &UpdateSoftwareController::return_clicked);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Otherwise a "busy" left by an earlier case would satisfy the check below.
        work.calls.clear();
        controller.ShowView();
        c.end();
        // A second end before the user leaves: still one return.
        c.end();
        EXPECT_FALSE(offer->isVisible());
        EXPECT_TRUE(page()->isVisible());
        EXPECT_EQ(labelText(*page(), "textLabel"), c.text);
        EXPECT_TRUE(child<QTextEdit>(*page(), "serverMessageLabel")->isVisibleTo(page()))
            << "the install notes' box, empty without notes";
        EXPECT_TRUE(child<QLabel>(*page(), "removeDeviceText")->isVisibleTo(page()));
        EXPECT_EQ(child<QLabel>(*page(), "iconLabel_2")->isVisibleTo(page()), c.warning);
        EXPECT_TRUE(work.calls.contains("busy"));
        const int before = returned.count();
        child<QPushButton>(*page(), "pushButton")->click();
        // Were the return connected anew at each end, the two ends above would give two signals
        // for this one click.
        EXPECT_EQ(returned.count(), before + 1);
        EXPECT_FALSE(page()->isVisible());
    }
    // Hidden with the work area: its return leads nowhere any more.
    Q_EMIT devices.installationCompleted();
    controller.HideView();
    const int before = returned.count();
    // Emitted directly, without the button, so that only the controller's own handling decides
    // whether a return follows.
    Q_EMIT finishPage->returnButton_clicked();
    EXPECT_EQ(returned.count(), before);
}

} // namespace
} // namespace ZorivanLorix

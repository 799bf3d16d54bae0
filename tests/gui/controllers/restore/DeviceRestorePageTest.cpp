// The factory reset's entry: the introduction over a window that forgets the device, the steps only for
// a signed-in user, and the ways back from the introduction and from the chain.
#include "gui/controllers/restore/DeviceRestorePage.h"
#include "gui/controllers/restore/DeviceDetectionController.h"
#include "gui/controllers/restore/DeviceRestoreController.h"
#include "gui/controllers/restore/DeviceRestoreSequencer.h"
#include "gui/controllers/restore/DeviceRestoreWorkflowBuilder.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/features/restore/MessageView.h"
#include "tests/gui/controllers/restore/RestoreFixture.h"
#include "tests/support/gui/AccountDouble.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

// Checks DeviceRestorePage by the trace it leaves: the work area double records window calls in
// one list, and the login and eject roads write to the same list, so the order between them can be
// compared as well. SetUp builds the page with its whole chain and gives the first step its
// command manager and progress, so that it can be entered. The tests then emit a signal of the
// introduction or of a step and compare the recorded calls, clearing the list before each row.
class DeviceRestorePageTest : public RestoreTest {
protected:
    void SetUp() override {
        RestoreTest::SetUp();
        DeviceRestorePage::Roads roads;
        // The result is read when the page asks for a login, not when the page is built, so a row
        // can change loginResult afterwards.
        roads.login = [this]() {
            work.calls << QStringLiteral("login");
            return loginResult;
        };
        roads.removeDevice = [this]() { work.calls << QStringLiteral("remove device"); };
        page = std::make_unique<DeviceRestorePage>(
            work, &area, introduction, nullptr, roads,
            ControllerPeers{nullptr, nullptr, nullptr, nullptr, nullptr, &accounts});
        // The first step belongs to the page's sequencer; this pointer is valid only until
        // TearDown resets the page.
        first = static_cast<DeviceDetectionController*>(page->sequencer()->firstStep());
        first->setManagers({manager.get(), &progress});
    }
    void TearDown() override {
        // The page goes first, while the work area, the introduction and the base fixture it
        // refers to still exist.
        page.reset();
        RestoreTest::TearDown();
    }

    QWidget area;
    MessageView* introduction = new MessageView(&area);
    WorkAreaDouble work;
    AccountDouble accounts;
    int loginResult = ViewResultCancel;
    std::unique_ptr<DeviceRestorePage> page;
    DeviceDetectionController* first = nullptr;
};

TEST_F(DeviceRestorePageTest, TheIntroductionComesFirstAndTheStepsOnlyForASignedInUser) {
    page->open();
    EXPECT_FALSE(introduction->isHidden());
    EXPECT_EQ(work.calls, (QStringList{"no device", "header Restore Factory Level"}));
    // Nothing precedes the introduction, so it offers Cancel but no Back.
    EXPECT_FALSE(introduction->findChild<QWidget*>(QStringLiteral("backButton"))->isVisibleTo(introduction));
    EXPECT_TRUE(introduction->findChild<QWidget*>(QStringLiteral("cancelButton"))->isVisibleTo(introduction));

    // A signed-in user skips the login road. A cancelled login leads to the welcome page, whereas
    // a login given up with ViewResultNone adds no further call and leaves the window as it is.
    const struct {
        const char* name;
        bool signedIn;
        int login;
        QStringList calls;
        bool stepsShown;
    } rows[] = {
        {"signed in", true, 0, {"hide pages", "header Restore Factory Level"}, true},
        {"login cancelled", false, ViewResultCancel, {"login", "welcome"}, false},
        {"login given up", false, ViewResultNone, {"login"}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Takes the page back to its start, so the steps shown by the first row do not count for
        // the next. The calls are cleared afterwards, so none made by the reset are compared.
        page->reset();
        work.calls.clear();
        accounts.loggedIn = row.signedIn;
        loginResult = row.login;
        // Next on the introduction.
        Q_EMIT introduction->nextSelected();
        EXPECT_EQ(work.calls, row.calls);
        EXPECT_EQ(first->messageView()->isVisibleTo(&area), row.stepsShown);
    }
}

// Signals are emitted directly on the sequencer and the last step, so no restore has to run. Back
// and restart expect the same two calls as open(), which means that the introduction is entered
// anew and the device forgotten again.
TEST_F(DeviceRestorePageTest, TheChainsWaysOutLeadBackToTheIntroductionTheWelcomePageOrTheEject) {
    DeviceRestoreSequencer* sequencer = page->sequencer();
    DeviceRestoreController* last = sequencer->builder()->getThirdStep();
    ASSERT_TRUE(last);
    const struct {
        const char* name;
        std::function<void()> signal;
        QStringList calls;
    } rows[] = {
        {"introduction's cancel", [this]() { Q_EMIT introduction->cancelSelected(); }, {"welcome"}},
        {"chain's cancel", [sequencer]() { Q_EMIT sequencer->actionCancelled(); }, {"welcome"}},
        {"chain's back",
         [sequencer]() { Q_EMIT sequencer->backSelected(); },
         {"no device", "header Restore Factory Level"}},
        {"restart after the last step",
         [last]() { Q_EMIT last->RestartDrfWorkflow(); },
         {"no device", "header Restore Factory Level"}},
        {"finish", [last]() { Q_EMIT last->removeDevice_signal(); }, {"remove device"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        work.calls.clear();
        row.signal();
        EXPECT_EQ(work.calls, row.calls);
    }
}

} // namespace
} // namespace ZorivanLorix

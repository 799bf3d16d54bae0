// What follows the login dialog, read from the recorded updates of the device workflow.
#include <gtest/gtest.h>

#include "gui/server/AccountManager.h"
#include "gui/server/LoginSequencer.h"
#include "tests/support/gui/DeviceHelperFactoryDouble.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/ManagerDouble.h"
#include "tests/support/gui/QueryManagerDouble.h"

namespace ZorivanLorix {
namespace {

// Stands in for the login dialog by handing back a fixed result code, so the row alone picks the
// sequencer's branch.
class DialogResult : public ILoginDialog {
public:
    explicit DialogResult(int result) : m_result(result) {}
    int runLoginDialog() override { return m_result; }

private:
    int m_result;
};

TEST(LoginSequencerTest, TheDialogsOutcomeDecidesWhichUpdateRuns) {
    // Take "not signed in, device error, Retry": the first run, "device +flag", answers -1, so the
    // error dialog shows "device CG2012" and answers Retry. The second run is recorded as plain
    // "device" and answers Ok. Registrations are cleared once for each of these runs, hence 2. A
    // signed-in retry differs: it keeps "+flag" and clears nothing.
    const struct {
        const char* what;
        bool signedIn;
        int dialog;
        QList<int> updates; // what the updates answer (-1: a device error)
        QList<int> choices; // the device error dialog's answers
        QStringList runs;
        QStringList shown;
        int cleared;
        bool refilled;
    } rows[] = {
        {"signed in", true, ViewResultOk, {}, {}, {"registration +flag"}, {}, 0, true},
        {"signed in, Retry twice", true, ViewResultNext, {ViewResultRetry, ViewResultRetry, ViewResultOk}, {},
         {"registration +flag", "registration +flag", "registration +flag"}, {}, 0, true},
        {"signed in, dialog closed", true, ViewResultNone, {}, {}, {}, {}, 0, false},
        {"signed in, device error, Retry", true, ViewResultOk, {-1, ViewResultOk}, {ViewResultRetry},
         {"registration +flag", "registration +flag"}, {"device CG2012"}, 0, true},
        {"not signed in, Cancel", false, ViewResultCancel, {}, {}, {"device +flag"}, {}, 1, true},
        {"not signed in, device error, Retry", false, ViewResultCancel, {-1, ViewResultOk}, {ViewResultRetry},
         {"device +flag", "device"}, {"device CG2012"}, 2, true},
        {"not signed in, device error, Cancel", false, ViewResultCancel, {-1}, {ViewResultCancel},
         {"device +flag"}, {"device CG2012"}, 1, true},
        {"not signed in, Ok", false, ViewResultOk, {}, {}, {}, {}, 0, false},
        {"not signed in, dialog closed", false, ViewResultNone, {}, {}, {}, {}, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QueryManagerDouble queries;
        AccountManager account(&queries);
        if (row.signedIn) {
            // Asserted because a failed login would send the row down the signed-out path. The
            // return comes before the device manager is registered, so no pointer to a local is
            // left behind.
            ASSERT_EQ(account.login("u@x.de", "pw", false), ViewResultOk);
        }
        ManagerDouble shell;
        DeviceManagerDouble devices;
        IDeviceManager::registerInstance(&devices);
        ErrorDialogDouble dialog;
        dialog.answers = row.choices;
        DeviceHelperFactoryDouble workflow;
        workflow.results = row.updates;

        LoginSequencer sequencer;
        // The sequencer shares ownership of the dialog, but the account goes in as a raw pointer.
        // It is declared earlier and so outlives the sequencer.
        sequencer.init(boost::shared_ptr<ILoginDialog>(new DialogResult(row.dialog)),
                       ProgramPeers{nullptr, nullptr, nullptr, nullptr, nullptr, &account});
        sequencer.run();
        // These checks are EXPECT, not ASSERT, so that a failing row still reaches the two resets
        // below.
        EXPECT_EQ(workflow.runs, row.runs);
        EXPECT_EQ(dialog.shown, row.shown);
        EXPECT_EQ(devices.registrationsCleared, row.cleared);
        EXPECT_EQ(shell.calls.contains("device panel refilled"), row.refilled);
        // The registered pointer refers to this iteration's local, so it must be withdrawn before
        // devices is destroyed.
        IDeviceManager::registerInstance(nullptr);
        GetInfoRequestFlag::release();
    }
}

} // namespace
} // namespace ZorivanLorix

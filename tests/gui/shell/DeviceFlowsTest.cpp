// The device flows on their own, with the window's pages and a recording host: the device
// initialisers' Retry and the drive choice.
#include <gtest/gtest.h>

#include "gui/core/BackendStatusRecord.h"
#include "gui/shell/DeviceFlows.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/LorixMainWindow.h"
#include "tests/support/gui/DeviceHelperFactoryDouble.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/ManagerDouble.h"
#include "tests/support/gui/QueryManagerDouble.h"
#include "tests/support/gui/ViewFactoryDouble.h"
#include "tests/support/gui/WorkAreaDouble.h"
#include "tests/support/gui/WorkflowHostDouble.h"

namespace ZorivanLorix {
namespace {

// What the flows ask of their host, recorded in the work area's list, so that the order of both shows.
class DeviceFlowsHostDouble : public IDeviceFlowsHost {
public:
    explicit DeviceFlowsHostDouble(QStringList& calls) : calls(calls) {}
    QStringList& calls;
    void RefreshDeviceInformation() override { calls << "refresh"; }
    void updateDeviceActions() override { calls << "actions"; }
    bool endsWithDeviceChoice(int result) override {
        calls << QStringLiteral("chosen %1").arg(result);
        return result == ViewResultNone;
    }
    bool checkBackendStatus(BackendStatusRecord&, int&) override { return true; }
};

class DeviceFlowsTest : public ::testing::Test {
protected:
    DeviceFlowsTest() {
        views.build(window, nullptr);
        IDeviceManager::registerInstance(&devices);
        flows.init(ProgramPeers{nullptr, nullptr, nullptr, nullptr, nullptr, &accounts});
    }
    // The program's own device manager registers itself once per run: later shells need it back.
    ~DeviceFlowsTest() override { IDeviceManager::registerInstance(m_replacedDevices); }

    LorixMainWindow window;
    ShellViews views;
    WorkAreaDouble work;
    DeviceFlowsHostDouble host{work.calls};
    AccountDouble accounts;
    DeviceManagerDouble devices;
    QueryManagerDouble queries;
    ErrorDialogDouble dialog;
    DeviceHelperFactoryDouble machines;
    ViewFactoryDouble dialogs;
    ManagerDouble shell;
    DeviceFlows flows{host, work, window, views};
    IDeviceManager* const m_replacedDevices = IDeviceManager::registered();
};

TEST_F(DeviceFlowsTest, TheInitialisersStartOverOnRetryAndTheDriveChoiceFollowsTheSignIn) {
    machines.results = {-1, ViewResultRetry, ViewResultOk};
    dialog.answers = {ViewResultRetry};
    EXPECT_EQ(flows.runDeviceInitializer(), ViewResultOk);
    EXPECT_EQ(machines.runs.size(), 3);
    EXPECT_EQ(dialog.shown, QStringList{"device CG2012"});

    machines.runs.clear();
    accounts.loggedIn = true;
    flows.driveSelection();
    EXPECT_EQ(machines.runs, QStringList{"registration initializer"});
    EXPECT_EQ(host.calls.mid(host.calls.size() - 3),
              (QStringList{"actions", "header 1313||Welcome", "refresh"}));

    host.calls.clear();
    machines.results = {ViewResultNone};
    flows.driveSelection();
    EXPECT_EQ(host.calls, (QStringList{"deselect", "hide pages", "no device", "chosen 6"}))
        << "given up: nothing more";
}

} // namespace
} // namespace ZorivanLorix

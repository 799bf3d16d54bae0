// The device flows on their own, with the window's pages and a recording host: the device
// initialisers' Retry, the drive choice and the restore entries.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "gui/core/BackendStatusRecord.h"
#include "gui/shell/DeviceFlows.h"
#include "gui/views/common/DeviceConnectionMessageView.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/InformationView.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/features/backup/BackupTypeSelectionView.h"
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
    void applyStyleSheet() override {}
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
        flows.init(&accounts, nullptr, nullptr);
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
    EXPECT_EQ(host.calls, (QStringList{"hide pages", "no device", "chosen 6"})) << "given up: nothing more";
}

// No menu entry, button or signal opens these: they stay callable, and each does what it says.
TEST_F(DeviceFlowsTest, TheEntriesNothingOpensStillDoTheirWork) {
    flows.chooseBackupType();
    EXPECT_EQ(host.calls, QStringList{"welcome"});
    EXPECT_FALSE(views.backupTypeSelection->isHidden());

    host.calls.clear();
    flows.showDeviceConnectionView();
    EXPECT_EQ(host.calls, QStringList{"hide pages"});
    QWidget* connection = views.deviceConnection;
    EXPECT_FALSE(connection->isHidden());
    EXPECT_EQ(connection->findChild<QPushButton*>(QStringLiteral("retryButton"))->text(), "1473||Next");
    EXPECT_TRUE(connection->findChild<QLabel*>(QStringLiteral("confirmationMessageLabel"))
                    ->text()
                    .startsWith(QLatin1String("1474||")));

    host.calls.clear();
    flows.handleDeviceChange();
    EXPECT_EQ(host.calls, (QStringList{"header 1313||Welcome", "refresh"}));

    flows.handleDriveChange();
    EXPECT_EQ(views.information->findChild<QPushButton*>(QStringLiteral("deviceButton"))->text(),
              "1335||Change ZORIVAN device");
}

} // namespace
} // namespace ZorivanLorix

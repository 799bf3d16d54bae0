#pragma once
// The device workflow as the program runs it, in process: the device manager, the state machines and the
// dialog controllers of the program, the command manager starting the built LorixCLI on a simulated
// device with the progress monitor following it, and the query and account managers signed in to the
// stand-in account server. Only what a user clicks is scripted: the device dialogs and the error dialog.

#include <QDir>
#include <memory>

#include "gui/backend/DeviceInformation.h"
#include "gui/backend/StatusProgress.h"
#include "gui/controllers/DeviceInformationHolder.h"
#include "gui/controllers/device/CurrentDeviceInitializer.h"
#include "gui/controllers/device/CurrentRegistrationInitializer.h"
#include "gui/controllers/device/DeviceHelperFactory.h"
#include "gui/controllers/device/DeviceManager.h"
#include "gui/core/Constants.h"
#include "gui/server/AccountManager.h"
#include "gui/server/QueryManager.h"
#include "tests/support/gui/AccountServerFixture.h"
#include "tests/support/gui/CommandTestSupport.h"
#include "tests/support/gui/QuietProgressViews.h"
#include "tests/support/gui/SimulatedDevice.h"
#include "tests/support/gui/SimulatedDrives.h"
#include "tests/support/gui/ViewFactoryDouble.h"

namespace ZorivanLorix {

class DeviceJourneyTest : public CommandTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(accountServer.running());
        accountServer.setAccounts({{QStringLiteral("driver@x.de"), QStringLiteral("pw")}});
        // Written before the settings store is made, which reads the server's address from it.
        tree.write(QStringLiteral("etc/Lorix/app.xml"),
                   "<config><serverSettings><URIs><lorixDefault>" + accountServer.clientAddress().toUtf8() +
                       "</lorixDefault></URIs></serverSettings></config>\n");
        CommandTest::SetUp();
        placeBackend(QStringLiteral(LORIX_BIN_DIR "/LorixCLI"));
        // The back end's uploads must reach the local stand-ins directly.
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            tree.unset(name);
        drives = std::make_unique<SimulatedDrives>(tree);
        information = DeviceInformationHolder::instance()->getDeviceInformation();
        information->reset();
        GetInfoRequestFlag::set(false);

        deviceManager = std::make_unique<DeviceManager>(information);
        // The program's own managers register themselves once per process: a later shell of the run
        // needs them back.
        replacedDevices = IDeviceManager::registered();
        replacedQueries = IQueryManager::registered();
        IDeviceManager::registerInstance(deviceManager.get());
        // Likewise the monitor, which the command manager of a later shell takes as the registered one.
        replacedMonitor = IStatusProgress::instance();
        monitor = std::make_unique<StatusProgress>();
        CommandManager* commands = CommandManager::instance();
        commands->init(deviceManager.get(), monitor.get(), store.get());
        monitor->init(&progressView, &waitView, store.get(), commands);
        queries = std::make_unique<QueryManager>(store.get());
        accounts = std::make_unique<AccountManager>(queries.get());
        queries->init(deviceManager.get(), accounts.get());
        IQueryManager::registerInstance(queries.get());
        deviceManager->init(ControllerPeers{commands, monitor.get(), store.get(), nullptr, queries.get()});

        ASSERT_EQ(accounts->login(QStringLiteral("driver@x.de"), QStringLiteral("pw"), false), ViewResultOk);
        accountServer.clearRequests();
    }
    void TearDown() override {
        waitUntil([] { return !Command::isBackendBusy(); });
        IQueryManager::registerInstance(replacedQueries);
        accounts.reset();
        queries.reset();
        deviceManager.reset();
        IDeviceManager::registerInstance(replacedDevices);
        monitor.reset();
        IStatusProgress::registerInstance(replacedMonitor);
        information->reset();
        drives.reset();
        CommandTest::TearDown();
    }

    int runDeviceMachine() {
        return DeviceHelperFactory::instance()->createCurrentDeviceInitializer()->run();
    }
    int runRegistrationMachine() {
        return DeviceHelperFactory::instance()->createCurrentRegistrationInitializer()->run();
    }
    QString currentDrive() const { return information->getCurrentDevice().driveLetter; }

    AccountServerFixture accountServer;
    std::unique_ptr<SimulatedDrives> drives;
    boost::shared_ptr<DeviceInformation> information;
    QuietProgressView progressView;
    QuietWaitView waitView;
    std::unique_ptr<StatusProgress> monitor;
    std::unique_ptr<DeviceManager> deviceManager;
    IDeviceManager* replacedDevices = nullptr;
    IQueryManager* replacedQueries = nullptr;
    IStatusProgress* replacedMonitor = nullptr;
    std::unique_ptr<QueryManager> queries;
    std::unique_ptr<AccountManager> accounts;
    ViewFactoryDouble views;
};

} // namespace ZorivanLorix

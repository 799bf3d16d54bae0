// The progress monitor following the real back end on a simulated device: a backup ends through its
// final status and GET_BACKUPS gives the list.

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <unistd.h>

#include "gui/backend/CommandManager.h"
#include "gui/backend/SharedMemoryChannel.h"
#include "gui/backend/SharedMemoryChannelOwner.h"
#include "gui/backend/StatusProgress.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/SettingsManager.h"
#include "tests/support/SimulationFile.h"
#include "tests/support/gui/BackendDoubles.h"
#include "tests/support/gui/QuietProgressViews.h"
#include "tests/support/gui/SettingsTestTree.h"

namespace ZorivanLorix {
namespace {

// Sends commands to the real back end, working on a device described in a simulation file, and
// follows each one through the progress monitor to its finish signal. SetUp must write the
// device's files and the simulation before the command manager and the monitor are joined, and
// only then can a test send anything. follow() starts a request and waits for its end, after which
// record() reads the status it left and the shared memory channel holds the answer.
class StatusProgressBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        log.reset(new CommandLogDouble);
        GuiLogger::setInstance(log);
        tree.set("LORIX_PROGRAM_DIR", QStringLiteral(LORIX_BIN_DIR));
        root = QDir::cleanPath(tree.path(QString()));
        for (const char* folder : {"E/ZORIVAN/MAP", "user temp", "backup"})
            QDir(root).mkpath(QLatin1String(folder));
        writeAt(
            root + "/E/ZORIVAN/version.xml",
            "<config><software><brand>ZORIVAN</brand><version>7.1</version></software><contents/></config>");
        // Twenty files of 64 KiB, 1,310,720 bytes in all, each filled with a letter of its own
        // from 'a' to 't', so no two have the same content.
        for (int i = 0; i < 20; ++i)
            writeAt(root + QStringLiteral("/E/ZORIVAN/MAP/m%1.map").arg(i),
                    QByteArray(64 * 1024, char('a' + i)));
        harness::Simulation simulation;
        simulation.drives.push_back({"E",
                                     (root + "/E").toStdString(),
                                     {{"label", "NAVI"}, {"free", "5000000000"}, {"total", "8000000000"}}});
        simulation.folders.push_back({root.toStdString(), {{"free", "50000000000"}}});
        simulation.nodes.push_back(harness::deviceTree("SN0001", "E"));
        simulation.processes.push_back("Lorix");
        simulation.write((root + "/sim.xml").toStdString());
        tree.set("LORIX_PLATFORM", root + "/sim.xml");

        store = std::make_unique<SettingsManager>(QStringLiteral("ZORIVANLorix_tmp"), QString());
        store->init(&translators);
        UserSettingsRecord user = store->getUserSettings();
        user.tempFolder = root + "/user temp";
        user.backupFolder = root + "/backup";
        store->setUserSettings(user);
        // The process id in the name keeps test processes running at the same time off each
        // other's segment.
        segment =
            std::make_unique<SharedMemoryChannelOwner>(QStringLiteral("lorix-progress-%1").arg(::getpid()));
        devices.device.driveLetter = QStringLiteral("E:");
        // The manager and the monitor are each given the other's pointer, so both must exist
        // before either init.
        manager = std::make_unique<CommandManager>();
        manager->init(&devices, &monitor, store.get());
        monitor.init(&progressView, &waitView, store.get(), manager.get());
    }
    // The manager goes first, while the store whose raw pointer it was given still exists.
    void TearDown() override {
        manager.reset();
        segment.reset();
        store.reset();
        GuiLogger::setInstance(boost::shared_ptr<IGuiLogger>());
    }
    // Starts the request, follows it as `type` and returns the exit code of the end signal.
    int follow(int type, const std::function<bool()>& request) {
        // The spy is in place before the request is sent, so an end signalled early still counts.
        // A refused request gives -3; no end within two minutes, or more than one, gives -2.
        QSignalSpy ended(&monitor, &IStatusProgress::operationFinish_signal);
        if (!request())
            return -3;
        monitor.startOperation(type, QString());
        waitUntil([&] { return ended.count() > 0; }, 120000);
        return ended.count() == 1 ? ended.at(0).at(0).toInt() : -2;
    }
    BackendStatusRecord record() {
        BackendStatusRecord out;
        monitor.getBackendStatus(out);
        return out;
    }

    // Members are destroyed in reverse order, so the tree, declared first, outlasts the objects
    // that work with its paths.
    SettingsTestTree tree;
    QString root;
    boost::shared_ptr<CommandLogDouble> log;
    QMap<QString, QTranslator*> translators;
    std::unique_ptr<SettingsManager> store;
    std::unique_ptr<SharedMemoryChannelOwner> segment;
    DeviceManagerDouble devices;
    ErrorDialogDouble dialog;
    StatusProgress monitor;
    QuietProgressView progressView;
    QuietWaitView waitView;
    std::unique_ptr<CommandManager> manager;
};

TEST_F(StatusProgressBackendTest, ABackupEndsThroughItsFinalStatusAndTheListNamesIt) {
    EXPECT_EQ(follow(10, [&] { return manager->makeBackup(QStringLiteral("Holiday")); }), 1010);
    EXPECT_EQ(record().stat, 9);
    BackendStatusRecord out;
    EXPECT_NO_THROW(monitor.checkBackendStatus(out));

    // Needs the backup made above: its name is what the answer is searched for. The list ends with
    // -1 where the backup ended with 1010, yet both leave stat 9.
    EXPECT_EQ(follow(2, [&] { return manager->getBackups(); }), -1);
    EXPECT_EQ(record().stat, 9);
    std::string answer;
    sharedMemoryChannel()->open();
    sharedMemoryChannel()->read(answer);
    EXPECT_NE(answer.find("<name>Holiday</name>"), std::string::npos) << answer;
}

} // namespace
} // namespace ZorivanLorix

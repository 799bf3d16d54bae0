// Which devices are connected, read through a GET_INFO run of the fake back end (and once of the real
// one), and the report of a pending-action file left on a device by an operation that did not finish.
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "gui/backend/DeviceInformation.h"
#include "gui/controllers/device/ConnectedDevicesReader.h"
#include "gui/controllers/device/PendingActionCheck.h"
#include "gui/core/ActionXml.h"
#include "gui/core/Constants.h"
#include "gui/core/OutsideFile.h"
#include "gui/core/VolumeSerialNumber.h"
#include "tests/support/gui/CommandTestSupport.h"
#include "tests/support/gui/ScratchFifo.h"
#include "tests/support/gui/SimulatedDrives.h"

namespace ZorivanLorix {
namespace {

const QString kNoDevice = QStringLiteral("<LorixCLI/>");

QString device(const QString& letter, bool withSoftware) {
    return QStringLiteral(
               "<removable type=\"single\"><kml>no</kml><driveletter>%1</driveletter><name>NAVI</name>"
               "<serialNumber>7</serialNumber><space><total>1000</total><free>400</free></space>%2"
               "</removable>")
        .arg(letter,
             withSoftware ? QStringLiteral("<software><brand>ZORIVAN</brand></software>") : QString());
}

QString answer(const QString& devices) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><LorixCLI>") + devices +
           QStringLiteral("</LorixCLI>");
}

class ConnectedDevicesReaderTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        drives = std::make_unique<SimulatedDrives>(tree);
        information.reset(new DeviceInformation);
    }
    void TearDown() override {
        drives.reset();
        CommandTest::TearDown();
    }
    // The fake back end writes this document into the segment and ends with the exit code.
    void backendAnswers(const QString& document, int exitCode = 0) {
        script({QStringLiteral("write ") + document, QStringLiteral("exit %1").arg(exitCode)});
    }
    QString pendingFile() const { return drives->internal() + QStringLiteral("/lorix-action.xml"); }
    void placePendingAction(const QString& actionType) {
        ActionRecord record;
        record[QStringLiteral("actionType")] = actionType;
        record[QStringLiteral("packageName")] = QStringLiteral("Alps");
        record[QStringLiteral("startDate")] = QStringLiteral("2024-05-01 10:00");
        writeAt(pendingFile(), writeActionXml(record).toUtf8());
    }
    // run's result, or the code of the DeviceException it threw.
    QString runReader() {
        ConnectedDevicesReader reader(information, ControllerPeers{manager.get(), &progress});
        try {
            return QString::number(reader.run());
        } catch (const boost::shared_ptr<DeviceException>& error) {
            lastError = error->getErrorCode();
            return error->getErrorCode()->code;
        }
    }

    std::unique_ptr<SimulatedDrives> drives;
    boost::shared_ptr<DeviceInformation> information;
    boost::shared_ptr<ErrorCode> lastError;
};

TEST_F(ConnectedDevicesReaderTest, DevicesWithSoftwareAreReadAndNoFileIsLookedFor) {
    placePendingAction(QStringLiteral("INSTALL_PACKAGE"));
    backendAnswers(answer(device("E:", true) + device("F:", true) + device("G:", false)));
    EXPECT_EQ(runReader(), "0");
    EXPECT_EQ(information->getDevices().size(), 2);
    EXPECT_EQ(information->getAllDevices().size(), 3);
    EXPECT_EQ(information->getAllDevices().at(0).get(), information->getDevices().at(0).get());
    EXPECT_TRUE(QFileInfo::exists(pendingFile()));
    EXPECT_TRUE(dialog.shown.isEmpty());
    EXPECT_EQ(progress.operations, QList<int>{1});
}

TEST_F(ConnectedDevicesReaderTest, NoDeviceIsCG2026AndTouchesNoFile) {
    // With an empty letter the file's path would be the PC's root (or the current folder).
    tree.write(QStringLiteral("cwd/lorix-action.xml"),
               "<lorixAction><actionType>INSTALL_PACKAGE</actionType></lorixAction>");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(tree.path(QStringLiteral("cwd")));
    placePendingAction(QStringLiteral("INSTALL_PACKAGE"));
    backendAnswers(kNoDevice);
    EXPECT_EQ(runReader(), CG2026);
    QDir::setCurrent(previous);
    EXPECT_TRUE(information->getDevices().isEmpty());
    EXPECT_TRUE(information->getAllDevices().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("cwd/lorix-action.xml"))));
    EXPECT_TRUE(QFileInfo::exists(pendingFile()));
    EXPECT_TRUE(dialog.shown.isEmpty());
}

TEST_F(ConnectedDevicesReaderTest, APendingActionIsReportedOnceWithTheFilesValues) {
    struct Row {
        QString actionType;
        QString code;
    };
    const Row rows[] = {{"INSTALL_PACKAGE", "CG2032"}, {"UPGRADE_DEVICE", "CG2039"},
                        {"RESTORE_BACKUP", "CG2033"},  {"RESTORE_DEVICE", "CG2034"},
                        {"UPDATE_SOFTWARE", "CG2035"}, {"UNINSTALL_PACKAGE", "CG2038"},
                        {"FORMAT_DEVICE", ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.actionType.toStdString());
        dialog.shown.clear();
        server.started.clear();
        placePendingAction(row.actionType);
        backendAnswers(answer(device("E:", false)));
        EXPECT_EQ(runReader(), "6");
        EXPECT_EQ(dialog.shown, QStringList{row.code});
        ASSERT_TRUE(dialog.last);
        EXPECT_EQ(dialog.last->parameters[QStringLiteral("startDate")], "2024-05-01 10:00");
        EXPECT_EQ(dialog.last->parameters[QStringLiteral("packageName")], "Alps");
        EXPECT_FALSE(QFileInfo::exists(pendingFile()));
        // The unfinished operation goes to the account server too, when it has a code: the server takes
        // no event without one.
        EXPECT_EQ(server.events().size(), row.code.isEmpty() ? 0 : 1);
    }
    // Reported once: the next run finds no file and nothing usable.
    dialog.shown.clear();
    backendAnswers(answer(device("E:", false)));
    EXPECT_EQ(runReader(), CG2026);
    EXPECT_TRUE(dialog.shown.isEmpty());
}

TEST_F(ConnectedDevicesReaderTest, TheCurrentDevicesCheckGivesTheUsersChoice) {
    int result = -1;
    EXPECT_FALSE(reportPendingAction(QStringLiteral("E:"), result));
    EXPECT_FALSE(reportPendingAction(QString(), result));
    placePendingAction(QStringLiteral("RESTORE_BACKUP"));
    dialog.result = ViewResultRetry;
    EXPECT_TRUE(reportPendingAction(QStringLiteral("E:"), result));
    EXPECT_EQ(result, ViewResultRetry);
    EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CG2033")});
    EXPECT_FALSE(QFileInfo::exists(pendingFile()));
}

TEST_F(ConnectedDevicesReaderTest, AFileThatCannotBeReadIsReportedOnceAndRemoved) {
    // A crafted file (150,000 nested elements, about 1 MB) or one larger than any record reads as a
    // record of no known operation: shown once with the generic entry and gone, so the next start of the
    // program does not meet it again.
    const QByteArray head("<lorixAction><actionType>INSTALL_PACKAGE</actionType>");
    const QByteArray files[] = {
        head + QByteArray("<a>").repeated(150000) + QByteArray("</a>").repeated(150000) + "</lorixAction>",
        head + "<x>" + QByteArray(2000000, 'x') + "</x></lorixAction>",
    };
    for (const QByteArray& file : files) {
        dialog.shown.clear();
        server.started.clear();
        writeAt(pendingFile(), file);
        int result = -1;
        EXPECT_TRUE(reportPendingAction(QStringLiteral("E:"), result));
        EXPECT_EQ(dialog.shown, QStringList{QString()});
        EXPECT_TRUE(server.events().isEmpty()) << "an event without a result code went to the server";
        EXPECT_FALSE(QFileInfo::exists(pendingFile()));
        EXPECT_FALSE(reportPendingAction(QStringLiteral("E:"), result));
        EXPECT_EQ(dialog.shown.size(), 1);
    }
}

// The record is read through what was checked: swapped for a FIFO right after the check (as another user
// who can write the device's folder would), it is still the record that was there that is reported, the
// FIFO is never opened, and nothing waits. Only a file is a record: a FIFO from the start is none.
TEST_F(ConnectedDevicesReaderTest, ARecordSwappedForAFifoAfterItsCheckIsReadAsItWasAndNothingWaits) {
    placePendingAction(QStringLiteral("INSTALL_PACKAGE"));
    std::unique_ptr<ScratchFifo> fifo;
    OutsideFile::setCheckedHook([&](const QByteArray&) {
        QFile::rename(pendingFile(), pendingFile() + QStringLiteral(".old"));
        fifo.reset(new ScratchFifo(pendingFile(),
                                   "<lorixAction><actionType>RESTORE_DEVICE</actionType></lorixAction>"));
    });
    int result = -1;
    EXPECT_TRUE(reportPendingAction(QStringLiteral("E:"), result));
    OutsideFile::setCheckedHook(nullptr);
    EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CG2032")});
    ASSERT_TRUE(fifo);
    EXPECT_FALSE(fifo->opened());
    // What took the record's name went with it; the record was reported once.
    EXPECT_FALSE(QFileInfo::exists(pendingFile()));
    fifo.reset();

    ScratchFifo planted(pendingFile(), "<lorixAction><actionType>RESTORE_DEVICE</actionType></lorixAction>");
    ASSERT_TRUE(planted.ok());
    dialog.shown.clear();
    EXPECT_FALSE(reportPendingAction(QStringLiteral("E:"), result));
    EXPECT_TRUE(dialog.shown.isEmpty());
    EXPECT_FALSE(planted.opened());
}

TEST_F(ConnectedDevicesReaderTest, ARefusedStartIsSixAndClearsTheMapsRequest) {
    script({await(QStringLiteral("refused")), QStringLiteral("exit 0")});
    ASSERT_TRUE(manager->getBackups());
    GetInfoRequestFlag::set(true);
    const DeviceRecordList before = information->getAllDevices();
    EXPECT_EQ(runReader(), "6");
    EXPECT_FALSE(*GetInfoRequestFlag::get());
    EXPECT_TRUE(manager->getStatus());
    EXPECT_TRUE(progress.operations.isEmpty());
    EXPECT_EQ(information->getAllDevices(), before);
    openGate(QStringLiteral("refused"));
    waitUntil([] { return !Command::isBackendBusy(); });
}

TEST_F(ConnectedDevicesReaderTest, TheMapsRequestGoesWithTheNextRunOnly) {
    GetInfoRequestFlag::set(true);
    backendAnswers(answer(device("E:", true)));
    EXPECT_EQ(runReader(), "0");
    EXPECT_FALSE(*GetInfoRequestFlag::get());
    EXPECT_TRUE(recorded(QStringLiteral("command.xml")).contains("computeMapsInfo=\"1\""));
}

TEST_F(ConnectedDevicesReaderTest, AFailedRunIsTheStatusDocumentsError) {
    struct Row {
        const char* name;
        QString document;
        int exitCode;
        QString code;
        ErrorParameters parameters;
    };
    const Row rows[] = {
        {"exit code and values",
         "<LorixCLI><stat>2</stat><exitCode>1024</exitCode><PATH>E:\\ZORIVAN</PATH><DRIVE>E:</DRIVE></"
         "LorixCLI>",
         255,
         "CB1024",
         {{"PATH", "E:\\ZORIVAN"}, {"DRIVE", "E:"}}},
        {"all five values",
         "<LorixCLI><exitCode>1042</exitCode><PATH>p</PATH><DRIVE>d</DRIVE><FILE>f</FILE><PATH_SIZE>s</"
         "PATH_SIZE>"
         "<UNIT>u</UNIT></LorixCLI>",
         255,
         "CB1042",
         {{"PATH", "p"}, {"DRIVE", "d"}, {"FILE", "f"}, {"PATH_SIZE", "s"}, {"UNIT", "u"}}},
        {"no exit code", "<LorixCLI><stat>2</stat></LorixCLI>", 255, "CB-1", {}},
        {"not XML", "<LorixCLI><exitCode>", 255, "CB-1", {}},
        {"an answer the run did not finish", answer(device("E:", true)), 255, "CB-1", {}},
        {"an unusable answer", "<LorixCLI><stat>1</stat></LorixCLI>", 0, CG2001, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        lastError.reset();
        backendAnswers(row.document, row.exitCode);
        ConnectedDevicesReader reader(information, ControllerPeers{manager.get(), &progress});
        try {
            reader.readConnectedDevices();
            ADD_FAILURE() << "no exception";
        } catch (const boost::shared_ptr<DeviceException>& error) {
            EXPECT_EQ(error->getErrorCode()->code, row.code);
            EXPECT_EQ(error->getErrorCode()->parameters, row.parameters);
        }
    }
    // A status the monitor read means the segment holds no answer, even after a clean exit.
    progress.status.stat = 1;
    backendAnswers("<LorixCLI><exitCode>1010</exitCode></LorixCLI>");
    EXPECT_EQ(runReader(), "CB1010");
}

TEST_F(ConnectedDevicesReaderTest, TheRealBackEndDescribesTheSimulatedDevice) {
    placeBackend(QStringLiteral(LORIX_BIN_DIR "/LorixCLI"));
    writeAt(
        drives->internal() + "/ZORIVAN/version.xml",
        "<config><software><brand>ZORIVAN</brand><version>7.1.0</version></software><contents/></config>");
    placePendingAction(QStringLiteral("INSTALL_PACKAGE"));
    EXPECT_EQ(runReader(), "0");
    ASSERT_EQ(information->getDevices().size(), 1);
    const GETINFORESPONSEFORDRIVE_T& navi = *information->getDevices().at(0);
    // The values of the simulation file: letters, labels, serials (hex there, decimal here) and sizes.
    EXPECT_EQ(navi.driveLetter, "E:");
    EXPECT_EQ(navi.secondDriveLetter, "F:");
    EXPECT_EQ(navi.name, "NAVI");
    EXPECT_EQ(navi.serialNumber, 0x1A2B3C4Du);
    EXPECT_EQ(navi.totalSpace, "12000000000");
    EXPECT_EQ(navi.freeSpace, "6000000000");
    EXPECT_EQ(navi.softwareStorageTotal, "8000000000");
    EXPECT_EQ(navi.softwareStorageFree, "5000000000");
    ASSERT_EQ(navi.disks.size(), 2);
    EXPECT_EQ(navi.disks[0].driveLetter, "E:");
    EXPECT_EQ(navi.disks[1].driveLetter, "F:");
    EXPECT_EQ(navi.disks[1].name, "CARD");
    EXPECT_EQ(navi.disks[1].serialNumber, 0x00C0FFEEu);
    EXPECT_EQ(navi.disks[1].total, "4000000000");
    EXPECT_EQ(navi.software.brand, "ZORIVAN");
    EXPECT_EQ(navi.software.version, "7.1.0");
    EXPECT_EQ(navi.software.serialNumber, 0x1A2B3C4Du);
    EXPECT_EQ(guiVolumeSerialNumber(navi.driveLetter), navi.serialNumber);
    EXPECT_TRUE(QFileInfo::exists(pendingFile()));
}

} // namespace
} // namespace ZorivanLorix

// The contract with LorixCLI: every command document the GUI's templates and fillers produce goes
// through the GUI's own command manager and segment to the real back end, which runs on a simulated
// device (internal memory and card, a POI file, a KML track, a backup, packages from the stand-in
// download server, report files for the stand-in upload server). Every reader must accept its document:
// the back end logs "Readed OK <NAME>" and its last status carries none of its readers' own exit codes.
// On this set-up every command must also succeed, so a document that is read but cannot work shows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTranslator>
#include <QXmlStreamReader>
#include <functional>
#include <memory>
#include <set>
#include <unistd.h>

#include "gui/backend/CommandManager.h"
#include "gui/backend/SharedMemoryChannel.h"
#include "gui/backend/SharedMemoryChannelOwner.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/SettingsManager.h"
#include "tests/cli/install/PackageTestSupport.h"
#include "tests/harness/BackendHarness.h"
#include "tests/harness/FakeServer.h"
#include "tests/support/gui/BackendDoubles.h"
#include "tests/support/gui/ManagerDouble.h"
#include "tests/support/gui/SettingsTestTree.h"

namespace ZorivanLorix {
namespace {

// The exit codes the back end's document loading, work-folder check and parameter readers report
// (cli/commands: CommandQueue.cpp, CommandReaders.cpp and the readers of each command family).
const std::set<int> kReaderExitCodes = {
    1000, 1001, 1002, 1003, 1004,                   // work folders
    1027, 1028, 1247, 1248,                         // the document
    1015, 1029, 1030, 1031, 1032, 1033, 1158, 1245, // install, space check, program update
    1230, 1231, 1241, 1242, 1243, 1244, 1246,       // device restore and its space check
    1237,                                           // an install description too large
    1034, 1035, 1036,                               // uninstall
    1037, 1038, 1039, 1040,                         // backups and folder moves
    1180, 1181, 1182, 1183,                         // tracks
    1199, 1200, 1201, 1202, 1229,                   // files
    1127, 1041, 1071,                               // contacts, upload, removal
};

// What a command leaves in the segment when it succeeded: a final status with its success code, or an
// answer document (no exit code).
struct Outcome {
    const char* root;
    const char* exitCode;
};
const Outcome kDone{"LorixCLI", "1010"};
Outcome answer(const char* root) {
    return {root, ""};
}

QString md5Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

class BackendContractTest : public ::testing::Test {
protected:
    void SetUp() override {
        log.reset(new CommandLogDouble);
        log->logFile = true;
        GuiLogger::setInstance(log);
        tree.set("LORIX_PROGRAM_DIR", QStringLiteral(LORIX_BIN_DIR));
        root = QDir::cleanPath(tree.path(QString()));
        for (const char* folder : {"E/ZORIVAN/MyPOIs", "F/ZORIVAN/Tracks", "pc/out", "served", "received",
                                   "user temp", "backup", "logs"})
            QDir(root).mkpath(QLatin1String(folder));
        writeAt(
            root + "/E/ZORIVAN/version.xml",
            "<config><software><brand>ZORIVAN</brand><version>7.1</version></software><contents/></config>");
        // A POI file on the device is a set: the file and its icon.
        writeAt(root + "/E/ZORIVAN/MyPOIs/Fuel.csv", "1;2;Fuel\n");
        writeAt(root + "/E/ZORIVAN/MyPOIs/Fuel.png", "fuel icon");
        // Report files of the uploader's list: one that goes after its upload, one that stays.
        writeAt(root + "/E/ZORIVAN/Dat/MapReports.txt", "map report");
        writeAt(root + "/E/ZORIVAN/Dat/QX.dat", "qx");
        writeAt(root + "/F/ZORIVAN/Tracks/tour.kml", "<kml>tour</kml>");
        writeAt(root + "/pc/walk.kml", "<kml>walk</kml>");
        writeAt(root + "/pc/Cafe.csv", "5;6;Cafe\n");
        writeAt(root + "/pc/star.bmp", "star");

        harness::Simulation simulation;
        simulation.drives.push_back(
            {"E", (root + "/E").toStdString(), {{"free", "5000000000"}, {"total", "8000000000"}}});
        simulation.drives.push_back(
            {"F", (root + "/F").toStdString(), {{"free", "5000000000"}, {"total", "8000000000"}}});
        simulation.nodes.push_back(harness::deviceTree("SN0001", "E", "F"));
        simulation.processes.push_back("Lorix");
        simulation.write((root + "/sim.xml").toStdString());
        tree.set("LORIX_PLATFORM", root + "/sim.xml");

        ASSERT_TRUE(server.start("package_server.py", {"--root", (root + "/served").toStdString()}));
        ASSERT_TRUE(uploads.start("upload_server.py", {"--root", (root + "/received").toStdString()}));

        store = std::make_unique<SettingsManager>(QStringLiteral("ZORIVANLorix_tmp"), QString());
        store->init(&translators);
        UserSettingsRecord user = store->getUserSettings();
        user.tempFolder = root + "/user temp";
        user.backupFolder = root + "/backup";
        user.proxy.useSystemSettings = false;
        store->setUserSettings(user);

        segment =
            std::make_unique<SharedMemoryChannelOwner>(QStringLiteral("lorix-contract-%1").arg(::getpid()));
        devices.device.driveLetter = QStringLiteral("E:");
        devices.device.secondDriveLetter = QStringLiteral("F:");
        manager = std::make_unique<CommandManager>();
        manager->init(&devices, &progress, store.get());
    }
    void TearDown() override {
        manager.reset();
        segment.reset();
        store.reset();
        GuiLogger::setInstance(boost::shared_ptr<IGuiLogger>());
    }

    // A package served by the stand-in server: its zip, install description and record.
    DownloadPackage_T servedPackage(const QString& name, const QString& index, const char* required) {
        const std::string file = "ZORIVAN/" + name.toStdString() + "/data.bin";
        const std::string data = "content of " + name.toStdString();
        const std::string description =
            "<install version=\"1\"><update install_location=\"storage_for_software\" update_size=\"" +
            std::to_string(data.size()) + "\"><company>Zorivan</company><name>" + name.toStdString() +
            "</name><version>1.0</version><update>0</update><uninstall>1</uninstall><file file_size=\"" +
            std::to_string(data.size()) + "\" hash_key=\"" +
            md5Hex(QByteArray::fromStdString(data)).toStdString() + "\"><client updateflag=\"0\">" + file +
            "</client><local>" + file + "</local></file></update></install>";
        const QString zipPath = root + "/served/" + name + ".zip";
        packagetest::writeZip(zipPath.toStdString(), {{file, data}});
        const QByteArray zip = QByteArray::fromStdString(harness::readFile(zipPath.toStdString()));
        const std::string descriptionZip =
            packagetest::zipBytes((root + "/description.zip").toStdString(), {{"install.xml", description}});

        DownloadPackage_T package;
        package.id = name + QStringLiteral("-id");
        package.index = index;
        package.name = name;
        package.required = QLatin1String(required);
        package.fileSize = QString::number(zip.size());
        package.fileSizeUncompressed = QString::number(data.size());
        package.md5 = md5Hex(zip);
        package.url = QString::fromStdString(server.address("/" + name.toStdString() + ".zip?token=1"));
        package.installXML = QString::fromLatin1(QByteArray::fromStdString(descriptionZip).toBase64());
        return package;
    }

    // Runs the request to its end with a fresh back-end log; the back end must have read the document
    // and ended normally, and the segment must hold the outcome of a success.
    void run(const char* name, const Outcome& expected, const std::function<bool()>& request) {
        SCOPED_TRACE(name);
        const QString backendLog = root + "/logs/" + QLatin1String(name) + ".xml";
        writeAt(backendLog, QByteArray());
        log->backendLogPath = backendLog;
        ASSERT_EQ(runRequestToEnd(*manager, request, 120000), 1) << "no end of " << name << "\n"
                                                                 << log->entries.join('\n').toStdString();

        const std::string logText = harness::readFile(backendLog.toStdString());
        EXPECT_NE(logText.find(std::string("Readed OK ") + name), std::string::npos) << logText;
        std::string last;
        SharedMemoryChannel* channel = sharedMemoryChannel();
        channel->open();
        channel->read(last);
        const harness::XmlSummary status(last);
        if (status.valid() && status.rootName() == "LorixCLI") {
            const int exitCode = std::atoi(status.exitCode().c_str());
            EXPECT_EQ(kReaderExitCodes.count(exitCode), 0u) << last;
        }
        EXPECT_TRUE(manager->isLastCommandOk()) << logText;
        EXPECT_EQ(status.rootName(), expected.root) << last;
        EXPECT_EQ(status.exitCode(), expected.exitCode) << last;
    }

    QByteArray contentOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    SettingsTestTree tree;
    QString root;
    boost::shared_ptr<CommandLogDouble> log;
    ManagerDouble userInteraction;
    ErrorDialogDouble dialog;
    DeviceManagerDouble devices;
    StatusProgressDouble progress;
    harness::FakeServer server;
    harness::FakeServer uploads;
    QMap<QString, QTranslator*> translators;
    std::unique_ptr<SettingsManager> store;
    std::unique_ptr<SharedMemoryChannelOwner> segment;
    std::unique_ptr<CommandManager> manager;
};

TEST_F(BackendContractTest, EveryCommandDocumentIsAcceptedByTheBackEndsReaders) {
    const QString pending =
        QStringLiteral("<?xml version=\"1.0\"?>\n<pendingAction>contract</pendingAction>\n");
    QVector<DownloadPackage_T> packages = {
        servedPackage(QStringLiteral("Voices"), QStringLiteral("2"), "false"),
        servedPackage(QStringLiteral("Maps"), QStringLiteral("10"), "true")};
    GETINFORESPONSEFORDRIVE_T device = devices.device;
    CONTENT_T installed;
    installed.name = QStringLiteral("Maps");
    installed.company = QStringLiteral("Zorivan");
    installed.version = QStringLiteral("1.0");
    ContactPointerListPtr contacts(new std::list<boost::shared_ptr<ContactData>>);
    for (const char* name : {"Ann & Bob <home>", "Chris", "Dora"}) {
        boost::shared_ptr<ContactData> contact(new ContactData);
        contact->setName(QString::fromUtf8(name));
        contact->setMobileTelephone(QStringLiteral("+43 660 1"));
        contacts->push_back(contact);
    }
    contacts->back()->setCompany(QStringLiteral("O'Neil \"Q\" | Sons"));
    DownloadPackage_T installer = servedPackage(QStringLiteral("LorixSetup"), QString(), "true");

    run("GET_INFO", answer("LorixCLI"), [&] { return manager->getInfo(true); });
    run("CHECK_SIZE", {"LorixCLI", "1159"}, [&] { return manager->checkSize(packages); });
    run("INSTALL_PACKAGE", kDone, [&] { return manager->installPackage(packages, false, true, pending); });
    run("UNINSTALL_PACKAGE", kDone, [&] { return manager->uninstallPackage(installed, pending); });
    run("INSTALL_LORIX", kDone, [&] { return manager->installLorix(installer); });

    // POI files: a file without an icon of its own gets the program's default icon (its own success
    // code); the import goes to the card, as the GUI names no default storage.
    const QString cardPois = root + "/F/ZORIVAN/MyPOIs/";
    run("GET_FILES", answer("GetFilesResponse"), [&] { return manager->getFiles(); });
    run("IMPORT_FILES", {"LorixCLI", "1225"},
        [&] { return manager->importFiles(root + "/pc/Cafe.csv", true); });
    EXPECT_EQ(contentOf(cardPois + "Cafe.png"),
              contentOf(QStringLiteral(LORIX_BIN_DIR "/../share/Lorix/pixmaps/grfx/MyPOIs.png")));
    run("ADD_FILE", kDone,
        [&] { return manager->addFile(root + "/pc/star.bmp", QStringLiteral("Cafe.csv")); });
    EXPECT_EQ(contentOf(cardPois + "Cafe.bmp"), QByteArray("star"));
    run("EXPORT_FILES", kDone,
        [&] { return manager->exportFiles(QStringLiteral("Fuel.csv"), root + "/pc/out"); });
    EXPECT_TRUE(QFileInfo::exists(root + "/pc/out/Fuel.csv"));
    // The POI manager deletes a set by its base name.
    run("DELETE_FILES", kDone, [&] { return manager->deleteFiles(QStringLiteral("Fuel")); });
    EXPECT_FALSE(QFileInfo::exists(root + "/E/ZORIVAN/MyPOIs/Fuel.csv"));

    run("GET_KML_FILES", answer("KmlResponse"), [&] { return manager->getKmlFiles(); });
    run("IMPORT_KML_FILE", kDone, [&] { return manager->importKmlFile(root + "/pc/walk.kml", true); });
    run("EXPORT_KML_FILE", kDone,
        [&] { return manager->exportKmlFile(QStringLiteral("tour.kml"), root + "/pc/out"); });
    run("DELETE_KML_FILE", kDone, [&] { return manager->deleteKmlFile(QStringLiteral("tour.kml")); });
    run("IMPORT_CONTACTS", kDone, [&] { return manager->importContacts(contacts); });
    // The texts reach the device's contacts file as typed, but for the field separator, which is a blank
    // (the back end's reader folds runs of blanks).
    const QByteArray contactsFile = contentOf(root + "/E/ZORIVAN/Contacts/contacts.txt");
    EXPECT_TRUE(contactsFile.contains("|Ann & Bob <home>|")) << contactsFile.toStdString();
    EXPECT_TRUE(contactsFile.contains("O'Neil \"Q\" Sons|Dora|")) << contactsFile.toStdString();
    run("GET_CONTACTS", answer("GetContactsResponse"), [&] { return manager->getContacts(); });
    run("MAKE_BACKUP", kDone, [&] { return manager->makeBackup(QStringLiteral("Holiday")); });
    run("GET_BACKUPS", answer("LorixCLI"), [&] { return manager->getBackups(); });
    run("RESTORE_BACKUP", kDone, [&] { return manager->restoreBackup(QStringLiteral("Holiday"), pending); });
    run("DELETE_BACKUP", kDone, [&] { return manager->deleteBackup(QStringLiteral("Holiday")); });

    // The upload writes no status of its own: its outcome is the exit code, and the command document
    // stays in the segment.
    run("UPLOAD_FILES", answer("CommandSequence"),
        [&] { return manager->uploadFiles(QString::fromStdString(uploads.address("/reports"))); });
    QStringList received = QDir(root + "/received").entryList(QDir::Files);
    for (QString& name : received)
        name = name.section(QStringLiteral("__"), 1);
    received.sort();
    EXPECT_EQ(received, (QStringList{QStringLiteral("MapReports.txt"), QStringLiteral("QX.dat")}));
    EXPECT_FALSE(QFileInfo::exists(root + "/E/ZORIVAN/Dat/MapReports.txt"));
    EXPECT_TRUE(QFileInfo::exists(root + "/E/ZORIVAN/Dat/QX.dat"));

    run("CHECK_SIZE_RESTORE_DEVICE", {"LorixCLI", "1264"},
        [&] { return manager->checkSizeRestoreDevice(packages, device); });
    run("RESTORE_DEVICE", kDone, [&] { return manager->restoreDevice(packages, device, true, pending); });

    // The folder moves go to folders the user picked, so they exist; the settings follow the folders,
    // as the settings controller makes them.
    const QString newTemp = root + "/moved temp";
    const QString newBackup = root + "/moved backup";
    QDir().mkpath(newTemp);
    QDir().mkpath(newBackup);
    run("MOVE_TEMP_FOLDER", kDone, [&] { return manager->moveTempFolder(root + "/user temp", newTemp); });
    UserSettingsRecord user = store->getUserSettings();
    user.tempFolder = newTemp;
    store->setUserSettings(user);
    run("MOVE_BACKUP_FOLDER", kDone, [&] { return manager->moveBackupFolder(root + "/backup", newBackup); });
    user.backupFolder = newBackup;
    store->setUserSettings(user);
    run("REMOVE_DEVICE", kDone, [&] { return manager->removeDevice(); });
    EXPECT_TRUE(dialog.shown.isEmpty()) << dialog.shown.join(',').toStdString();
}

// Every name a file system takes works in every operation that names a file, from the GUI's command
// documents through the back end to the device or the backup folder and back in the lists: names of
// 200, 240 and 255 bytes (a backup's 251, which leave room for its "<name>.xml"), in two-byte
// characters, with a blank before the extension, at either end or two in a row (which a reader that folds
// white space would change), and with the end of a CDATA section in them.
TEST_F(BackendContractTest, EveryNameAFileSystemTakesWorksInEveryOperation) {
    const QString twoBytes = QString(125, QChar(0xE9)); // 250 bytes
    auto deviceNames = [&](const QString& extension) {
        const QString dot = QLatin1Char('.') + extension;
        return QStringList{QString(196, QLatin1Char('a')) + dot, QString(236, QLatin1Char('a')) + dot,
                           QString(251, QLatin1Char('a')) + dot, twoBytes + QLatin1Char('a') + dot,
                           twoBytes + QLatin1Char(' ') + dot,    QStringLiteral("Fuel ") + dot,
                           QStringLiteral(" Fuel") + dot,        QStringLiteral("Fuel  Station") + dot,
                           QStringLiteral("x]]>  y") + dot};
    };
    const QStringList backupNames{QString(200, QLatin1Char('b')), QString(80, QChar(0x65C5)),
                                  QString(251, QLatin1Char('b')), twoBytes + QLatin1Char('b'),
                                  QStringLiteral("My  trip"),     QStringLiteral("trip "),
                                  QStringLiteral("a]]>  b")};
    const QString pcNames = root + "/pc/names/";
    const QString out = root + "/pc/out/";
    // The files of a folder, or the given names, as one line in one order.
    auto sorted = [](QStringList names) {
        names.sort();
        return names.join(QStringLiteral(" | ")).toStdString();
    };
    auto filesIn = [&](const QString& folder) {
        return sorted(QDir(folder).entryList(QDir::Files | QDir::Hidden));
    };
    // The texts of the elements of that name in the answer the back end left in the segment.
    auto answered = [](const QString& element) {
        std::string last;
        SharedMemoryChannel* channel = sharedMemoryChannel();
        channel->open();
        channel->read(last);
        QXmlStreamReader reader(QByteArray::fromStdString(last));
        QStringList texts;
        while (reader.readNextStartElement() || !reader.atEnd()) {
            if (reader.isStartElement() && reader.name() == element)
                texts << reader.readElementText();
            else if (!reader.isStartElement())
                reader.readNext();
        }
        return texts;
    };

    const QString pois = root + "/F/ZORIVAN/MyPOIs/";
    for (const QString& name : deviceNames(QStringLiteral("csv"))) {
        SCOPED_TRACE("POI file '" + name.toStdString() + "'");
        const QString base = name.chopped(4);
        writeAt(pcNames + name, "1;2;v1\n");
        run("IMPORT_FILES", {"LorixCLI", "1225"},
            [&] { return manager->importFiles(pcNames + name, false); });
        EXPECT_EQ(filesIn(pois), sorted({name, base + ".png"}));
        writeAt(pcNames + name, "1;2;v2\n");
        // Replaced, it keeps the icon it has.
        run("IMPORT_FILES", {"LorixCLI", "1224"}, [&] { return manager->importFiles(pcNames + name, true); });
        EXPECT_EQ(contentOf(pois + name), QByteArray("1;2;v2\n"));
        EXPECT_EQ(filesIn(pois), sorted({name, base + ".png"}));
        run("ADD_FILE", kDone, [&] { return manager->addFile(root + "/pc/star.bmp", name); });
        EXPECT_EQ(filesIn(pois), sorted({name, base + ".bmp"}));
        run("GET_FILES", answer("GetFilesResponse"), [&] { return manager->getFiles(); });
        EXPECT_TRUE(answered(QStringLiteral("FileName")).contains("F:/ZORIVAN/MyPOIs/" + name));
        EXPECT_TRUE(
            answered(QStringLiteral("OptionalFileName")).contains("F:/ZORIVAN/MyPOIs/" + base + ".bmp"));
        run("EXPORT_FILES", kDone, [&] { return manager->exportFiles(name, root + "/pc/out"); });
        EXPECT_EQ(contentOf(out + name), QByteArray("1;2;v2\n"));
        // The POI page deletes a set by its name without the extension.
        run("DELETE_FILES", kDone, [&] { return manager->deleteFiles(base); });
        EXPECT_EQ(filesIn(pois), "");
    }

    const QString tracks = root + "/F/ZORIVAN/Tracks/";
    for (const QString& name : deviceNames(QStringLiteral("kml"))) {
        SCOPED_TRACE("track '" + name.toStdString() + "'");
        writeAt(pcNames + name, "<kml>v1</kml>");
        run("IMPORT_KML_FILE", kDone, [&] { return manager->importKmlFile(pcNames + name, false); });
        EXPECT_EQ(contentOf(tracks + name), QByteArray("<kml>v1</kml>"));
        writeAt(pcNames + name, "<kml>v2</kml>");
        run("IMPORT_KML_FILE", kDone, [&] { return manager->importKmlFile(pcNames + name, true); });
        EXPECT_EQ(contentOf(tracks + name), QByteArray("<kml>v2</kml>"));
        run("GET_KML_FILES", answer("KmlResponse"), [&] { return manager->getKmlFiles(); });
        EXPECT_TRUE(answered(QStringLiteral("kmlFile")).contains(name));
        run("EXPORT_KML_FILE", kDone, [&] { return manager->exportKmlFile(name, root + "/pc/out"); });
        EXPECT_EQ(contentOf(out + name), QByteArray("<kml>v2</kml>"));
        run("DELETE_KML_FILE", kDone, [&] { return manager->deleteKmlFile(name); });
        EXPECT_FALSE(QFileInfo::exists(tracks + name));
    }

    const QString backups = root + "/backup/";
    const QString pending = QStringLiteral("<?xml version=\"1.0\"?>\n<pendingAction>names</pendingAction>\n");
    for (const QString& name : backupNames) {
        SCOPED_TRACE("backup '" + name.toStdString() + "'");
        run("MAKE_BACKUP", kDone, [&] { return manager->makeBackup(name); });
        EXPECT_EQ(sorted(QDir(backups).entryList(QDir::Dirs | QDir::NoDotAndDotDot)), name.toStdString());
        EXPECT_TRUE(QFileInfo::exists(backups + name + "/" + name + ".xml"));
        writeAt(root + "/E/ZORIVAN/later.txt", "later");
        // Made again under its name: the update of the device's backup.
        run("MAKE_BACKUP", kDone, [&] { return manager->makeBackup(name); });
        EXPECT_EQ(sorted(QDir(backups).entryList(QDir::Dirs | QDir::NoDotAndDotDot)), name.toStdString());
        EXPECT_TRUE(QFileInfo::exists(backups + name + "/storage_for_software/ZORIVAN/later.txt"));
        run("GET_BACKUPS", answer("LorixCLI"), [&] { return manager->getBackups(); });
        EXPECT_EQ(sorted(answered(QStringLiteral("name"))), name.toStdString());
        QFile::remove(root + "/E/ZORIVAN/later.txt");
        run("RESTORE_BACKUP", kDone, [&] { return manager->restoreBackup(name, pending); });
        EXPECT_EQ(contentOf(root + "/E/ZORIVAN/later.txt"), QByteArray("later"));
        run("DELETE_BACKUP", kDone, [&] { return manager->deleteBackup(name); });
        EXPECT_EQ(sorted(QDir(backups).entryList(QDir::Dirs | QDir::NoDotAndDotDot)), "");
    }
    EXPECT_TRUE(dialog.shown.isEmpty()) << dialog.shown.join(',').toStdString();
}

// A contacts file on the device of 7.3 MB fits the segment, but its answer in base64 does not: the back
// end names the size with its own code, through the real segment, and the file stays as it was.
TEST_F(BackendContractTest, AContactsFileTooLargeForTheAnswerIsReportedByItsSize) {
    const QString contactsPath = root + "/E/ZORIVAN/Contacts/contacts.txt";
    const QByteArray contacts(7654605, 'x');
    writeAt(contactsPath, contacts);
    ASSERT_EQ(runRequestToEnd(
                  *manager, [&] { return manager->getContacts(); }, 120000),
              1);
    std::string last;
    SharedMemoryChannel* channel = sharedMemoryChannel();
    channel->open();
    channel->read(last);
    const harness::XmlSummary status(last);
    EXPECT_EQ(status.rootName(), "LorixCLI") << last.substr(0, 400);
    EXPECT_EQ(status.exitCode(), "1286") << last.substr(0, 400);
    EXPECT_EQ(contentOf(contactsPath), contacts);
}

} // namespace
} // namespace ZorivanLorix

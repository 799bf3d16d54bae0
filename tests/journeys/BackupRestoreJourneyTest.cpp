// Backup and restore as a user makes them: from My system to the backup overview, where the user
// creates the device's backup. The harness then changes, deletes and adds files on the device's
// drives; the user restores the backup and the device holds what the backup holds again, file for
// file. The user updates the backup after a further change and finally deletes it: its folder is gone.
// Each step is checked on the files, on the back end's end in the page log and, for the creation and
// the restore, on the outcome the account server was told.
#include <QCryptographicHash>
#include <QDirIterator>
#include <QRegularExpression>

#include "tests/journeys/Journey.h"

namespace ZorivanLorix {
namespace {


// Every file below a folder (hidden ones too), one a line: its path below the folder and the digest of
// its content, in the order of the paths. The markers the device reading puts on a freshly formatted
// drive for other systems' indexers are the drive's own, no backup's.
std::string tree(const QString& folder) {
    static const QStringList driveMarkers{QStringLiteral(".Trashes"), QStringLiteral(".fseventsd"),
                                          QStringLiteral(".metadata_never_index")};
    QStringList lines;
    QDirIterator entries(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (driveMarkers.contains(QDir(folder).relativeFilePath(path).section(QLatin1Char('/'), 0, 0)))
            continue;
        QFile file(path);
        const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
        lines << QDir(folder).relativeFilePath(path) + QLatin1Char(' ') +
                     QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
    }
    lines.sort();
    return lines.join(QLatin1Char('\n')).toStdString();
}

bool write(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

class BackupRestoreJourney : public Journey {
protected:
    QString internal() const { return world.path(QStringLiteral("device/internal")); }
    QString card() const { return world.path(QStringLiteral("device/card")); }
    QString backupRoot() const { return world.path(QStringLiteral("home/.local/share/ZORIVAN Lorix/Backup")); }
    QStringList backups() const { return QDir(backupRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }

    // A question of the overview answered with OK; the outcome's message is shown and closed again.
    void confirm(const QByteArray& backendCommand) {
        reach("ZorivanLorix::DeleteBackupView");
        const int before = program->count("Backend exit value 0 for " + backendCommand);
        markAction();
        ASSERT_TRUE(click(places::questionOk));
        reach("ZorivanLorix::GeneralConfirmationView");
        EXPECT_EQ(program->count("Backend exit value 0 for " + backendCommand), before + 1) << backendCommand.constData();
        ASSERT_TRUE(click(places::messageOk));
    }
    // The device holds what the backup holds: its internal memory the one storage, its card the other.
    void expectDeviceEqualsBackup(const QString& name) {
        const QString folder = backupRoot() + QLatin1Char('/') + name;
        EXPECT_EQ(tree(internal()), tree(folder + QStringLiteral("/storage_for_software")));
        EXPECT_EQ(tree(card()), tree(folder + QStringLiteral("/storage_for_content")));
    }
    // The outcomes of the backup operations the account server was told, in order.
    QStringList toldOutcomes() const {
        QStringList outcomes;
        for (const QJsonObject& request : world.requests()) {
            if (JourneyWorld::nameOf(request) == QLatin1String("notifyClientEvent"))
                outcomes << JourneyWorld::field(request, QStringLiteral("eventKey")) + QLatin1Char(' ') +
                                JourneyWorld::field(request, QStringLiteral("resultCode"));
        }
        return outcomes;
    }
};

TEST_F(BackupRestoreJourney, CreateRestoreUpdateAndDeleteTheDevicesBackup) {
    start();
    reach("ZorivanLorix::WelcomeView");
    choose(places::mySystemMenu, "ZorivanLorix::MySystemView");
    picture(QStringLiteral("my-system"));

    // The device has no backup yet: the overview offers one under a proposed name.
    choose(places::backupMenu, "ZorivanLorix::BackupManagerView");
    ASSERT_TRUE(backups().isEmpty()) << backups().join(QLatin1Char(' ')).toStdString();
    choose(places::createNewBackup, "ZorivanLorix::CreateBackupView");
    markAction();
    ASSERT_TRUE(click(places::createBackupNext));
    reach("ZorivanLorix::GeneralConfirmationView");
    ASSERT_TRUE(program->log().contains("Backend exit value 0 for MAKE_BACKUP"));
    ASSERT_EQ(backups().size(), 1);
    const QString name = backups().first();
    EXPECT_TRUE(QFile::exists(backupRoot() + QLatin1Char('/') + name + QLatin1Char('/') + name + QStringLiteral(".xml")));
    expectDeviceEqualsBackup(name);
    ASSERT_TRUE(click(places::messageOk));

    // Changed, deleted and new files on both drives.
    ASSERT_TRUE(write(internal() + QStringLiteral("/ZORIVAN/MIS.txt"), "changed on the device\n"));
    ASSERT_TRUE(write(internal() + QStringLiteral("/ZORIVAN/Tracks/later.kml"), "<kml/>\n"));
    ASSERT_TRUE(QFile::remove(internal() + QStringLiteral("/ZORIVAN/Tracks/drive.kml")));
    ASSERT_TRUE(QFile::remove(card() + QStringLiteral("/ZORIVAN/MAP/EuropeWest.map")));

    choose(places::backupMenu, "ZorivanLorix::BackupManagerView");
    picture(QStringLiteral("backups"));
    choose(places::restoreBackup, "ZorivanLorix::DeleteBackupView");
    confirm("RESTORE_BACKUP");
    expectDeviceEqualsBackup(name);
    EXPECT_FALSE(QFile::exists(internal() + QStringLiteral("/lorix-action.xml"))) << "the pending action stayed";

    // The update takes the device as it is now (the restore had removed the new track again).
    ASSERT_TRUE(write(internal() + QStringLiteral("/ZORIVAN/Tracks/later.kml"), "<kml>after the restore</kml>\n"));
    choose(places::backupMenu, "ZorivanLorix::BackupManagerView");
    choose(places::updateBackup, "ZorivanLorix::DeleteBackupView");
    confirm("MAKE_BACKUP");
    EXPECT_EQ(backups(), QStringList{name});
    expectDeviceEqualsBackup(name);

    choose(places::backupMenu, "ZorivanLorix::BackupManagerView");
    choose(places::deleteBackup, "ZorivanLorix::DeleteBackupView");
    confirm("DELETE_BACKUP");
    EXPECT_TRUE(backups().isEmpty()) << backups().join(QLatin1Char(' ')).toStdString();

    // The account server heard of the creation, the restore and the update, each a success.
    EXPECT_TRUE(pollUntil([&] { return toldOutcomes().size() >= 3; }, kJourneyPatienceMs));
    EXPECT_EQ(toldOutcomes(), (QStringList{QStringLiteral("CREATE_BACKUP CB1010"), QStringLiteral("RESTORE_BACKUP CB1010"),
                                           QStringLiteral("CREATE_BACKUP CB1010")}));
    exitAsAUser();
}

// A restore while another program reads a file of the device: the device cannot be formatted, the
// window says so under the code of the internal memory's format, and nothing on the device has changed.
// Once that program has closed the file, Retry restores the backup.
TEST_F(BackupRestoreJourney, ARestoreRefusedForAFileInUseLeavesTheDeviceAndRetryRestoresOnceItIsClosed) {
    start();
    reach("ZorivanLorix::WelcomeView");
    ASSERT_NO_FATAL_FAILURE(createBackupFromWelcome());
    ASSERT_EQ(backups().size(), 1);
    const QString name = backups().first();

    ASSERT_TRUE(write(internal() + QStringLiteral("/ZORIVAN/MIS.txt"), "changed on the device\n"));
    const std::string changed = tree(internal()) + "\n" + tree(card());
    QFile reader(internal() + QStringLiteral("/ZORIVAN/MIS.txt"));
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));

    choose(places::backupMenu, "ZorivanLorix::BackupManagerView");
    choose(places::restoreBackup, "ZorivanLorix::DeleteBackupView");
    markAction();
    ASSERT_TRUE(click(places::questionOk));
    reach("ZorivanLorix::ErrorHandlerView");
    picture(QStringLiteral("refused-file-in-use"));
    EXPECT_EQ(program->count("Client exception created: CB1255"), 1) << program->log().constData();
    EXPECT_EQ(tree(internal()) + "\n" + tree(card()), changed);
    EXPECT_FALSE(QFile::exists(internal() + QStringLiteral("/lorix-action.xml"))) << "the refused restore's record stayed";

    reader.close();
    markAction();
    ASSERT_TRUE(click(places::errorRetryBesideOk));
    reach("ZorivanLorix::GeneralConfirmationView");
    EXPECT_EQ(program->count("Backend exit value 0 for RESTORE_BACKUP"), 1) << program->log().constData();
    expectDeviceEqualsBackup(name);
    ASSERT_TRUE(click(places::messageOk));
    // The server heard each operation's outcome, and the window's code as the program's own event.
    const auto operations = [&] {
        return toldOutcomes().filter(QRegularExpression(QStringLiteral("^(CREATE|RESTORE)_BACKUP ")));
    };
    EXPECT_TRUE(pollUntil([&] { return operations().size() >= 3; }, kJourneyPatienceMs));
    EXPECT_EQ(operations(), (QStringList{QStringLiteral("CREATE_BACKUP CB1010"), QStringLiteral("RESTORE_BACKUP CB1255"),
                                         QStringLiteral("RESTORE_BACKUP CB1010")}))
        << toldOutcomes().join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(toldOutcomes().contains(QStringLiteral("LORIX_GUI CB1255")))
        << toldOutcomes().join(QLatin1Char(',')).toStdString();
    exitAsAUser();
}

} // namespace
} // namespace ZorivanLorix

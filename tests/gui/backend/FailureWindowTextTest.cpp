// What the error window says of a failed operation, from the back end's last status document through the
// one path to its error code and the catalogue: a file that changed after the job had checked it, one that
// another program writes or one whose name a backup cannot keep is named as such, with what it means and
// what the user can do, never as a device that cannot be written or an action to repeat.
#include <gtest/gtest.h>

#include <QStringList>

#include "gui/backend/BackendResultCheck.h"
#include "gui/errors/ErrorDataReader.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {
namespace {

QString apart(const QString& value) {
    return QChar(0x2068) + value + QChar(0x2069);
}

QString buttonsOf(const ErrorModel& model) {
    QStringList results;
    for (const ErrorButton& button : model.buttons)
        results << QString::number(button.result);
    return results.join(QLatin1Char(' '));
}

TEST(FailureWindowTextTest, AFileThatChangedDuringTheRestoreIsNamedAndTheRestoreAskedForAgain) {
    const QString backupFile = QStringLiteral("/home/ann/Backup/Holiday/E/Maps/europe.img");
    const QString package = QStringLiteral("/home/ann/Downloads/Alps.zip");
    const struct {
        const char* what;
        int exitCode;
        QString file;
        bool changed;
        QString header;
        QStringList says;
        QString buttons;
    } rows[] = {
        {"a backup file of a backup's restore",
         1094,
         backupFile,
         true,
         "A file changed during the restore (CB1094)",
         {"The backup file " + apart(backupFile) + " was changed while the restore ran.",
          "Your device is not fully restored.", "Please restore the backup again."},
         "0 2"},
        {"a local package of a device's restore",
         1235,
         package,
         true,
         "A file changed during the restore (CB1235)",
         {"The package file " + apart(package) + " was changed while the restore ran.",
          "Your device is not fully restored.", "Please restore your device again."},
         "0"},
        {"a copy that failed otherwise",
         1094,
         backupFile,
         false,
         "An error has occurred (CB1094)",
         {"The device could not be written.", "File: " + apart(backupFile)},
         "0 2"},
    };
    ErrorDataReader catalogue;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QString document =
            QStringLiteral("<LorixCLI><stat>7</stat><exitCode>%1</exitCode>"
                           "<description0>An error occurred at the copy process!</description0>"
                           "<FILE>%2</FILE>")
                .arg(row.exitCode)
                .arg(row.file);
        if (row.changed)
            document += QStringLiteral("<CHANGED>%1</CHANGED>").arg(row.file);
        document += QStringLiteral("</LorixCLI>");
        const boost::shared_ptr<ErrorCode> code = backendFailureCode(document.toUtf8());
        EXPECT_EQ(code->code, QStringLiteral("CB%1").arg(row.exitCode));
        const boost::shared_ptr<ErrorModel> model = catalogue.getErrorModel(code);
        EXPECT_EQ(model->code, code->code);
        EXPECT_EQ(model->header, row.header);
        const QString shown = model->description + QLatin1Char('\n') + model->solution;
        for (const QString& words : row.says)
            EXPECT_TRUE(shown.contains(words)) << words.toStdString() << "\nin\n" << shown.toStdString();
        EXPECT_EQ(shown.count(row.file), 1) << shown.toStdString();
        if (row.changed) {
            for (const char* advice : {"could not be written", "READ-ONLY", "cable", "disk"})
                EXPECT_FALSE(shown.contains(QLatin1String(advice))) << advice;
        }
        EXPECT_EQ(buttonsOf(*model), row.buttons);
    }
}

// A failure whose cause the user can remove says that cause and what to do, naming the file as the back end
// wrote it (a tab in the name as its picture): a backup refused for a device file's name, which a repeated
// backup meets again, and an installation's file that another program writes, which no disk check mends.
// Every other cause of those codes keeps the code's own text.
TEST(FailureWindowTextTest, ACauseTheUserCanRemoveIsSaidAndTheCodesOtherCausesKeepTheirText) {
    const QString named = QStringLiteral("E:\\ZORIVAN\\Tracks\\day\u2409one.kml");
    const QString converted =
        QStringLiteral("/home/ann/.local/share/ZORIVAN Lorix/Backup/Old/single/a\u2401z");
    const QString map = QStringLiteral("/media/ann/ZORIVAN/ZORIVAN/MAP/europe.map");
    const QString repeat = QStringLiteral("Please repeat the action.");
    const QString unfortunately =
        QStringLiteral("Unfortunately an error has occurred during the current operation.");
    const QString notWritten = "The following file could not be written to your device: " + apart(map) + ".";
    const QString diskCheck = QStringLiteral("It is advisable to do a disk check.");
    const QString diskCheckLink = QStringLiteral("Performing a disk check is possibly helpful.");
    const struct {
        const char* what;
        int exitCode;
        QString description;
        QString file;
        QString cause; // the value beside FILE that says why, if any
        QString header;
        QStringList says;
        QStringList never;
        QString buttons;
    } rows[] = {
        {"a backup refused for a device file's name",
         1067,
         "The name of this file cannot be written to the backup description!",
         named,
         "NAME_REFUSED",
         "A file name cannot be kept in a backup (CB1067)",
         {"The name of the file " + apart(named) + " on your device cannot be kept in a backup",
          "Your existing backups are unchanged.", "Please rename this file on your device"},
         {repeat, QStringLiteral("\uFFFD"), unfortunately},
         "0"},
        {"a backup's file beside the storage folders",
         1067,
         "Error on parsing the sources folder path!",
         "",
         "",
         "An error has occurred (CB1067)",
         {unfortunately, repeat},
         {},
         "0"},
        {"a converted backup's file whose name holds a control character",
         1067,
         "The name of this file cannot be written to the backup description!",
         converted,
         "",
         "An error has occurred (CB1067)",
         {unfortunately, repeat, "File: " + apart(converted)},
         {},
         "0"},
        {"an installation's file another program writes",
         1234,
         "The file on the device is in use by another program: " + map,
         map,
         "IN_USE",
         "A file on your device is in use (CB1234)",
         {"The file " + apart(map) + " on your device is in use by another program",
          "Please close the program that uses this file and try again."},
         {QStringLiteral("disk"), QStringLiteral("could not be written"), QStringLiteral("cable")},
         "4 2"},
        {"a device that did not take a file",
         1234,
         "Your device seems to be disconnected. Lorix was not able to write file: " + map,
         map,
         "",
         "An error has occurred (CB1234)",
         {notWritten, diskCheck, diskCheckLink},
         {},
         "4 2"},
        {"a device file the system keeps from being changed",
         1234,
         "The file on the device cannot be changed: " + map,
         map,
         "",
         "An error has occurred (CB1234)",
         {notWritten, diskCheck, diskCheckLink},
         {},
         "4 2"},
        {"the pending-action file that cannot be written",
         1234,
         "The pending-action file cannot be written to " + map + ": No space left on device!",
         map,
         "",
         "An error has occurred (CB1234)",
         {notWritten, diskCheck, diskCheckLink},
         {},
         "4 2"},
    };
    ErrorDataReader catalogue;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QString document = QStringLiteral("<LorixCLI><stat>7</stat><exitCode>%1</exitCode>"
                                          "<description0>100</description0><description1>%2</description1>")
                               .arg(row.exitCode)
                               .arg(row.description.toHtmlEscaped());
        if (!row.file.isEmpty())
            document += QStringLiteral("<FILE>%1</FILE>").arg(row.file.toHtmlEscaped());
        if (!row.cause.isEmpty())
            document += QStringLiteral("<%1>%2</%1>").arg(row.cause, row.file.toHtmlEscaped());
        document += QStringLiteral("</LorixCLI>");
        const boost::shared_ptr<ErrorCode> code = backendFailureCode(document.toUtf8());
        const boost::shared_ptr<ErrorModel> model = catalogue.getErrorModel(code);
        EXPECT_EQ(model->code, QStringLiteral("CB%1").arg(row.exitCode));
        EXPECT_EQ(model->header, row.header);
        const QString shown =
            model->description + QLatin1Char('\n') + model->solution + QLatin1Char('\n') + model->linkText;
        for (const QString& words : row.says)
            EXPECT_TRUE(shown.contains(words)) << words.toStdString() << "\nin\n" << shown.toStdString();
        for (const QString& words : row.never)
            EXPECT_FALSE(shown.contains(words, Qt::CaseInsensitive)) << words.toStdString() << "\nin\n"
                                                                     << shown.toStdString();
        if (!row.file.isEmpty()) {
            EXPECT_EQ(shown.count(row.file), 1) << shown.toStdString();
        }
        EXPECT_EQ(buttonsOf(*model), row.buttons);
    }
}

} // namespace
} // namespace ZorivanLorix

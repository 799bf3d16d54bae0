// What the error window says of a failed restore, from the back end's last status document through the
// one path to its error code and the catalogue: a file that changed after the job had checked it is named
// as such, with what it means for the device, never as a device that cannot be written.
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

} // namespace
} // namespace ZorivanLorix

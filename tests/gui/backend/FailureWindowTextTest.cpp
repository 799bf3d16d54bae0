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

// The window's words hold each of `says` and, whatever the case of its letters, none of `never`.
void expectWords(const QString& shown, const QStringList& says, const QStringList& never = {}) {
    for (const QString& words : says)
        EXPECT_TRUE(shown.contains(words)) << words.toStdString() << "\nin\n" << shown.toStdString();
    for (const QString& words : never)
        EXPECT_FALSE(shown.contains(words, Qt::CaseInsensitive)) << words.toStdString() << "\nin\n"
                                                                 << shown.toStdString();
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
        expectWords(shown, row.says);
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
        expectWords(shown, row.says, row.never);
        if (!row.file.isEmpty()) {
            EXPECT_EQ(shown.count(row.file), 1) << shown.toStdString();
        }
        EXPECT_EQ(buttonsOf(*model), row.buttons);
    }
}

// The status a full restore is refused with before anything is emptied, as the back end writes it: a backup's
// restore (7) with the storage that is short, a device's restore or its check (10) with its space values,
// and the values that say why (`causes`, elements in the document's key order).
QByteArray refusedRestoreDocument(int stat, int exitCode, const QString& causes) {
    if (stat == 7)
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><LorixCLI><stat>7</stat>"
                              "<description0>110</description0><description1>The backup not fit to device!"
                              "</description1><DRIVE>E:</DRIVE>%1<PATH>E:</PATH><exitCode>%2</exitCode>"
                              "<executionTime>2</executionTime></LorixCLI>")
            .arg(causes)
            .arg(exitCode)
            .toUtf8();
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><LorixCLI><stat>10</stat>"
                          "<description0>110</description0><DriveName>E:</DriveName>"
                          "<DriveNameExternal>F:</DriveNameExternal>%1"
                          "<availableSpaceContentStorage>900000000</availableSpaceContentStorage>"
                          "<availableSpaceSoftwareStorage>67076096</availableSpaceSoftwareStorage>"
                          "<exitCode>%2</exitCode><neededSpaceContentStorage>0</neededSpaceContentStorage>"
                          "<neededSpaceSoftwareStorage>10485760</neededSpaceSoftwareStorage>"
                          "<executionTime>2</executionTime></LorixCLI>")
        .arg(causes)
        .arg(exitCode)
        .toUtf8();
}

// A full restore refused because emptying the device cannot give back what it needs says why, so that the
// user does what can help: a file another program holds open is named with that program's part in it, a file
// the user may not remove is named with who can remove it, a file of which no one could tell whether a
// program uses it is named with what the user can do about either, and a device whose file system cannot hold
// that many files says so; none has space to free or an amount of memory missing. A refusal for want of bytes
// keeps its code's own text and figures.
TEST(FailureWindowTextTest, AFullRestoreRefusedBeforeEmptyingSaysWhatKeepsItsRoom) {
    const QString held = QStringLiteral("E:\\ZORIVAN\\MAP\\Big.map");
    const QString kept = QStringLiteral("E:\\ZORIVAN\\MAP\\Owned by root.map");
    const QString shared = QStringLiteral("E:\\ZORIVAN\\MAP\\Shared by Bob.map");
    const QString onCard = QStringLiteral("F:\\Music\\song.mp3");
    const QString unchanged = QStringLiteral("Your device has not been changed.");
    const QString formatting = QStringLiteral("the device cannot be formatted for the restore");
    const QStringList spaceAdvice = {QStringLiteral("free some space"), QStringLiteral("memory"),
                                     QStringLiteral(" MB"), QStringLiteral("registration"),
                                     QStringLiteral("does not fit")};
    // What the window of each cause says, whatever code it stands for ("%1": the file the status names).
    const struct {
        QString header;
        QStringList says;
        QStringList never;
    } inUse{"A file on your device is in use",
            {"The file %1 on your device is in use by another program.",
             "Please close the program that uses this file and start the restore again.", unchanged},
            spaceAdvice},
        unremovable{
            "A file on your device cannot be removed",
            {"The file %1 on your device cannot be removed with your rights: it belongs to another user, "
             "or the system keeps it from being changed.",
             "Please remove this file as a user who has the rights for it", unchanged},
            spaceAdvice + QStringList{"in use"}},
        unchecked{"A file on your device could not be checked",
                  {"could not check whether another program uses", "%1 on your device",
                   "Please close the programs that may use this file, or remove the file yourself, and then "
                   "start the restore again.",
                   unchanged},
                  spaceAdvice + QStringList{"with your rights", "owner", "administrator", "is in use"}},
        tooManyFiles{
            "Your device cannot hold so many files",
            {"The restore makes " + apart("3001") +
                 " files and folders on your device, more than its file system can hold however much "
                 "space is free, so the restore was not started.",
             "Deleting files from your device does not help here", unchanged},
            spaceAdvice},
        bytes{"An error has occurred", {}, {}};
    const QStringList fewerFiles = {QStringLiteral("Please restore a backup that holds fewer files")};
    const QStringList lessContent = {QStringLiteral("Please select less content")};
    const QStringList backupShort = {"The backup does not fit on your device: " + apart("E:") + ".",
                                     "Please free some space on the device and start the restore again."};
    const QStringList deviceShort = {
        "There is not enough memory space available", "Path " + apart("E:"),
        "Free memory: " + apart("63.97") + " MB",     "Needed memory: " + apart("73.97") + " MB",
        "Missing memory: " + apart("10.00") + " MB",  "Make sure that you select the correct registration."};
    // A backup's restore (7, 1081), a device's restore (10, 1254) and its check (10, 1263), the same with a
    // memory card (1276, 1277), and a restore whose format would find the volume busy, refused before it
    // changes anything as an unmount refuses a volume that something holds (7, 1255; 1259 on the card).
    const struct {
        const char* what;
        int stat;
        int exitCode;
        const char* cause; // beside FILE, naming the same file; none for a want of bytes
        QString file;
        decltype(inUse)& window;
        QStringList alsoSays;
        QString buttons;
    } rows[] = {
        {"backup, held open", 7, 1081, "IN_USE", held, inUse, {}, "1"},
        {"backup, not the user's to remove", 7, 1081, "UNREMOVABLE", kept, unremovable, {}, "1"},
        {"backup, another user's file", 7, 1081, "UNCHECKED", shared, unchecked, {}, "1"},
        {"backup, too few inodes", 7, 1081, "TOO_MANY_FILES", "", tooManyFiles, fewerFiles, "1"},
        {"backup, short of bytes", 7, 1081, "", "", bytes, backupShort, "1"},
        {"device, held open", 10, 1254, "IN_USE", held, inUse, {}, "4"},
        {"device, not the user's to remove", 10, 1254, "UNREMOVABLE", kept, unremovable, {}, "4"},
        {"device, another user's file", 10, 1254, "UNCHECKED", shared, unchecked, {}, "4"},
        {"device, too few inodes", 10, 1254, "TOO_MANY_FILES", "", tooManyFiles, lessContent, "4"},
        {"device, short of bytes", 10, 1254, "", "", bytes, deviceShort, "4"},
        {"device check, too few inodes", 10, 1263, "TOO_MANY_FILES", "", tooManyFiles, {}, "4"},
        {"device check, another user's file", 10, 1263, "UNCHECKED", shared, unchecked, {}, "4"},
        {"card, held open", 10, 1276, "IN_USE", onCard, inUse, {}, "4"},
        {"card, another user's file", 10, 1276, "UNCHECKED", onCard, unchecked, {}, "4"},
        {"both storages, too few inodes", 10, 1277, "TOO_MANY_FILES", "", tooManyFiles, {}, "4"},
        {"format, held open", 7, 1255, "IN_USE", held, inUse, {formatting}, "0 2"},
        {"format, another user's file", 7, 1255, "UNCHECKED", shared, unchecked, {formatting}, "0 2"},
        {"card format, not the user's file",
         7,
         1259,
         "UNREMOVABLE",
         onCard,
         unremovable,
         {formatting},
         "0 2"},
        {"card format, another user's file", 7, 1259, "UNCHECKED", onCard, unchecked, {formatting}, "0 2"},
    };
    ErrorDataReader catalogue;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QString causes;
        if (!row.file.isEmpty())
            causes = QStringLiteral("<FILE>%1</FILE><%2>%1</%2>").arg(row.file, QLatin1String(row.cause));
        else if (*row.cause)
            causes = QStringLiteral("<%1>3001</%1>").arg(QLatin1String(row.cause));
        const boost::shared_ptr<ErrorCode> code =
            backendFailureCode(refusedRestoreDocument(row.stat, row.exitCode, causes));
        EXPECT_EQ(code->finalStatus, row.stat);
        const boost::shared_ptr<ErrorModel> model = catalogue.getErrorModel(code);
        EXPECT_EQ(model->code, QStringLiteral("CB%1").arg(row.exitCode));
        EXPECT_EQ(model->header, row.window.header + QStringLiteral(" (CB%1)").arg(row.exitCode));
        const QString shown = model->description + QLatin1Char('\n') + model->solution;
        QStringList says = row.alsoSays;
        for (const QString& words : row.window.says)
            says << QString(words).replace(QStringLiteral("%1"), apart(row.file));
        expectWords(shown, says, row.window.never);
        if (!row.file.isEmpty()) {
            EXPECT_EQ(shown.count(row.file), 1) << shown.toStdString();
        }
        EXPECT_EQ(buttonsOf(*model), row.buttons);
    }
}

// A backup refused for a name keeps that name in sight, whole however long a name may be and however long
// its path, which the window shortens in the middle where a refused folder may stand, and says in words
// which character the backup cannot keep: the picture a tab shows as is an ordinary character too, which a
// name the backup accepts may hold. A name as long as a file system allows (255 bytes, each character of
// one to four) keeps the refused character's place, and two such names that differ in their middle read
// apart.
TEST(FailureWindowTextTest, ARefusedNameIsShownWholeWithItsCharacterInWords) {
    const QString longFolder(52, QLatin1Char('x'));
    const QString summerCamp = QStringLiteral("Summer\u2409Camp");
    const QString middle =
        "E:\\ZORIVAN\\Trips\\2025\\" + longFolder + "\\" + summerCamp + "\\" + longFolder + "\\notes.txt";
    ASSERT_EQ(middle.size(), 149);
    const QString twin = QStringLiteral("E:\\ZORIVAN\\Trip\u2409Notes.txt");
    const QString tabPicture(QChar(0x2409));
    const QString letters =
        QString(120, QLatin1Char('A')) + tabPicture + QString(120, QLatin1Char('B')) + ".kml";
    ASSERT_EQ(letters.size(), 245);
    const QString longest = QString(127, QLatin1Char('x')) + tabPicture + QString(127, QLatin1Char('y'));
    const QString ideographs = QString(40, QChar(0x5730)) + tabPicture + QString(41, QChar(0x5730));
    const QString pictographs =
        QStringLiteral("\U0001F600").repeated(31) + tabPicture + QStringLiteral("\U0001F600").repeated(32);
    const QString tracks = QStringLiteral("E:\\ZORIVAN\\Tracks\\");
    const struct {
        const char* what;
        QString path;
        QString part;
        QString character;
        QString inWords;
    } rows[] = {
        {"a tab in a folder in the middle of a long path", middle, summerCamp, "9", "a tab"},
        {"a tab in a file's name", twin, QStringLiteral("Trip\u2409Notes.txt"), "9", "a tab"},
        {"a line break", QStringLiteral("E:\\ZORIVAN\\line\u240Afeed"), QStringLiteral("line\u240Afeed"),
         "10", "a line break"},
        {"a carriage return", QStringLiteral("E:\\ZORIVAN\\a\u240Dz"), QStringLiteral("a\u240Dz"), "13",
         "a carriage return"},
        {"a colon", QStringLiteral("E:\\ZORIVAN\\a:z\\b.txt"), QStringLiteral("a:z"), "58", "a colon"},
        {"another control character", QStringLiteral("E:\\ZORIVAN\\a\u241Bz"), QStringLiteral("a\u241Bz"),
         "27", "a control character (U+001B)"},
        {"a name of 245 letters with a tab in its middle", tracks + letters, letters, "9", "a tab"},
        {"a name of 255 letters", tracks + longest + "\\day.kml", longest, "9", "a tab"},
        {"a name of 81 ideographs", tracks + ideographs, ideographs, "9", "a tab"},
        {"a name of 63 pictographs", tracks + pictographs, pictographs, "9", "a tab"},
    };
    ErrorDataReader catalogue;
    const auto windowOf = [&catalogue](const QString& path, const QString& values) {
        const QString document =
            QStringLiteral("<LorixCLI><stat>7</stat><exitCode>1067</exitCode><description0>100</description0>"
                           "<description1>The name of this file cannot be written to the backup description!"
                           "</description1><FILE>%1</FILE><NAME_REFUSED>%1</NAME_REFUSED>%2</LorixCLI>")
                .arg(path.toHtmlEscaped(), values);
        return catalogue.getErrorModel(backendFailureCode(document.toUtf8()));
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const boost::shared_ptr<ErrorModel> model =
            windowOf(row.path, QStringLiteral("<REFUSED_CHARACTER>%1</REFUSED_CHARACTER>"
                                              "<REFUSED_PART>%2</REFUSED_PART>")
                                   .arg(row.character, row.part.toHtmlEscaped()));
        EXPECT_EQ(model->code, QStringLiteral("CB1067"));
        EXPECT_EQ(model->header, QStringLiteral("A file name cannot be kept in a backup (CB1067)"));
        const QString shown = model->description + QLatin1Char('\n') + model->solution;
        expectWords(shown,
                    {"The name \"" + apart(row.part) + "\" holds " + apart(row.inWords) +
                         ", which a backup cannot keep",
                     "Please rename \"" + apart(row.part) + "\" on your device",
                     QStringLiteral("Your existing backups are unchanged.")},
                    {QStringLiteral("rename this file")});
    }

    // The file beside the refused one whose name holds the tab's picture as an ordinary character: a window
    // that named it reads otherwise.
    const boost::shared_ptr<ErrorModel> tab = windowOf(
        twin, QStringLiteral("<REFUSED_CHARACTER>9</REFUSED_CHARACTER><REFUSED_PART>Trip\u2409Notes.txt"
                             "</REFUSED_PART>"));
    const boost::shared_ptr<ErrorModel> picture = windowOf(twin, QString());
    EXPECT_NE(tab->description + tab->solution, picture->description + picture->solution);

    // Two long names alike but for one letter in their middle.
    QString other = letters;
    other[60] = QLatin1Char('a');
    const auto refusing = [&](const QString& part) {
        const boost::shared_ptr<ErrorModel> model =
            windowOf(tracks + part,
                     QStringLiteral("<REFUSED_CHARACTER>9</REFUSED_CHARACTER><REFUSED_PART>%1</REFUSED_PART>")
                         .arg(part));
        return model->description + model->solution;
    };
    EXPECT_NE(refusing(letters), refusing(other));
}

} // namespace
} // namespace ZorivanLorix

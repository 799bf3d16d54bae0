/*
 * Maps an operation number to its log name, wait text, progress title and view choice, and
 * translates the texts. The table holds untranslated keys, so operationInfo hands out constant
 * data and a caller passes a key to statusProgressText when it wants the text in the current
 * language. The row order must stay in step with the numbers of the OperationType enum.
 */
#include "gui/backend/OperationTypes.h"

#include <QCoreApplication>

namespace ZorivanLorix {

namespace {
// QT_TRANSLATE_NOOP only marks the string for the translation tools and yields it unchanged. Its
// context must equal the one statusProgressText uses, or the lookup would miss. The texts named
// here are those that several rows share.
const char* const kPreparing = QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1272||Preparing...");
const char* const kInstallWait =
    QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1285||Preparing to install the package.");
const char* const kSizeWait = QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1294||Size checking.");
const char* const kImportFiles = QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1530||Importing files.");

// A row's position is its operation number: GET_INFO stands at 1, INSTALL_PACKAGE at 7,
// RESTORE_DEVICE at 25, and the closing row at 30 belongs to OperationNone. A row inserted or
// removed in the middle shifts all later ones away from their enum values, so the enum, the rows
// and OperationNone have to change together.
const OperationInfo kOperations[] = {
    {"", kPreparing, "", true},
    {"GET_INFO", QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1289||Reading device information."), "",
     true},
    {"GET_BACKUPS", QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1290||Reading backup information."),
     "", true},
    {"DELETE_BACKUP", QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1291||Deleting the backup."), "",
     true},
    {"MOVE_TEMP_FOLDER",
     QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress",
                       "1292||Preparing to move the folder for temporary files."),
     "", true},
    {"MOVE_BACKUP_FOLDER",
     QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1284||Preparing to move the backup folder."),
     QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1266||Move backup folder"), false},
    {"UNINSTALL_PACKAGE",
     QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1293||Preparing to uninstall the package."), "",
     true},
    {"INSTALL_PACKAGE", kInstallWait,
     QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1267||2. Download and installation"), false},
    {"CHECK_SIZE", kSizeWait, "", true},
    {"RESTORE_BACKUP",
     QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1286||Preparing to restore the backup."),
     QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1268||Restore backup"), false},
    {"MAKE_BACKUP",
     QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1287||Preparing to create/update the backup."),
     QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1269||Create backup"), false},
    {"MAKE_PERSONAL_BACKUP", kPreparing, "", false},
    {"UPLOAD_FILES", QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1295||Uploading files."), "", false},
    {"CONVERT_BACKUPS", QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1296||Converting backups."), "",
     true},
    {"GET_KML_FILES",
     QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1297||Reading .kml files information."), "", true},
    {"IMPORT_KML_FILE", QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1298||Importing .kml file."), "",
     true},
    {"EXPORT_KML_FILE", QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1299||Exporting .kml file."), "",
     true},
    {"DELETE_KML_FILE", QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1300||Deleting .kml file."), "",
     true},
    {"INSTALL_LORIX", QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1288||Preparing for installation."),
     QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1270||Downloading an update for your software"),
     false},
    {"REMOVE_DEVICE", QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1537||Removing device."), "", true},
    {"GET_FILES", QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1529||Reading files."), "", true},
    {"IMPORT_FILES", kImportFiles, "", true},
    {"EXPORT_FILES", QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1531||Exporting files."), "", true},
    {"DELETE_FILES", QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1532||Deleting files."), "", true},
    {"ADD_FILE", kImportFiles, "", true},
    // Wait view until its first status, then the progress page (the monitor's own rule).
    {"RESTORE_DEVICE", kInstallWait,
     QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1624||4. Download and installation"), false},
    {"CHECK_SIZE_DEVICE_RESTORE", kSizeWait, "", true},
    {"IMPORT_CONTACTS", kPreparing, "", true},
    {"GET_CONTACTS", kPreparing, "", true},
    {"CHECK_DISK", kPreparing, "", true},
    {"", kPreparing, "", true},
};
} // namespace

// Numbers such as 0, -3 or 31 fall back to row 0 instead of reading outside the table, while 30
// passes the test and reads the last row. The reference points into static data, so it stays valid
// after the call.
const OperationInfo& operationInfo(int type) {
    if (type < 1 || type > OperationNone)
        return kOperations[0];
    return kOperations[type];
}

// When no installed translation knows the key, Qt returns the key itself, with its number and "||"
// still in front.
QString statusProgressText(const char* key) {
    return QCoreApplication::translate("ZorivanLorix::StatusProgress", key);
}

} // namespace ZorivanLorix

#pragma once
// The exitCode values of the status document: what the GUI is told about how a command ended. The
// numbers are the protocol's and never change; each failure has its own, so a report names its place.

namespace ZorivanLorix {

enum ExitCode : int {
    exitCodeSuccess = 1010,
    exitCodeAborted = 1020,

    // The work folder inside the system folder could not be created.
    exitCodeWorkFolderInSystemFolderNotCreated = 1000,
    // The user's temp folder does not exist.
    exitCodeUserTempFolderMissing = 1001,
    // The work folder inside the user's temp folder could not be created.
    exitCodeWorkFolderInUserTempNotCreated = 1002,
    // The backup folder does not exist.
    exitCodeBackupRootMissing = 1003,
    // The backup folder is write protected.
    exitCodeBackupRootWriteProtected = 1004,
    // MOVE_TEMP_FOLDER: the old and new folders are the same or empty.
    exitCodeMoveTempSameOrEmptyPaths = 1005,
    // MOVE_TEMP_FOLDER: the old folder does not exist.
    exitCodeMoveTempOldFolderMissing = 1006,
    // MOVE_TEMP_FOLDER: the new folder is not valid.
    exitCodeMoveTempNewFolderInvalid = 1008,
    // MOVE_TEMP_FOLDER: the work folder could not be created in the new folder.
    exitCodeMoveTempWorkFolderNotCreated = 1009,
    // Moving the backups: the old and new folders are the same or empty.
    exitCodeMoveBackupSameOrEmptyPaths = 1011,
    // Moving the backups: the old folder is not valid.
    exitCodeMoveBackupOldFolderInvalid = 1012,
    // Moving the backups: the new folder is not valid.
    exitCodeMoveBackupNewFolderInvalid = 1013,
    // Moving the backups: the new folder is write protected.
    exitCodeMoveBackupNewFolderWriteProtected = 1014,
    // INSTALL_PACKAGE: the package needs a card and none was named.
    exitCodeInstallCardNeeded = 1015,
    // The selected components do not fit in the temp folder.
    exitCodeComponentsNotFitTempFolder = 1016,
    // Moving the backups: a description has no backup contents.
    exitCodeMoveBackupContentsNodeUnreadable = 1017,
    // Moving the backups: a description has no file list.
    exitCodeMoveBackupFilesNodeUnreadable = 1018,
    // Moving the backups: a file entry of a description is unreadable.
    exitCodeMoveBackupFilesInfoUnreadable = 1019,
    // Moving the backups: not enough space in the new folder.
    exitCodeMoveBackupNotEnoughSpace = 1022,
    // DELETE_BACKUP: the backup could not be deleted.
    exitCodeBackupNotDeleted = 1023,
    // Moving the backups: a source file could not be opened.
    exitCodeMoveBackupSourceNotOpened = 1024,
    // Moving the backups: a destination file could not be created.
    exitCodeMoveBackupDestinationNotCreated = 1025,
    // Moving the backups: a copy failed.
    exitCodeMoveBackupCopyFailed = 1026,
    // The command document could not be read.
    exitCodeCommandXmlUnreadable = 1027,
    // The command document has no command sequence.
    exitCodeCommandSequenceUnreadable = 1028,
    // INSTALL_PACKAGE: the install location is unreadable.
    exitCodeInstallLocationUnreadable = 1029,
    // INSTALL_PACKAGE: a package's install description is corrupted.
    exitCodeInstallDescriptionCorrupted = 1030,
    // INSTALL_PACKAGE: a package's content information is unreadable.
    exitCodeInstallContentUnreadable = 1031,
    // INSTALL_PACKAGE: no package sequence.
    exitCodeInstallSequenceMissing = 1032,
    // INSTALL_PACKAGE: no device drive named.
    exitCodeInstallDriveMissing = 1033,
    // UNINSTALL_PACKAGE: the package information is unreadable.
    exitCodeUninstallInformationUnreadable = 1034,
    // UNINSTALL_PACKAGE: no package sequence.
    exitCodeUninstallSequenceMissing = 1035,
    // UNINSTALL_PACKAGE: no device drive named.
    exitCodeUninstallDriveMissing = 1036,
    // MAKE_BACKUP: the parameters are unreadable.
    exitCodeMakeBackupParametersUnreadable = 1037,
    // RESTORE_BACKUP: the parameters are unreadable.
    exitCodeRestoreBackupParametersUnreadable = 1038,
    // DELETE_BACKUP: the parameters are unreadable.
    exitCodeDeleteBackupParametersUnreadable = 1039,
    // Moving a folder: the parameters are unreadable.
    exitCodeMoveFolderParametersUnreadable = 1040,
    // Uploading files: the parameters are unreadable.
    exitCodeUploadFilesParametersUnreadable = 1041,
    // CHECK_SIZE, two storages: the first drive lacks room.
    exitCodeCheckSizeNoRoomOnPrimary = 1042,
    // The program update does not fit in the temp folder.
    exitCodeProgramUpdateNoRoomInTempFolder = 1043,
    // CHECK_SIZE, one storage: the first drive lacks room.
    exitCodeCheckSizeNoRoomOnPrimaryOneStorage = 1044,
    // Placing updates: the first drive's path is empty.
    exitCodeDistributorPrimaryPathEmpty = 1045,
    // Placing updates: a case that cannot occur.
    exitCodeDistributorUndefinedCase = 1046,
    // The backup list could not be saved.
    exitCodeBackupListNotSaved = 1048,
    // MAKE_BACKUP: the device path or the backup name is empty.
    exitCodeMakeBackupPathOrNameEmpty = 1049,
    // MAKE_BACKUP: the source folder does not exist.
    exitCodeMakeBackupSourceFolderMissing = 1050,
    // MAKE_BACKUP: the second source folder does not exist.
    exitCodeMakeBackupSecondaryFolderMissing = 1051,
    // MAKE_BACKUP: a backup of that name exists.
    exitCodeMakeBackupNameExists = 1052,
    // MAKE_BACKUP: a folder of that name exists.
    exitCodeMakeBackupFolderNameExists = 1053,
    // Moving the backups: the new folder is not a backup folder.
    exitCodeMoveBackupNotABackupFolder = 1054,
    // MAKE_BACKUP: the backup folder could not be created.
    exitCodeMakeBackupFolderNotCreated = 1055,
    // A command is being prepared (with the preparing status).
    exitCodePreparing = 1057,
    // MAKE_BACKUP: the backup folder does not exist.
    exitCodeMakeBackupRootMissing = 1058,
    // MAKE_BACKUP: the files do not fit in the backup folder.
    exitCodeMakeBackupNotEnoughSpace = 1059,
    // MAKE_BACKUP: the old backup could not be renamed.
    exitCodeMakeBackupOldBackupNotRenamed = 1060,
    // MAKE_BACKUP: the source folders are not in the file map.
    exitCodeMakeBackupSourcePathsNotFound = 1061,
    // MAKE_BACKUP: the file map could not be made.
    exitCodeMakeBackupFileMapNotCreated = 1062,
    // MAKE_BACKUP: a source file could not be opened.
    exitCodeMakeBackupSourceNotOpened = 1063,
    // MAKE_BACKUP: a destination file could not be created.
    exitCodeMakeBackupDestinationNotCreated = 1064,
    // MAKE_BACKUP: a copy failed.
    exitCodeMakeBackupCopyFailed = 1065,
    // The device's first drive does not exist.
    exitCodePrimaryDriveMissing = 1066,
    // MAKE_BACKUP: a source folder path could not be parsed.
    exitCodeMakeBackupSourcePathUnparsable = 1067,
    // MAKE_BACKUP: the backup description could not be saved.
    exitCodeMakeBackupDescriptionNotSaved = 1068,
    // Converting an old backup: its folder does not exist.
    exitCodeConvertBackupFolderMissing = 1069,
    // Converting an old backup failed.
    exitCodeConvertBackupFailed = 1070,
    // REMOVE_DEVICE: the parameters are unreadable.
    exitCodeRemoveDeviceParametersUnreadable = 1071,
    // REMOVE_DEVICE: the device could not be removed.
    exitCodeRemoveDeviceFailed = 1072,
    // INSTALL_PACKAGE, older package: the clean-up could not start.
    exitCodeInstallOlderCleanupInitFailed = 1073,
    // INSTALL_PACKAGE, older package: the clean-up failed.
    exitCodeInstallOlderCleanupRunFailed = 1074,
    // RESTORE_BACKUP: the card path or the backup name is empty.
    exitCodeRestoreBackupPathOrNameEmpty = 1075,
    // RESTORE_BACKUP: the backup folder does not exist.
    exitCodeRestoreBackupFolderMissing = 1076,
    // RESTORE_BACKUP: the card drive does not exist.
    exitCodeRestoreBackupCardDriveMissing = 1077,
    // RESTORE_BACKUP: the second folder does not exist.
    exitCodeRestoreBackupSecondaryFolderMissing = 1078,
    // RESTORE_BACKUP: the backup belongs to another device.
    exitCodeRestoreBackupOtherDevice = 1079,
    // RESTORE_BACKUP: the backup needs the card.
    exitCodeRestoreBackupNeedsCard = 1080,
    // RESTORE_BACKUP: the backup does not fit on the device.
    exitCodeRestoreBackupNotEnoughSpace = 1081,
    // RESTORE_BACKUP: the backup description is not valid.
    exitCodeRestoreBackupDescriptionInvalid = 1085,
    // RESTORE_BACKUP: a full restore empties a storage (progress).
    exitCodeRestoreBackupEmptyingStorage = 1086,
    // RESTORE_BACKUP, full backup: a file names no storage.
    exitCodeRestoreFullBackupStorageUnnamed = 1087,
    // RESTORE_BACKUP: the backup description could not be opened.
    exitCodeRestoreBackupDescriptionNotOpened = 1088,
    // RESTORE_BACKUP: the description has no backup contents.
    exitCodeRestoreBackupContentsNodeUnreadable = 1089,
    // RESTORE_BACKUP: the description has no file list.
    exitCodeRestoreBackupFilesNodeUnreadable = 1090,
    // RESTORE_BACKUP: a file entry is unreadable.
    exitCodeRestoreBackupFilesInfoUnreadable = 1091,
    // RESTORE_BACKUP: a source file could not be opened.
    exitCodeRestoreBackupSourceNotOpened = 1092,
    // RESTORE_BACKUP: a destination file could not be created.
    exitCodeRestoreBackupDestinationNotCreated = 1093,
    // RESTORE_BACKUP: a copy failed.
    exitCodeRestoreBackupCopyFailed = 1094,
    // INSTALL_PACKAGE: the first drive cannot be accessed.
    exitCodeInstallPrimaryNotAccessible = 1095,
    // INSTALL_PACKAGE: an install file is not valid.
    exitCodeInstallFileInvalid = 1096,
    // INSTALL_PACKAGE: an older package is neither first nor alone.
    exitCodeInstallOlderPackageNotAlone = 1098,
    // INSTALL_PACKAGE: the downloads do not fit in the temp folder.
    exitCodeInstallDownloadsNotFitTempFolder = 1099,
    // INSTALL_PACKAGE: the first drive lacks room.
    exitCodeInstallNoRoomOnPrimary = 1100,
    // INSTALL_PACKAGE: no valid updates.xml on the device.
    exitCodeInstallUpdatesXmlNotFound = 1101,
    // INSTALL_PACKAGE: updates.xml could not be opened.
    exitCodeInstallUpdatesXmlNotOpened = 1102,
    // RESTORE_BACKUP: the first drive is write protected.
    exitCodeRestoreBackupPrimaryWriteProtected = 1103,
    // INSTALL_PACKAGE: the temp folder does not exist.
    exitCodeInstallTempFolderMissing = 1105,
    // INSTALL_PACKAGE: a package does not fit in the temp folder.
    exitCodeInstallPackageNotFitTempFolder = 1106,
    // INSTALL_PACKAGE, older package: the first drive lacks room.
    exitCodeInstallOlderNoRoomOnPrimary = 1107,
    // INSTALL_PACKAGE, older package: no valid updates.xml on the device.
    exitCodeInstallOlderUpdatesXmlNotFound = 1108,
    // INSTALL_PACKAGE: the clean-up could not start.
    exitCodeInstallCleanupInitFailed = 1109,
    // INSTALL_PACKAGE, older package: updates.xml could not be opened.
    exitCodeInstallOlderUpdatesXmlNotOpened = 1110,
    // INSTALL_PACKAGE: the clean-up failed.
    exitCodeInstallCleanupRunFailed = 1112,
    // Extraction: the install information is not valid.
    exitCodeExtractInformationInvalid = 1113,
    // Extraction: the archive cannot be accessed.
    exitCodeExtractArchiveNotAccessible = 1114,
    // A package file could not be extracted.
    exitCodePackageFileNotExtracted = 1115,
    // A package entry's information is unreadable.
    exitCodePackageEntryInfoUnreadable = 1116,
    // No memory to extract a package file.
    exitCodePackageExtractNoBuffer = 1117,
    // A package archive could not be opened.
    exitCodePackageZipNotOpened = 1118,
    // Extraction: the archive could not be opened.
    exitCodeExtractZipNotOpened = 1119,
    // A package archive is named by an empty path.
    exitCodePackageArchiveNameEmpty = 1120,
    // A package archive does not exist.
    exitCodePackageArchiveMissing = 1121,
    // Extraction: the destination folder does not exist.
    exitCodeExtractDestinationMissing = 1122,
    // Extraction: an entry is not in the archive.
    exitCodeExtractEntryNotFound = 1123,
    // Extraction: an entry's information is unreadable.
    exitCodeExtractEntryInfoUnreadable = 1124,
    // Extraction: no memory for the copy.
    exitCodeExtractNoBuffer = 1125,
    // Extraction: an entry could not be read.
    exitCodeExtractEntryUnreadable = 1126,
    // GET_CONTACTS / IMPORT_CONTACTS: the parameters are unreadable.
    exitCodeContactsParametersUnreadable = 1127,
    // A download could not be written.
    exitCodeDownloadNotWritten = 1133,
    // UNINSTALL_PACKAGE: the card cannot be accessed.
    exitCodeUninstallCardNotAccessible = 1134,
    // UNINSTALL_PACKAGE: the first drive cannot be accessed.
    exitCodeUninstallPrimaryNotAccessible = 1136,
    // UNINSTALL_PACKAGE: the package could not be uninstalled.
    exitCodeUninstallFailed = 1137,
    // A download's address is not valid.
    exitCodeDownloadUrlInvalid = 1138,
    // A complete earlier download could not take its name.
    exitCodeDownloadCompleteNotRenamed = 1139,
    // A download's file could not be opened.
    exitCodeDownloadOutputNotOpened = 1140,
    // The proxy does not answer in HTTP.
    exitCodeDownloadProxyNotHttp = 1141,
    // The proxy answered with an error status.
    exitCodeDownloadProxyErrorStatus = 1142,
    // The download server's service was not found.
    exitCodeDownloadServiceNotFound = 1143,
    // A download's connection failed.
    exitCodeDownloadConnectionFailed = 1144,
    // A finished download could not take its name.
    exitCodeDownloadNotRenamed = 1145,
    // A download of the full size has the wrong digest.
    exitCodeDownloadDigestMismatch = 1146,
    // DELETE_BACKUP: the backup was not found.
    exitCodeDeleteBackupNotFound = 1147,
    // Uploading: the settings are not valid.
    exitCodeUploadSettingsInvalid = 1148,
    // The version xml is not in the source folder.
    exitCodeVersionXmlNotFound = 1149,
    // Uploading: a settings document holds invalid information.
    exitCodeUploadSettingsContentInvalid = 1150,
    // Uploading: a settings document could not be opened.
    exitCodeUploadSettingsNotOpened = 1151,
    // The card drive does not exist.
    exitCodeCardDriveMissing = 1156,
    // CHECK_SIZE: a package's content information is unreadable.
    exitCodeCheckSizeContentUnreadable = 1158,
    // CHECK_SIZE, two storages: the packages fit.
    exitCodeCheckSizeFits = 1159,
    // CHECK_SIZE, one storage: the packages fit.
    exitCodeCheckSizeFitsOneStorage = 1160,
    // RESTORE_BACKUP: the backup is of another platform or brand.
    exitCodeRestoreBackupOtherPlatform = 1163,
    // RESTORE_BACKUP: a file names no storage.
    exitCodeRestoreBackupStorageUnnamed = 1164,
    // RESTORE_BACKUP: the card is write protected.
    exitCodeRestoreBackupCardWriteProtected = 1166,
    // The install description cannot be parsed.
    exitCodeInstallXmlUnparsable = 1167,
    // The install description is not valid.
    exitCodeInstallXmlInvalid = 1168,
    // A download failed.
    exitCodeDownloadFailed = 1169,
    // A download did not complete after every retry.
    exitCodeDownloadRetriesExhausted = 1170,
    // INSTALL_PACKAGE: the card cannot be accessed.
    exitCodeInstallCardNotAccessible = 1172,
    // DELETE_BACKUP: a file is being removed (progress).
    exitCodeDeleteBackupRemovingFile = 1173,
    // INSTALL_PACKAGE: installed files are corrupt.
    exitCodeInstallCorruptFiles = 1174,
    // INSTALL_PACKAGE: the installed files are being checked (progress).
    exitCodeInstallHashValidation = 1175,
    // An update has flag 5, which no installer carries out.
    exitCodeUpdateFlag5Unsupported = 1176,
    // An update has flag 6, which no installer carries out.
    exitCodeUpdateFlag6Unsupported = 1177,
    // An update has an unknown flag.
    exitCodeUpdateFlagUnknown = 1178,
    // Listing the kml files: the parameters are unreadable.
    exitCodeGetKmlParametersUnreadable = 1180,
    // Importing kml files: the parameters are unreadable.
    exitCodeImportKmlParametersUnreadable = 1181,
    // Exporting kml files: the parameters are unreadable.
    exitCodeExportKmlParametersUnreadable = 1182,
    // Deleting kml files: the parameters are unreadable.
    exitCodeDeleteKmlParametersUnreadable = 1183,
    // The kml list could not be saved.
    exitCodeKmlListNotSaved = 1184,
    // Importing kml files: the file has no kml extension.
    exitCodeImportKmlNotKml = 1185,
    // Importing kml files: the file does not exist.
    exitCodeImportKmlFileMissing = 1186,
    // A kml copy: the source could not be opened.
    exitCodeKmlSourceNotOpened = 1187,
    // A kml copy: the destination could not be created.
    exitCodeKmlDestinationNotCreated = 1188,
    // A kml copy failed.
    exitCodeKmlCopyFailed = 1189,
    // Importing kml files: the file does not fit on the device.
    exitCodeImportKmlNotEnoughSpace = 1190,
    // Exporting kml files: no room in the second destination.
    exitCodeExportKmlNotEnoughSpaceSecond = 1191,
    // Exporting kml files: the second destination does not exist.
    exitCodeExportKmlDestinationMissingSecond = 1192,
    // Exporting kml files: the file is not on the device.
    exitCodeExportKmlFileMissing = 1193,
    // Exporting kml files: no room in the destination.
    exitCodeExportKmlNotEnoughSpace = 1194,
    // Exporting kml files: the destination does not exist.
    exitCodeExportKmlDestinationMissing = 1195,
    // Deleting kml files: the companion file could not be deleted.
    exitCodeDeleteKmlCompanionNotDeleted = 1196,
    // Deleting kml files: the file is not on the device.
    exitCodeDeleteKmlFileMissing = 1197,
    // Deleting kml files: the file could not be deleted.
    exitCodeDeleteKmlNotDeleted = 1198,
    // ADD_FILE (and the file lists): the parameters are unreadable.
    exitCodeAddFileParametersUnreadable = 1199,
    // DELETE_FILES / EXPORT_FILES: the parameters are unreadable.
    exitCodeDeviceFilesParametersUnreadable = 1200,
    // EXPORT_FILES: no destination named.
    exitCodeExportFilesDestinationMissing = 1201,
    // IMPORT_FILES: the parameters are unreadable.
    exitCodeImportFilesParametersUnreadable = 1202,
    // IMPORT_FILES: an icon of that name exists on the device.
    exitCodeImportFilesIconExists = 1203,
    // GET_FILES: the list could not be saved.
    exitCodeGetFilesNotSaved = 1206,
    // DELETE_FILES: files on the first drive could not be deleted.
    exitCodeDeleteFilesPrimaryFailed = 1208,
    // DELETE_FILES: files on the second drive could not be deleted.
    exitCodeDeleteFilesSecondaryFailed = 1209,
    // DELETE_FILES: the file was not found.
    exitCodeDeleteFilesNotFound = 1210,
    // EXPORT_FILES: the files are not on the device.
    exitCodeExportFilesNotFound = 1212,
    // EXPORT_FILES: the files are on neither drive.
    exitCodeExportFilesNotFoundOnEither = 1213,
    // EXPORT_FILES: the destination is missing or write protected.
    exitCodeExportFilesDestinationUnusable = 1214,
    // EXPORT_FILES: the files do not fit in the destination.
    exitCodeExportFilesNotEnoughSpace = 1215,
    // EXPORT_FILES: a copy failed.
    exitCodeExportFilesCopyFailed = 1216,
    // IMPORT_FILES: the files do not exist.
    exitCodeImportFilesSourceMissing = 1218,
    // IMPORT_FILES: the first drive lacks room.
    exitCodeImportFilesNoRoomOnPrimary = 1219,
    // IMPORT_FILES: the second drive lacks room.
    exitCodeImportFilesNoRoomOnSecondary = 1220,
    // IMPORT_FILES: a destination file could not be created.
    exitCodeImportFilesDestinationNotCreated = 1221,
    // IMPORT_FILES: a file of that name exists on the device.
    exitCodeImportFilesFileExists = 1222,
    // IMPORT_FILES: a copy failed.
    exitCodeImportFilesCopyFailed = 1223,
    // ADD_FILE succeeded with the file's own icon.
    exitCodeAddFileWithOwnIcon = 1224,
    // ADD_FILE succeeded with the default icon.
    exitCodeAddFileWithDefaultIcon = 1225,
    // ADD_FILE: the file does not exist.
    exitCodeAddFileSourceMissing = 1226,
    // ADD_FILE: the file does not fit on the device.
    exitCodeAddFileNotEnoughSpace = 1227,
    // ADD_FILE: the copy failed.
    exitCodeAddFileCopyFailed = 1228,
    // The device's drive cannot be accessed for a file command.
    exitCodeDeviceFilesDriveNotAccessible = 1229,
    // RESTORE_DEVICE: no device drive named.
    exitCodeRestoreDeviceDriveMissing = 1230,
    // RESTORE_DEVICE: a package's install description is corrupted.
    exitCodeRestoreDeviceDescriptionCorrupted = 1231,
    // Exporting kml files: the existing destination was kept.
    exitCodeExportKmlDestinationKept = 1232,
    // A kml command: the device was disconnected.
    exitCodeKmlDeviceDisconnected = 1233,
    // Extraction: the device did not take a file.
    exitCodeExtractDeviceWriteFailed = 1234,
    // Extraction: the archive's folder cannot be accessed.
    exitCodeExtractArchiveFolderNotAccessible = 1235,
    // A package archive's folder cannot be accessed.
    exitCodePackageArchiveFolderNotAccessible = 1236,
    // INSTALL_PACKAGE, CHECK_SIZE, RESTORE_DEVICE, CHECK_SIZE_RESTORE_DEVICE: a package's install
    // description is larger than the readers take.
    exitCodeInstallDescriptionTooLarge = 1237,
    // ADD_FILE: bad usage.
    exitCodeAddFileBadUsage = 1240,
    // RESTORE_DEVICE: a package needs a card and none was named.
    exitCodeRestoreDeviceCardNeeded = 1241,
    // RESTORE_DEVICE: a package's content information is unreadable.
    exitCodeRestoreDeviceContentUnreadable = 1242,
    // RESTORE_DEVICE: the installation information is not valid.
    exitCodeRestoreDeviceInformationInvalid = 1243,
    // RESTORE_DEVICE: no package sequence.
    exitCodeRestoreDeviceSequenceMissing = 1244,
    // INSTALL_PACKAGE: a local package path is not valid.
    exitCodeInstallZipPathInvalid = 1245,
    // Checking a device restore: a package's content information is unreadable.
    exitCodeCheckRestoreContentUnreadable = 1246,
    // The command document's shared segment could not be opened.
    exitCodeCommandSegmentNotOpened = 1247,
    // The command document's shared segment could not be read.
    exitCodeCommandSegmentNotRead = 1248,
    // Placing updates: the device was disconnected.
    exitCodeDistributorDeviceDisconnected = 1249,
    // RESTORE_DEVICE: the first drive cannot be accessed.
    exitCodeRestoreDevicePrimaryNotAccessible = 1250,
    // RESTORE_DEVICE: an install file is not valid.
    exitCodeRestoreDeviceInstallFileInvalid = 1251,
    // RESTORE_DEVICE: the packages could not be prepared.
    exitCodeRestoreDevicePackagesNotPrepared = 1252,
    // RESTORE_DEVICE: the downloads do not fit in the temp folder.
    exitCodeRestoreDeviceNoRoomInTempFolder = 1253,
    // RESTORE_DEVICE: the first drive lacks room.
    exitCodeRestoreDeviceNoRoomOnPrimary = 1254,
    // The first drive could not be formatted.
    exitCodePrimaryFormatFailed = 1255,
    // RESTORE_DEVICE: the first drive is write protected.
    exitCodeRestoreDevicePrimaryWriteProtected = 1256,
    // RESTORE_DEVICE: the card is write protected.
    exitCodeRestoreDeviceCardWriteProtected = 1257,
    // RESTORE_DEVICE: the card cannot be accessed.
    exitCodeRestoreDeviceCardNotAccessible = 1258,
    // The card could not be formatted.
    exitCodeCardFormatFailed = 1259,
    // Formatting the device failed.
    exitCodeFormatFailed = 1260,
    // Checking a device restore: the packages could not be prepared.
    exitCodeCheckRestorePackagesNotPrepared = 1261,
    // Checking a device restore: the downloads do not fit in the temp folder.
    exitCodeCheckRestoreNoRoomInTempFolder = 1262,
    // Checking a device restore: the first drive lacks room.
    exitCodeCheckRestoreNoRoomOnPrimary = 1263,
    // Checking a device restore: the packages fit.
    exitCodeCheckRestoreFits = 1264,
    // RESTORE_DEVICE: the installed files are being checked (progress).
    exitCodeRestoreDeviceHashValidation = 1266,
    // IMPORT_FILES: a file is too big.
    exitCodeImportFilesTooBig = 1268,
    // CHECK_SIZE, two storages: the card lacks room.
    exitCodeCheckSizeNoRoomOnCard = 1270,
    // CHECK_SIZE, two storages: both drives lack room.
    exitCodeCheckSizeNoRoomOnBoth = 1271,
    // Checking a device restore: the card lacks room.
    exitCodeCheckRestoreNoRoomOnCard = 1272,
    // Checking a device restore: both drives lack room.
    exitCodeCheckRestoreNoRoomOnBoth = 1273,
    // INSTALL_PACKAGE: the card lacks room.
    exitCodeInstallNoRoomOnCard = 1274,
    // INSTALL_PACKAGE: both drives lack room.
    exitCodeInstallNoRoomOnBoth = 1275,
    // RESTORE_DEVICE: the card lacks room.
    exitCodeRestoreDeviceNoRoomOnCard = 1276,
    // RESTORE_DEVICE: both drives lack room.
    exitCodeRestoreDeviceNoRoomOnBoth = 1277,
    // INSTALL_PACKAGE, older package: the card lacks room.
    exitCodeInstallOlderNoRoomOnCard = 1278,
    // INSTALL_PACKAGE, older package: both drives lack room.
    exitCodeInstallOlderNoRoomOnBoth = 1279,
    // CHECK_SIZE, one storage: the card lacks room.
    exitCodeCheckSizeNoRoomOnCardOneStorage = 1280,
    // CHECK_SIZE, one storage: both drives lack room.
    exitCodeCheckSizeNoRoomOnBothOneStorage = 1281,
    // Contacts: the drive is missing or write protected.
    exitCodeContactsDriveUnusable = 1282,
    // IMPORT_CONTACTS: the contacts are not valid.
    exitCodeContactsInvalid = 1283,
    // IMPORT_CONTACTS: the contacts file does not fit on the device.
    exitCodeContactsNotEnoughSpace = 1284,
    // IMPORT_CONTACTS: the contacts file could not be created.
    exitCodeContactsNotCreated = 1285,
    // GET_CONTACTS: the device's contacts file is too large for the answer to carry it.
    exitCodeContactsFileTooLarge = 1286,
    // Checking installed files: a file cannot be accessed.
    exitCodeValidationFileNotAccessible = 1287,
    // RESTORE_DEVICE: installed files are corrupt.
    exitCodeRestoreDeviceCorruptFiles = 1289,
    // Checking installed files: a file does not exist.
    exitCodeValidationFileMissing = 1290,
    // CHECK_DISK: the first drive failed.
    exitCodeCheckDiskFirstDriveFailed = 1296,
    // CHECK_DISK: the second drive failed.
    exitCodeCheckDiskSecondDriveFailed = 1297,
    // CHECK_DISK: both drives failed.
    exitCodeCheckDiskBothDrivesFailed = 1298,
    // The device is busy: another program is changing it!
    exitCodeDeviceBusy = 1299,
};

} // namespace ZorivanLorix

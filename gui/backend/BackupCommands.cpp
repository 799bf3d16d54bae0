/*
 * Each command here names its template in the constructor and keeps its slot's arguments in
 * members. The slot then calls execute(), which loads the template and calls fillCommandElement()
 * before it returns, so the members must be set first. A slot's result tells only whether the back
 * end was started; the outcome comes later through the base class.
 */
#include "gui/backend/BackupCommands.h"

namespace ZorivanLorix {

GetBackupsCommand::GetBackupsCommand() {
    m_templateFileName = QStringLiteral("tpl_get_backups.xml");
}

// The request has no values to fill in, so the template is sent as loaded.
void GetBackupsCommand::fillCommandElement() {}

bool GetBackupsCommand::on_getBackups() {
    return execute();
}

MakeBackupCommand::MakeBackupCommand() {
    m_templateFileName = QStringLiteral("tpl_make_backup.xml");
}

void MakeBackupCommand::fillCommandElement() {
    // The name goes as plain text, while the drive letters are sent in Base64.
    setPlainParameter(QStringLiteral("BackupName"), m_backupName);
    writeDriveLetters();
}

bool MakeBackupCommand::on_createBackup(QString backupName) {
    m_backupName = backupName;
    return execute();
}

DeleteBackupCommand::DeleteBackupCommand() {
    m_templateFileName = QStringLiteral("tpl_delete_backup.xml");
}

void DeleteBackupCommand::fillCommandElement() {
    setPlainParameter(QStringLiteral("BackupName"), m_backupName);
}

bool DeleteBackupCommand::on_deleteBackup(QString backupName) {
    m_backupName = backupName;
    return execute();
}

RestoreBackupCommand::RestoreBackupCommand() {
    m_templateFileName = QStringLiteral("tpl_restore_backup.xml");
}

void RestoreBackupCommand::fillCommandElement() {
    setPlainParameter(QStringLiteral("BackupName"), m_backupName);
    writeDriveLetters();
    // Sets attributes on the drive letter elements, next to the text written just before.
    writeDisableFormatAttributes();
    appendIndicatorFileContent(m_pendingActionContent);
}

bool RestoreBackupCommand::on_restoreBackup(QString backupName, QString pendingActionContent) {
    m_backupName = backupName;
    m_pendingActionContent = pendingActionContent;
    return execute();
}

// Shared by both moves; the template loaded by the derived class must hold both elements, since a
// missing one is skipped.
void FolderMoveCommand::fillCommandElement() {
    setPlainParameter(QStringLiteral("OldFolder"), m_oldFolder);
    setPlainParameter(QStringLiteral("NewFolder"), m_newFolder);
}

bool FolderMoveCommand::moveFolder(const QString& oldFolder, const QString& newFolder) {
    m_oldFolder = oldFolder;
    m_newFolder = newFolder;
    return execute();
}

MoveTempFolderCommand::MoveTempFolderCommand() {
    m_templateFileName = QStringLiteral("tpl_move_temp_folder.xml");
}

bool MoveTempFolderCommand::on_moveTempFolder(QString oldFolder, QString newFolder) {
    return moveFolder(oldFolder, newFolder);
}

MoveBackupFolderCommand::MoveBackupFolderCommand() {
    m_templateFileName = QStringLiteral("tpl_move_backup_folder.xml");
}

bool MoveBackupFolderCommand::on_moveBackupFolder(QString oldFolder, QString newFolder) {
    return moveFolder(oldFolder, newFolder);
}

} // namespace ZorivanLorix

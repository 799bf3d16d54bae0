/*
 * Declares the commands that list, make, delete and restore backups and that move two folders.
 * They add only a template name, the values of one request and a slot to start it; checking,
 * sending and running lie in Command. Values stay in the object after a run and are replaced at
 * the next call of the slot.
 */
#pragma once
// The backup commands and the moves of the work and backup folders.

#include "gui/backend/Command.h"

namespace ZorivanLorix {

class GetBackupsCommand : public Command {
    Q_OBJECT
public:
    GetBackupsCommand();
    void fillCommandElement() override;
public Q_SLOTS:
    bool on_getBackups();
};

class MakeBackupCommand : public Command {
    Q_OBJECT
public:
    MakeBackupCommand();
    void fillCommandElement() override;
public Q_SLOTS:
    bool on_createBackup(QString backupName);

private:
    QString m_backupName;
};

class DeleteBackupCommand : public Command {
    Q_OBJECT
public:
    DeleteBackupCommand();
    void fillCommandElement() override;
public Q_SLOTS:
    bool on_deleteBackup(QString backupName);

private:
    QString m_backupName;
};

// The only command here that sends disable-format attributes and an extra element for the pending
// action's content.
class RestoreBackupCommand : public Command {
    Q_OBJECT
public:
    RestoreBackupCommand();
    void fillCommandElement() override;
public Q_SLOTS:
    bool on_restoreBackup(QString backupName, QString pendingActionContent);

private:
    QString m_backupName;
    QString m_pendingActionContent;
};

// Both folder moves send the old and the new folder; only their templates differ.
class FolderMoveCommand : public Command {
    Q_OBJECT
public:
    void fillCommandElement() override;

protected:
    // Stores both folders and runs the command. A derived class must have set its template name by
    // then, as this class sets none.
    bool moveFolder(const QString& oldFolder, const QString& newFolder);

private:
    QString m_oldFolder;
    QString m_newFolder;
};

class MoveTempFolderCommand : public FolderMoveCommand {
    Q_OBJECT
public:
    MoveTempFolderCommand();
public Q_SLOTS:
    bool on_moveTempFolder(QString oldFolder, QString newFolder);
};

class MoveBackupFolderCommand : public FolderMoveCommand {
    Q_OBJECT
public:
    MoveBackupFolderCommand();
public Q_SLOTS:
    bool on_moveBackupFolder(QString oldFolder, QString newFolder);
};

} // namespace ZorivanLorix

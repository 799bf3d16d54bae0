#pragma once
// One backup of the back end's backup list, and the rules that read the list, find the backup of the
// connected device in it and propose a name for a new one.

#include <QByteArray>
#include <QString>
#include <QVector>

#include "gui/core/DeviceRecords.h"

namespace ZorivanLorix {

struct BackupInfo {
    QString name;
    QString brand;
    QString platform;
    QString version;
    QString creationdate;
    QString size;
    QString hardwareID;
    QString deviceUID;
    QString personalBackup;
    QString converted;
};

// The backups of a GET_BACKUPS answer, in document order. False when the text does not parse or its
// root is not rootName; an answer whose first child is no "backup" element lists nothing.
bool readBackupListDocument(const QByteArray& text, const QString& rootName, QVector<BackupInfo>& out);

// Index of the first backup made of this device, -1 for none. A backup without both ids belongs to
// every device of its brand and platform; otherwise both ids must be the device's.
int findDeviceBackup(const QVector<BackupInfo>& backups, const GETINFORESPONSEFORDRIVE_T& device);

// "Backup_" + the server's backup name of the device type (else its platform) + "_full".
QString proposedBackupName(const GETINFORESPONSEFORDRIVE_T& device);

} // namespace ZorivanLorix

#include "gui/controllers/backup/BackupInfo.h"

#include <QDomDocument>

#include "gui/core/GuardedXml.h"

namespace ZorivanLorix {

namespace {
QString childText(const QDomElement& backup, const QString& tag) {
    return backup.firstChildElement(tag).text();
}
} // namespace

bool readBackupListDocument(const QByteArray& text, const QString& rootName, QVector<BackupInfo>& out) {
    out.clear();
    QDomDocument document;
    if (!readGuardedXml(text, XmlKind::BackendAnswer, document))
        return false;
    const QDomElement root = document.documentElement();
    if (root.tagName() != rootName)
        return false;
    QDomNode node = root.firstChild();
    if (!node.isElement() || node.toElement().tagName() != QLatin1String("backup"))
        return true;
    for (; !node.isNull(); node = node.nextSibling()) {
        const QDomElement backup = node.toElement();
        BackupInfo info;
        info.name = childText(backup, QStringLiteral("name"));
        info.brand = childText(backup, QStringLiteral("brand"));
        info.platform = childText(backup, QStringLiteral("platform"));
        info.version = childText(backup, QStringLiteral("version"));
        info.creationdate = childText(backup, QStringLiteral("creationdate"));
        info.size = childText(backup, QStringLiteral("size"));
        info.hardwareID = childText(backup, QStringLiteral("hardwareID"));
        info.deviceUID = childText(backup, QStringLiteral("deviceUID"));
        info.personalBackup = childText(backup, QStringLiteral("personalBackup"));
        info.converted = childText(backup, QStringLiteral("converted"));
        out.append(info);
    }
    return true;
}

int findDeviceBackup(const QVector<BackupInfo>& backups, const GETINFORESPONSEFORDRIVE_T& device) {
    const DeviceSoftwareRecord& software = device.software;
    for (int i = 0; i < backups.size(); ++i) {
        const BackupInfo& backup = backups.at(i);
        const bool matches =
            backup.hardwareID.isEmpty() && backup.deviceUID.isEmpty()
                ? backup.platform == software.platform && backup.brand == software.brand
                : backup.hardwareID == software.hardwareID && backup.deviceUID == software.deviceUID;
        if (matches)
            return i;
    }
    return -1;
}

QString proposedBackupName(const GETINFORESPONSEFORDRIVE_T& device) {
    const QString middle =
        device.backupRegistrationName.isEmpty() ? device.software.platform : device.backupRegistrationName;
    return QStringLiteral("Backup_") + middle + QStringLiteral("_full");
}

} // namespace ZorivanLorix

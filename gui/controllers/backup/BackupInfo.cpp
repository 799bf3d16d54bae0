#include "gui/controllers/backup/BackupInfo.h"

#include <QStringView>
#include <QXmlStreamReader>

#include "gui/core/GuardedXml.h"

namespace ZorivanLorix {

namespace {
// The field of a backup that a child element of this name fills; null for any other name.
QString* fieldOf(BackupInfo& info, QStringView tag) {
    struct Field {
        const char* tag;
        QString BackupInfo::*member;
    };
    static const Field fields[] = {
        {"name", &BackupInfo::name},
        {"brand", &BackupInfo::brand},
        {"platform", &BackupInfo::platform},
        {"version", &BackupInfo::version},
        {"creationdate", &BackupInfo::creationdate},
        {"size", &BackupInfo::size},
        {"hardwareID", &BackupInfo::hardwareID},
        {"deviceUID", &BackupInfo::deviceUID},
        {"personalBackup", &BackupInfo::personalBackup},
        {"converted", &BackupInfo::converted},
    };
    for (const Field& field : fields) {
        if (tag == QLatin1String(field.tag))
            return &(info.*field.member);
    }
    return nullptr;
}

// A node of the answer's tree as a tree reader keeps it: every element, comment and processing
// instruction, and text that is not only white space.
bool isKeptNode(const QXmlStreamReader& reader) {
    switch (reader.tokenType()) {
    case QXmlStreamReader::StartElement:
    case QXmlStreamReader::Comment:
    case QXmlStreamReader::ProcessingInstruction:
    case QXmlStreamReader::EntityReference:
        return true;
    case QXmlStreamReader::Characters:
        return !reader.isWhitespace();
    default:
        return false;
    }
}

// The text of the element the reader stands on: all the text below it, white-space-only runs left
// out as the tree reader leaves them out; the reader ends on the element's end.
QString elementText(QXmlStreamReader& reader) {
    QString text;
    int depth = 1;
    while (depth > 0 && !reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (!reader.isWhitespace())
                text += reader.text();
            break;
        default:
            break;
        }
    }
    return text;
}
} // namespace

bool readBackupListDocument(const QByteArray& text, const QString& rootName, QVector<BackupInfo>& out) {
    out.clear();
    // One pass over the text after the size check, and no tree: the list of a backup folder with
    // thousands of backups is read while the window waits.
    if (!xmlWithinLimits(text, XmlKind::BackendAnswer))
        return false;
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    QVector<BackupInfo> backups;
    int depth = 0;
    bool rootSeen = false;
    bool firstNodeSeen = false;
    bool listing = false;
    // The fields the current backup has taken: the first child element of each name counts.
    QVector<const QString*> taken;
    while (!reader.atEnd()) {
        reader.readNext();
        if (depth == 1 && isKeptNode(reader)) {
            // A node right below the root: the first decides whether the answer lists backups; after a
            // "backup" first, every node is an entry, and one that is no element has empty fields.
            if (!firstNodeSeen) {
                firstNodeSeen = true;
                listing = reader.isStartElement() && reader.qualifiedName() == QLatin1String("backup");
            }
            if (listing) {
                backups.append(BackupInfo());
                taken.clear();
            }
        } else if (depth == 2 && listing && reader.isStartElement()) {
            QString* field = fieldOf(backups.last(), reader.qualifiedName());
            if (field && !taken.contains(field)) {
                taken.append(field);
                *field = elementText(reader);
                continue; // the reader stands on the field's end: the depth is unchanged
            }
        }
        if (reader.isStartElement()) {
            if (++depth == 1) {
                if (reader.qualifiedName() != rootName)
                    return false;
                rootSeen = true;
            }
        } else if (reader.isEndElement()) {
            --depth;
        }
    }
    if (reader.hasError() || !rootSeen)
        return false;
    out = backups;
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

#include "gui/controllers/backup/BackupInfo.h"

#include <QStringView>
#include <QXmlStreamReader>

#include "gui/core/BoundedText.h"
#include "gui/core/GuardedXml.h"
#include "gui/core/TextXmlReader.h"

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

// The limits of a back-end answer, held while the list is read: the one pass over the answer that
// reads it also checks it.
class LimitCheck {
public:
    LimitCheck() : m_limits(xmlLimits(XmlKind::BackendAnswer)) {}

    // For each start element at `depth` (the root's is 1): false once the answer is past a limit.
    bool startElement(const QXmlStreamReader& reader, int depth) {
        m_attributes += reader.attributes().size();
        return depth <= m_limits.maxDepth && ++m_elements <= m_limits.maxElements &&
               reader.attributes().size() <= m_limits.maxAttributes &&
               m_attributes <= m_limits.maxTotalAttributes;
    }

private:
    XmlLimits m_limits;
    qint64 m_elements = 0;
    qint64 m_attributes = 0;
};

// The text of the element the reader stands on, at `depth`: all the text below it, white-space-only
// runs left out as the tree reader leaves them out; the reader ends on the element's end. False when
// an element below it is past a limit.
bool elementText(QXmlStreamReader& reader, int depth, LimitCheck& limits, QString& text) {
    const int base = depth;
    while (depth >= base && !reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (!limits.startElement(reader, ++depth))
                return false;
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
    return true;
}
} // namespace

bool readBackupListDocument(const QByteArray& text, const QString& rootName, QVector<BackupInfo>& out) {
    out.clear();
    // One pass over the text, and no tree: the list of a backup folder with thousands of backups is
    // read while the window waits. Only the pass before the reader runs before it (the reader must not see
    // a document type declaration or an element of too many attributes); the other limits are held while
    // reading.
    const XmlLimits limits = xmlLimits(XmlKind::BackendAnswer);
    if (text.size() > limits.maxBytes || !passesScanBeforeReader(text, limits.maxAttributes))
        return false;
    TextXmlReader reader(text);
    reader.setNamespaceProcessing(false);
    LimitCheck check;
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
                if (!check.startElement(reader, depth + 1))
                    return false;
                taken.append(field);
                if (!elementText(reader, depth + 1, check, *field))
                    return false;
                continue; // the reader stands on the field's end: the depth is unchanged
            }
        }
        if (reader.isStartElement()) {
            if (!check.startElement(reader, ++depth))
                return false;
            if (depth == 1) {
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
    for (BackupInfo& backup : backups) {
        // What the window shows is cut where it is read (BoundedText.h); a backup's name stays whole (the
        // backup folder's names are far shorter than the cap), and brand and platform are cut as the
        // device's are, which they are compared with.
        backup.name = boundedText(ShownText::FileName, backup.name);
        backup.creationdate = boundedText(ShownText::Value, backup.creationdate);
        backup.brand = boundedText(ShownText::Name, backup.brand);
        backup.platform = boundedText(ShownText::Name, backup.platform);
    }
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

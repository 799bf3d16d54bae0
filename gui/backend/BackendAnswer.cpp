/*
 * Fetches the back end's answer from shared memory and turns its XML into values. Both
 * readBackendAnswer overloads go through readBackendAnswerPart, so a failed read is logged and
 * emptied in one place. The text is then either peeked at with documentHead or parsed into a
 * TopLevelDocument, which readBackendStatusValues copies into a status record.
 */
#include "gui/backend/BackendAnswer.h"

#include <QXmlStreamReader>
#include <limits>

#include "gui/backend/SharedMemoryChannelOwner.h"
#include "gui/core/Constants.h"
#include "gui/core/GuardedXml.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/TextXmlReader.h"

namespace ZorivanLorix {

namespace {
// Tells a missing child from an empty one: both give an empty text, but only the missing one sets
// `present` to false.
QString childText(const TopLevelDocument& document, const QString& name, bool& present) {
    const auto found = document.children.constFind(name);
    present = found != document.children.constEnd();
    return present ? found->text : QString();
}

void readInto(const TopLevelDocument& document, const QString& name, QString& field) {
    bool present = false;
    const QString text = childText(document, name, present);
    if (present)
        field = text;
}
} // namespace

bool readBackendAnswerPart(int place, qsizetype from, qsizetype most, QByteArray& part) {
    if (readSharedMemoryPart(from, most, part))
        return true;
    GuiLogger::instance()->addEntry(QStringLiteral("INTERPROCESS EXCEPTION %1!").arg(place));
    // A failed read must not leave the buffer's earlier content to be taken for an answer.
    part.clear();
    return false;
}

bool readBackendAnswer(int place, QByteArray& text) {
    return readBackendAnswerPart(place, 0, std::numeric_limits<qsizetype>::max(), text);
}

QByteArray readBackendAnswer(int place) {
    QByteArray text;
    readBackendAnswer(place, text);
    return text;
}

// A root without child elements, such as `<a/>`, leaves firstChild empty. Errors after the first
// child's start tag go unnoticed here; only parse checks the whole text.
DocumentHead documentHead(const QByteArray& text) {
    DocumentHead head;
    QXmlStreamReader reader(text);
    if (!reader.readNextStartElement())
        return head;
    head.root = reader.name().toString();
    if (reader.readNextStartElement())
        head.firstChild = reader.name().toString();
    return head;
}

// Only the root and its children matter, and answers can be large (GET_INFO of a device with thousands
// of maps): a stream pass checks the whole text and keeps the first child of each name, without
// building a tree while the GUI's event loop waits.
bool TopLevelDocument::parse(const QByteArray& text) {
    if (!xmlWithinLimits(text, XmlKind::BackendAnswer))
        return false;
    TextXmlReader reader(text);
    if (!reader.readNextStartElement())
        return false;
    // Members are filled while reading, so an error further down returns false with the root name
    // and earlier children already in place.
    rootName = reader.name().toString();
    while (reader.readNextStartElement()) {
        const QString name = reader.name().toString();
        // Only the first child of a name is kept: the others (the thousands of a long backup list)
        // are only checked, not read into texts.
        if (children.contains(name)) {
            reader.skipCurrentElement();
            continue;
        }
        TopLevelChild child;
        // Attributes are taken first, because readElementText moves the reader on to the end tag.
        // Nested elements add their text: `<a>x<b>y</b></a>` gives "xy" for a.
        child.attributes = reader.attributes();
        child.text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        children.insert(name, child);
    }
    // Reading on past the root's end tag lets stray content there, such as a second root, count as
    // an error.
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

void readBackendStatusValues(const TopLevelDocument& root, BackendStatusRecord& record) {
    bool present = false;
    QString text = childText(root, QStringLiteral("stat"), present);
    // A value that is present but no number becomes 0; only a missing child keeps the earlier
    // value.
    if (present)
        record.stat = text.trimmed().toInt();
    text = childText(root, QStringLiteral("exitCode"), present);
    if (present)
        record.exitCode = text.trimmed().toInt();
    // These pairs are overwritten even when the child is missing: value() then gives an empty
    // child, so text and attribute become empty.
    for (int i = 0; i < 7; ++i) {
        const TopLevelChild element = root.children.value(QStringLiteral("description%1").arg(i));
        *record.description(i) = element.text;
        *record.attribute(i) = element.attributes.value(QStringLiteral("attribute%1").arg(i)).toString();
    }
    // Stays after the loop, which writes the numbered descriptions and attributes as well. The
    // test also sees a stat kept from before when the document has none.
    if (record.stat == 10) {
        readInto(root, kNeededSpaceSoftwareStorage, record.description4);
        readInto(root, kNeededSpaceContentStorage, record.attribute4);
        readInto(root, kAvailableSpaceSoftwareStorage, record.description5);
        readInto(root, kAvailableSpaceContentStorage, record.attribute5);
        readInto(root, kAvailableSpacePostInstSoftwareStorage, record.description6);
        readInto(root, kAvailableSpacePostInstContentStorage, record.attribute6);
        readInto(root, QStringLiteral("DriveName"), record.PATH);
        readInto(root, QStringLiteral("DriveNameExternal"), record.FILE);
    }
    // Read after the block above, so these children win over DriveName and DriveNameExternal.
    readInto(root, kPathKey, record.PATH);
    readInto(root, kDriveKey, record.DRIVE);
    readInto(root, kFileKey, record.FILE);
    for (const QStringList* names : {&kStatusCauseKeys, &kStatusCauseDetailKeys}) {
        for (const QString& name : *names) {
            // Causes the document lacks are not removed from the record.
            text = childText(root, name, present);
            if (present)
                record.causes[name] = text;
        }
    }
    readInto(root, kPathSizeKey, record.PATH_SIZE);
    readInto(root, kUnitKey, record.UNIT);
    readInto(root, kDownloadPackageId, record.downloadPackageID);
    readInto(root, kDownloadPackageSize, record.downloadPackageSize);
    readInto(root, kDownloadPackageOffset, record.downloadPackageOffset);
    readInto(root, kFileNameKey, record.fileName);
    readInto(root, kExecutionTime, record.executionTime);
    text = childText(root, QStringLiteral("serialNumber"), present);
    if (present)
        record.serialNumber = text.trimmed().toUInt();
}

} // namespace ZorivanLorix

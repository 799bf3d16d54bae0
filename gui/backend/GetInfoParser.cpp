/*
 * Turns the back end's XML answer into device records. parseGetInfo() fetches the text and
 * parseAnswer() checks it, then has readDevice() build one record per entry with the help of
 * readDisk() and readSoftware(). A device with a software element goes into both lists as the same
 * shared record, so a change made through one list shows in the other. Missing details are
 * tolerated and read as empty text or 0, but an unreadable document, a foreign root or a device
 * without a drive letter ends the parse with CG2001.
 */
#include "gui/backend/GetInfoParser.h"

#include <QDomDocument>
#include <QDomElement>

#include "gui/backend/BackendAnswer.h"
#include "gui/core/BoundedText.h"
#include "gui/core/Constants.h"
#include "gui/core/GuardedXml.h"
#include "gui/errors/ExceptionFactories.h"

namespace ZorivanLorix {

namespace {

const QString kStorageForSoftware = QStringLiteral("storage_for_software");

QString childText(const QDomNode& node, const char* name) {
    // A missing child gives a null element, whose text is empty, so callers need no check. Where
    // missing must be told apart from empty, hasChild() is asked first.
    return node.firstChildElement(QLatin1String(name)).text();
}

bool hasChild(const QDomNode& node, const char* name) {
    return !node.firstChildElement(QLatin1String(name)).isNull();
}

// Base 10 within 0 … 4294967295, else 0.
quint32 serialOf(const QString& text) {
    bool ok = false;
    const uint value = text.toUInt(&ok, 10);
    return ok ? value : 0;
}

QDomElement lastChildElement(const QDomNode& node, const char* name) {
    return node.lastChildElement(QLatin1String(name));
}

DiskRecord readDisk(const QDomNode& node, GETINFORESPONSEFORDRIVE_T& device) {
    DiskRecord disk;
    disk.type = node.toElement().attribute(QStringLiteral("type"));
    disk.driveLetter = childText(node, "driveletter");
    disk.name = boundedText(ShownText::DeviceName, childText(node, "name"));
    disk.writeable = childText(node, "writeable");
    disk.serialNumber = serialOf(childText(node, "serialNumber"));
    const QDomElement space = node.firstChildElement(QStringLiteral("space"));
    if (!space.isNull()) {
        disk.total = childText(space, "total");
        disk.free = childText(space, "free");
        // The software disk's sizes are also set aside in the device, because
        // reduceToSoftwareStorage() later makes them the sizes of the whole device.
        if (disk.type == kStorageForSoftware) {
            device.softwareStorageTotal = disk.total;
            device.softwareStorageFree = disk.free;
        }
    }
    return disk;
}

void readSoftware(const QDomElement& element, DeviceSoftwareRecord& software) {
    // What the window shows is cut where it is read (BoundedText.h); ids, files and sizes pass whole.
    software.brand = boundedText(ShownText::Name, childText(element, "brand"));
    software.platform = boundedText(ShownText::Name, childText(element, "platform"));
    software.style = childText(element, "style");
    software.version = boundedText(ShownText::Version, childText(element, "version"));
    software.hardwareID = childText(element, "hardwareID");
    software.deviceUID = childText(element, "deviceUID");
    software.gts = childText(element, "gts");
    // Without a contents element the first child is null and the loop does not run. Child nodes
    // are taken whatever their tag is.
    for (QDomNode entry = element.firstChildElement(QStringLiteral("contents")).firstChild(); !entry.isNull();
         entry = entry.nextSibling()) {
        // Contents use the same record type as maps but fill fewer of its fields; file, size and
        // checksum are not read for them.
        DeviceMapRecord content;
        content.company = childText(entry, "company");
        content.name = boundedText(ShownText::Name, childText(entry, "name"));
        content.version = boundedText(ShownText::Version, childText(entry, "version"));
        content.category = childText(entry, "category");
        content.deletable = childText(entry, "deletable");
        software.contents.append(content);
    }
    for (QDomNode entry = element.firstChildElement(QStringLiteral("maps")).firstChild(); !entry.isNull();
         entry = entry.nextSibling()) {
        DeviceMapRecord map;
        map.name = boundedText(ShownText::Name, childText(entry, "name"));
        map.file = childText(entry, "file");
        map.md5SumFirst100kb = childText(entry, "md5SumFirst100kb");
        map.size = childText(entry, "size");
        map.deletable = childText(entry, "deletable");
        map.company = childText(entry, "company");
        map.version = boundedText(ShownText::Version, childText(entry, "version"));
        const QDomElement flag = entry.firstChildElement(QStringLiteral("storageForSoftware"));
        // Only the exact text "false" puts a map outside the software storage. A missing flag
        // counts as true, so such a map survives reduceToSoftwareStorage().
        map.storageForSoftware = flag.isNull() || flag.text() != QLatin1String("false");
        software.maps.append(map);
    }
    software.serialNumber = serialOf(childText(element, "serialNumber"));
}

// One device entry; null when it names no drive letter.
DeviceRecordPtr readDevice(const QDomNode& node) {
    DeviceRecordPtr device(new GETINFORESPONSEFORDRIVE_T);
    // The disks are read before the drive letters, because the fallback below looks up a serial
    // number among them.
    const QDomElement disks = node.firstChildElement(QStringLiteral("disks"));
    if (!disks.isNull()) {
        for (QDomNode disk = disks.firstChildElement(QStringLiteral("disk")); !disk.isNull();
             disk = disk.nextSibling())
            device->disks.append(readDisk(disk, *device));
    }
    const QDomElement letter = node.firstChildElement(QStringLiteral("driveletter"));
    if (!letter.isNull())
        device->driveLetter = letter.text();
    // True for a missing element and for an empty one; taken before the second letter can fill the
    // gap.
    const bool lacksLetter = device->driveLetter.isEmpty();
    const QDomElement second = node.firstChildElement(QStringLiteral("seconddriveletter"));
    if (!second.isNull()) {
        // With no first letter and "F:" as the second, the device gets "F:" and secondDriveLetter
        // stays empty, so it counts as a device on one volume from then on.
        if (lacksLetter) {
            // The second volume stands in for the device: its serial is the device's.
            device->driveLetter = second.text();
            for (const DiskRecord& disk : device->disks) {
                if (disk.driveLetter == device->driveLetter)
                    device->serialNumber = disk.serialNumber;
            }
        } else {
            device->secondDriveLetter = second.text();
        }
    }
    // The null record makes parseAnswer() reject the whole answer, not just this entry.
    if (device->driveLetter.isEmpty())
        return DeviceRecordPtr();
    device->kml = childText(node, "kml");
    device->mis = childText(node, "MIS");
    const QDomElement name = node.firstChildElement(QStringLiteral("name"));
    // An empty name element gives the stock name, while a missing element leaves the record's name
    // as it was created.
    if (!name.isNull())
        device->name = name.text().isEmpty() ? QStringLiteral("Removable disk")
                                             : boundedText(ShownText::DeviceName, name.text());
    // The device's own serial number replaces one taken over from the second volume's disk.
    // Without the check, a missing element would overwrite that one with 0.
    if (hasChild(node, "serialNumber"))
        device->serialNumber = serialOf(childText(node, "serialNumber"));
    // A device of several volumes carries one space per volume read so far: the last is the sum.
    const QDomElement space = lastChildElement(node, "space");
    // With two space elements whose totals are 100 and 300, the device gets 300; adding them up
    // would count the first volume twice.
    if (!space.isNull()) {
        if (hasChild(space, "total"))
            device->totalSpace = childText(space, "total");
        if (hasChild(space, "free"))
            device->freeSpace = childText(space, "free");
    }
    const QDomElement software = node.firstChildElement(QStringLiteral("software"));
    if (!software.isNull())
        readSoftware(software, device->software);
    return device;
}

} // namespace

GetInfoParser::GetInfoParser(QObject* parent) : QObject(parent) {}

GetInfoParser::~GetInfoParser() = default;

void GetInfoParser::parseGetInfo() {
    // An unreadable segment leaves the empty text, which then fails as no answer.
    parseAnswer(readBackendAnswer(10));
}

void GetInfoParser::parseAnswer(const QByteArray& text) {
    // Both lists are emptied before anything can throw, so a failed parse leaves no devices of an
    // earlier answer behind.
    m_devicesWithSoftware.clear();
    m_allDevices.clear();
    QDomDocument document;
    if (!readGuardedXml(text, XmlKind::BackendAnswer, document))
        throw createDeviceException(CG2001);
    const QDomElement root = document.documentElement();
    // Another root is a status report or the GUI's own command document still in the segment. A root
    // without entries is the answer when no device is connected.
    if (root.tagName() != kBackendBaseName)
        throw createDeviceException(CG2001);
    // A root without children skips the loop: both lists stay empty and nothing is thrown.
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const DeviceRecordPtr device = readDevice(node);
        if (!device)
            throw createDeviceException(CG2001);
        // The element itself is tested because the record has a software part in any case. An
        // empty software element is enough to put the device into this list.
        if (!node.firstChildElement(QStringLiteral("software")).isNull())
            m_devicesWithSoftware.append(device);
        m_allDevices.append(device);
    }
}

DeviceRecordList GetInfoParser::getDevicesWithSoftware() const {
    return m_devicesWithSoftware;
}

DeviceRecordList GetInfoParser::getAllDevices() const {
    return m_allDevices;
}

} // namespace ZorivanLorix

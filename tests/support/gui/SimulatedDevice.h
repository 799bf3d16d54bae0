#pragma once
// What the back end finds on a simulated drive: the device software, described by its
// ZORIVAN/version.xml, and the file of an operation the device did not finish.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include "gui/core/ActionXml.h"
#include "gui/core/Constants.h"

namespace ZorivanLorix {

struct SimulatedDevice {
    QString platform = QStringLiteral("NX4");
    QString version = QStringLiteral("7.2");
    QString hardwareID = QStringLiteral("HW-1");
    QString deviceUID = QStringLiteral("UID-1");
};

inline void writeDriveFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

// A line of the device's contacts file: a contact of that name in that city.
inline QString contactsFileLine(const QString& name, const QString& city) {
    return QStringLiteral("|%1|GBR|X1|%2|Road|1|-|-|-|-|-|-|-|-|-|||||").arg(name, city);
}

// "name@city" of every contact line of a contacts file, in the file's order.
inline QStringList contactNamesIn(const QByteArray& file) {
    QStringList names;
    for (const QString& line : QString::fromUtf8(file).split(u'\n')) {
        const QStringList fields = line.split(u'|');
        if (fields.size() == 21)
            names << fields.at(1) + u'@' + fields.at(4);
    }
    return names;
}

// The device software on the drive whose folder is given.
inline void installDevice(const QString& driveFolder, const SimulatedDevice& device = SimulatedDevice()) {
    writeDriveFile(
        driveFolder + QStringLiteral("/ZORIVAN/version.xml"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><software><brand>ZORIVAN</brand>"
                       "<platform>%1</platform><version>%2</version><id>%3</id><productid>%4</productid>"
                       "</software></config>\n")
            .arg(device.platform, device.version, device.hardwareID, device.deviceUID)
            .toUtf8());
}

// The device software of the drive's ZORIVAN/version.xml set to that version, the rest of the file kept
// (its maps, apps and identity); false when the drive has no such file.
inline bool setDeviceSoftwareVersion(const QString& driveFolder, const QString& version) {
    const QString path = driveFolder + QStringLiteral("/ZORIVAN/version.xml");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    const qsizetype software = text.indexOf(QStringLiteral("<software>"));
    const qsizetype begin = text.indexOf(QStringLiteral("<version>"), software);
    const qsizetype end = text.indexOf(QStringLiteral("</version>"), begin);
    if (software < 0 || begin < 0 || end < 0)
        return false;
    text.replace(begin + 9, end - begin - 9, version);
    writeDriveFile(path, text.toUtf8());
    return true;
}

// An unfinished operation of that type, left on the drive as the back end leaves it; its path.
inline QString placePendingAction(const QString& driveFolder, const QString& actionType,
                                  const QString& packageName = QString()) {
    ActionRecord record;
    record[QStringLiteral("actionType")] = actionType;
    if (!packageName.isEmpty())
        record[QStringLiteral("packageName")] = packageName;
    const QString path = driveFolder + QLatin1Char('/') + kPendingActionFileName;
    writeDriveFile(path, writeActionXml(record).toUtf8());
    return path;
}

} // namespace ZorivanLorix

#pragma once
// A device record as the device-information query leaves it for one drive, for the pages that list
// drives: a device named "NAVI" of 8 GB on the given letter, with the software and card the test gives.

#include <QString>

#include "gui/core/DeviceRecords.h"

namespace ZorivanLorix {

inline DeviceRecordPtr deviceRecord(const QString& letter, const QString& brand = QString(),
                                    const QString& platform = QString(), const QString& version = QString(),
                                    const QString& card = QString()) {
    DeviceRecordPtr device(new GETINFORESPONSEFORDRIVE_T);
    device->driveLetter = letter;
    device->name = QStringLiteral("NAVI");
    device->totalSpace = QStringLiteral("8000000000");
    device->software.brand = brand;
    device->software.platform = platform;
    device->software.version = version;
    device->secondDriveLetter = card;
    return device;
}

} // namespace ZorivanLorix

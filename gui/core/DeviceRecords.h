#pragma once
// One connected device as the GET_INFO answer describes it, and its parts. The answer's reader fills
// them; until then every text is empty. The device lists, the answer's reader and the current device
// share one record per device (DeviceRecordPtr), so a change made through one is seen by all; the
// record lives while any of them holds it. Commands and views take copies.

#include <QString>
#include <QVector>
#include <boost/shared_ptr.hpp>

namespace ZorivanLorix {

// One installed content or map of a device.
struct CONTENT_T {
    QString name;
    QString file;
    QString md5SumFirst100kb; // digest of the file's first 100 KB
    QString size;
    QString deletable;
    QString company;
    QString version;
    QString category;
};

// An installed content or map; only maps carry a meaningful storageForSoftware.
struct DeviceMapRecord {
    QString name;
    QString file;
    QString md5SumFirst100kb;
    QString size;
    QString deletable;
    QString company;
    QString version;
    QString category;
    bool storageForSoftware = false;
};

// One drive of a device.
struct DiskRecord {
    QString type; // "storage_for_software" or "storage_for_content"
    QString driveLetter;
    QString name;
    QString writeable;
    QString total;
    QString free;
    quint32 serialNumber = 0;
};

// The device's software description.
struct DeviceSoftwareRecord {
    QString brand;
    QString platform;
    QString version;
    QString style;
    QString hardwareID;
    QString gts;
    QString deviceUID;
    QVector<DeviceMapRecord> contents;
    QVector<DeviceMapRecord> maps;
    quint32 serialNumber = 0;
    QString extra1;
    QString extra2;
    QString extra3;
    QString extra4;
    QString extra5;
};

// The device's client type as the servers know it: its brand and platform.
inline QString clientTypeOf(const DeviceSoftwareRecord& software) {
    return software.brand + QLatin1Char('_') + software.platform;
}

// One connected device.
struct GETINFORESPONSEFORDRIVE_T {
    QString totalSpace;
    QString freeSpace;
    QString driveLetter;
    QString name;
    QString kml;
    QString unused;
    QString secondDriveLetter;
    QString pictureUrl;
    QVector<DiskRecord> disks;
    DeviceSoftwareRecord software;
    QString mis;
    quint32 serialNumber = 0;
    QString softwareStorageTotal;
    QString softwareStorageFree;
    // The account server's names for the device type, by GET_DEVICE_INFORMATION info type; empty until
    // an answer was stored into the record.
    QString generalDeviceName;      // GENERAL_DEVICE_NAME
    QString drfDeviceName;          // DRF_DEVICE_NAME
    QString mySystemDeviceName;     // MYSYSTEM_DEVICE_NAME
    QString registrationDeviceName; // REGISTRATION_DEVICE_NAME
    QString backupRegistrationName; // BACKUP_REGISTRATION_NAME
};

using DeviceRecordPtr = boost::shared_ptr<GETINFORESPONSEFORDRIVE_T>;
using DeviceRecordList = QVector<DeviceRecordPtr>;

// What the information panel shows of the current device.
struct DeviceSummary {
    QString displayName;
    QString pictureUrl;
    QString totalText;
    QString freeText;
    QString usedText;
};

} // namespace ZorivanLorix

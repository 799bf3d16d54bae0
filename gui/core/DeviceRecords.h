#pragma once
// One connected device as the GET_INFO answer describes it. Plain values; every text as the back end
// wrote it.

#include <QString>
#include <QVector>
#include <cstdint>

namespace ZorivanLorix {

struct DiskRecord {
    QString type; // "storage_for_software" or "storage_for_content"
    QString driveLetter;
    QString name;
    QString writeable;
    QString total;
    QString free;
    uint32_t serialNumber = 0;
};

// An installed content or map.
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
    uint32_t serialNumber = 0;
    QString unused10;
    QString unused11;
    QString unused12;
    QString unused13;
    QString unused14;
};

struct GETINFORESPONSEFORDRIVE_T {
    QString totalSpace;
    QString freeSpace;
    QString driveLetter;
    QString name;
    QString kml;
    QString unused5;
    QString secondDriveLetter;
    QString pictureUrl;
    QVector<DiskRecord> disks;
    DeviceSoftwareRecord software;
    QString mis;
    uint32_t serialNumber = 0;
    QString softwareStorageTotal;
    QString softwareStorageFree;
};

} // namespace ZorivanLorix

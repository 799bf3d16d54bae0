/*
 * Turns drive paths into native paths and tests whether they exist. The other functions all build
 * on deviceFilePath, whose empty result stands for failure.
 */
#include "gui/core/DevicePath.h"

#include <QFileInfo>

#include "gui/core/DeviceRecords.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

QString deviceFilePath(const QString& drivePath) {
    const std::string text = drivePath.toStdString();
    if (!platform::isDrivePath(text))
        return QString();
    std::string native;
    if (!platform::toNativePath(text, native))
        return QString();
    return QString::fromStdString(native);
}

QString deviceRootFilePath(const QString& driveLetter, const QString& fileName) {
    // Only the letter and its colon name the drive; whatever follows them is not part of the root.
    if (!platform::isDrivePath(driveLetter.toStdString()))
        return QString();
    // Cutting to two characters drops any folder: "E:\x" with "a.xml" asks for "E:/a.xml".
    return deviceFilePath(driveLetter.left(2) + QLatin1Char('/') + fileName);
}

bool deviceFolderExists(const QString& drivePath) {
    const QString native = deviceFilePath(drivePath);
    return !native.isEmpty() && QFileInfo(native).isDir();
}

bool devicePresent(const GETINFORESPONSEFORDRIVE_T& device) {
    if (deviceFolderExists(device.driveLetter))
        return true;
    // The drive's own letter did not resolve to a folder, so the first disk's is tried; first()
    // needs a list that is not empty.
    return !device.disks.isEmpty() && deviceFolderExists(device.disks.first().driveLetter);
}

} // namespace ZorivanLorix

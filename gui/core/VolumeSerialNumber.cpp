#include "gui/core/VolumeSerialNumber.h"

#include "platform/Platform.h"

namespace ZorivanLorix {

quint32 guiVolumeSerialNumber(const QString& rootPath) {
    // A root is the letter and its colon, with or without one separator after it.
    const QString rest = rootPath.mid(2);
    if (!platform::isDrivePath(rootPath.toStdString()) ||
        !(rest.isEmpty() || rest == QLatin1String("\\") || rest == QLatin1String("/")))
        return 0;
    platform::VolumeInformation volume;
    if (!platform::volumeInformation(rootPath.at(0).toLatin1(), volume))
        return 0;
    return volume.serial;
}

} // namespace ZorivanLorix

#pragma once
// Recognises a device again after it was plugged out and in: the volume serial of the drive, compared by
// the callers with the serial the GET_INFO answer gave for it.

#include <QString>

namespace ZorivanLorix {

// The volume serial of the drive whose root the text names ("E:", "E:\" or "E:/"); 0 when the text
// names no drive or the volume cannot be read.
quint32 guiVolumeSerialNumber(const QString& rootPath);

} // namespace ZorivanLorix

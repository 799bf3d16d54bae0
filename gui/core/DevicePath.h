#pragma once
// The GUI's one way onto a device's files: a drive path ("E:", "E:\x", "E:/x") becomes the native path
// of the mounted drive. Anything else never resolves, an empty letter included: a join with an empty
// letter would otherwise name a file at the PC's root.

#include <QString>

namespace ZorivanLorix {

struct GETINFORESPONSEFORDRIVE_T;

// The native path, or an empty text when the text is no drive path or the drive is not there.
QString deviceFilePath(const QString& drivePath);
// The native path of a file at the root of the device's drive ("E:" + "lorix-action.xml").
QString deviceRootFilePath(const QString& driveLetter, const QString& fileName);
// True when the drive path names a folder that exists now (false for an empty or unmapped letter).
bool deviceFolderExists(const QString& drivePath);
// The device is there when the folder of its drive, or of its first disk, exists.
bool devicePresent(const GETINFORESPONSEFORDRIVE_T& device);

} // namespace ZorivanLorix

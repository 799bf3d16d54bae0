#pragma once
// A device named with its drive: the device's name, then its drive in parentheses, with no words of any
// language between them, each value set apart from the other (FilledText.h). The information panel joins
// the two ("Alpha(E:)"); the device line of the naming dialog puts a blank between them ("Alpha (E:)").

#include <QString>

namespace ZorivanLorix {

enum class DriveSpacing {
    Joined, // the information panel
    Apart,  // the naming dialog's device line
};

QString deviceOnDrive(const QString& name, const QString& drive, DriveSpacing spacing);

} // namespace ZorivanLorix

#pragma once
// One POI file of the device as the list shows it.

#include <QString>
#include <QtGlobal>

namespace ZorivanLorix {

// The largest icon file read: an icon of 40 x 25 pixels takes a few kilobytes, and a picture the user
// picks to be reduced to one may be a large one. A larger file, like one that is no regular file, is
// shown as no icon and is not reduced.
constexpr qint64 kMaxPoiIconFileBytes = qint64(2) * 1024 * 1024;

struct CsvFileEntry {
    QString baseName; // the file name without folder and extension
    QString folder;   // the device path up to the last "/"
    QString creationDate;
    QString iconPath;  // the icon's full path on the device, empty when the file has none
    QString poiCount;  // decimal text
    QString extension; // with its dot (".csv")
};

} // namespace ZorivanLorix

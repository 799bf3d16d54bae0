#pragma once
// One POI file of the device as the list shows it.

#include <QString>

namespace ZorivanLorix {

struct CsvFileEntry {
    QString baseName; // the file name without folder and extension
    QString folder;   // the device path up to the last "/"
    QString creationDate;
    QString iconPath;  // the icon's full path on the device, empty when the file has none
    QString poiCount;  // decimal text
    QString extension; // with its dot (".csv")
};

} // namespace ZorivanLorix

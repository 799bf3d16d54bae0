#pragma once
// The values of the back end's last status document as the progress monitor read them. Callers get
// copies; an element the document lacked keeps the value of the reset before the operation.

#include <QString>

namespace ZorivanLorix {

struct BackendStatusRecord {
    int stat = -1; // -1: no status document was read (an answer document took its place)
    int previousStat = -1;
    int exitCode = -1;
    QString description0, attribute0, description1, attribute1, description2, attribute2, description3,
        attribute3, description4, attribute4, description5, attribute5, description6, attribute6;
    quint32 serialNumber = 0xFFFFFFFFu;
    QString PATH;
    QString DRIVE;
    QString FILE;
    QString PATH_SIZE;
    QString UNIT;
    QString downloadPackageID;
    QString downloadPackageSize;
    QString downloadPackageOffset;
    QString fileName;
    QString executionTime;
};

} // namespace ZorivanLorix

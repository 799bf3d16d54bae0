#pragma once
// The values of the back end's last status document as the progress monitor read them; controllers get
// copies. A value the document did not carry keeps its reset value (texts empty).

#include <QString>
#include <cstdint>
#include <map>

namespace ZorivanLorix {

struct BackendStatusRecord {
    int stat = -1;
    int previousStat = -1;
    int exitCode = -1;
    // description0, attribute0, description1, attribute1, … description6, attribute6.
    QString description0, attribute0, description1, attribute1, description2, attribute2, description3,
        attribute3, description4, attribute4, description5, attribute5, description6, attribute6;
    std::uint32_t serialNumber = 0xFFFFFFFFu;
    QString PATH;
    QString DRIVE;
    QString FILE;
    // What the status says of why the job ended (kStatusCauseKeys, kStatusCauseDetailKeys) by the value's
    // name: only the values the document carried.
    std::map<QString, QString> causes;
    QString PATH_SIZE;
    QString UNIT;
    QString downloadPackageID;
    QString downloadPackageSize;
    QString downloadPackageOffset;
    QString fileName;
    QString executionTime;

    // Back to the values before a document is read; previousStat stays.
    void reset() {
        const int previous = previousStat;
        *this = BackendStatusRecord();
        previousStat = previous;
    }
    QString* description(int index);
    QString* attribute(int index);
};

inline QString* BackendStatusRecord::description(int index) {
    QString* const fields[] = {&description0, &description1, &description2, &description3,
                               &description4, &description5, &description6};
    return index >= 0 && index < 7 ? fields[index] : nullptr;
}

inline QString* BackendStatusRecord::attribute(int index) {
    QString* const fields[] = {&attribute0, &attribute1, &attribute2, &attribute3,
                               &attribute4, &attribute5, &attribute6};
    return index >= 0 && index < 7 ? fields[index] : nullptr;
}

} // namespace ZorivanLorix

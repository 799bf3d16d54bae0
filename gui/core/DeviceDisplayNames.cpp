/*
 * Keeps each display name in one of five spare texts of the software record. Writing and reading
 * both go through the same table, so a name is read back from the field it was stored in.
 */
#include "gui/core/DeviceDisplayNames.h"

#include "gui/core/Constants.h"

namespace ZorivanLorix {

namespace {

// Yields a pointer to member rather than a value, so one lookup serves both the store and the
// read; callers must test it for null before applying it to a record.
QString DeviceSoftwareRecord::*fieldOf(const QString& infoType) {
    static const struct {
        const QString& infoType;
        QString DeviceSoftwareRecord::*field;
    } table[] = {
        {kGeneralDeviceName, &DeviceSoftwareRecord::extra1},
        {kDrfDeviceName, &DeviceSoftwareRecord::extra2},
        {kMySystemDeviceName, &DeviceSoftwareRecord::extra3},
        {kRegistrationDeviceName, &DeviceSoftwareRecord::extra4},
        {kBackupRegistrationName, &DeviceSoftwareRecord::extra5},
    };
    for (const auto& row : table) {
        if (row.infoType == infoType)
            return row.field;
    }
    return nullptr;
}

} // namespace

bool setDeviceDisplayName(DeviceSoftwareRecord& software, const QString& infoType, const QString& name) {
    QString DeviceSoftwareRecord::*field = fieldOf(infoType);
    if (!field)
        return false;
    software.*field = name;
    return true;
}

QString deviceDisplayName(const DeviceSoftwareRecord& software, const QString& infoType) {
    QString DeviceSoftwareRecord::*field = fieldOf(infoType);
    return field ? software.*field : QString();
}

} // namespace ZorivanLorix

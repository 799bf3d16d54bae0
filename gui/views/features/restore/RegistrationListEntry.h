#pragma once
// One row of the device-restore wizard's registration list.

#include <QString>

namespace ZorivanLorix {

struct RegistrationListEntry {
    QString name;
    QString modelText;
    QString mapsText;
    bool drfSupported = false;
};

} // namespace ZorivanLorix

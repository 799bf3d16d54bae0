#pragma once
// The account's registrations offered for the connected device, the device's own name where the server
// gave it one, and the registration the user picked.

#include <QList>

#include "gui/core/ServerRecords.h"
#include "gui/errors/Model.h"

namespace ZorivanLorix {

struct DeviceSelectionModel : Model {
    QList<RegistrationRecord> registrations;
    // The connected device's general name: each row shows it instead of its registration's model.
    QString deviceName;
    int selectedIndex = -1;
};

} // namespace ZorivanLorix

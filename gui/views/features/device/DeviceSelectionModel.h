#pragma once
// The account's registrations offered for the connected device, and the one the user picked.

#include <QList>

#include "gui/core/ServerRecords.h"
#include "gui/errors/Model.h"

namespace ZorivanLorix {

struct DeviceSelectionModel : Model {
    QList<RegistrationRecord> registrations;
    int selectedIndex = -1;
};

} // namespace ZorivanLorix

#pragma once
// The connected devices offered on the drive choice, as their rows show them (the server's names, the
// storage a device type allows), and the one the user picked.

#include <QList>

#include "gui/core/DeviceRecords.h"
#include "gui/errors/Model.h"

namespace ZorivanLorix {

struct DriveSelectionModel : Model {
    QList<GETINFORESPONSEFORDRIVE_T> devices;
    int selectedIndex = -1;
};

} // namespace ZorivanLorix

#pragma once
// What the account server says about a device's type (GET_DEVICE_INFORMATION and GET_CLIENT_INFO for
// brand "_" platform), asked while the progress monitor keeps the buttons off and shows the server wait:
// the current device's names, and the devices a drive choice offers, as their rows show them.

#include <QList>

#include "gui/core/DeviceRecords.h"

namespace ZorivanLorix {

class IDeviceManager;

// Stores the names of the device's type into the record. Nothing is asked for a device without brand or
// platform, nor while no server client is registered; a refused query leaves the record as it was. True
// when the answer held names.
bool askDisplayNames(GETINFORESPONSEFORDRIVE_T& device);

// The current device completed with its type's names; an empty or failed answer leaves it as it was.
void queryDeviceDisplayNames(IDeviceManager& devices);

// Completes each device a drive choice offers, in their order: a device with its software and a second
// drive first asks for its type's feature flags (whose reader sets the program's flags) and keeps only its
// software storage on a type with several storages off; then every device gets its type's names.
void completeOfferedDevices(const QList<GETINFORESPONSEFORDRIVE_T*>& devices);

} // namespace ZorivanLorix

#pragma once
// Completes the current device with the names the account server gives its type (GET_DEVICE_INFORMATION
// for brand "_" platform), while the progress monitor keeps the buttons off and shows the server wait.

namespace ZorivanLorix {

class IDeviceManager;

// Nothing is asked for a device without brand or platform; an empty or failed answer leaves the device
// as it was.
void queryDeviceDisplayNames(IDeviceManager& devices);

} // namespace ZorivanLorix

#pragma once
// What the start road asks of its owner besides the work area: the login dialog's place (the page
// switcher's), the user's stored choices, the device-software update the start hands over to, and the
// banner a device names.

#include <QString>

#include "gui/core/ServerRecords.h"
#include "gui/core/SettingsRecords.h"

namespace ZorivanLorix {

class IStartRoadHost {
public:
    virtual ~IStartRoadHost() = default;

    // The left edge of the login dialog's web view in the current direction.
    virtual int loginWebViewLeft() const = 0;
    virtual UserSettingsRecord userSettings() = 0;
    // The workflow controller's device-software update, for a device whose software has an offer.
    virtual void runSoftwareUpdate() = 0;
    // A banner picture the current device's information names: downloaded and shown on the welcome page.
    virtual void showDeviceBanner(const MediaRecord& banner) = 0;
};

} // namespace ZorivanLorix

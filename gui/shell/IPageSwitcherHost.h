#pragma once
// What the page switcher asks of its owner: the banner on the way back to the welcome page, the window
// without a device, and the user's stored choices that decide the direction and the style sheet.

#include <QString>

#include "gui/core/SettingsRecords.h"

namespace ZorivanLorix {

class IPageSwitcherHost {
public:
    virtual ~IPageSwitcherHost() = default;

    // The welcome page is shown again: the banner is asked for while none is shown.
    virtual void requestBannerIfNone() = 0;
    // The window without a device (a page found the device's drive gone).
    virtual void slot_noDeviceSelectedHandler() = 0;
    // The language (direction) and the style kept for the time without a device.
    virtual UserSettingsRecord userSettings() = 0;
    // The style sheet's file name for that style in the current direction.
    virtual QString styleSheetName(const QString& style) = 0;
};

} // namespace ZorivanLorix

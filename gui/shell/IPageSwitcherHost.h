#pragma once
// What the page switcher asks of its owner: the way back to the welcome page and the user's stored
// choices that decide the direction and the style sheet.

#include <QString>

#include "gui/core/SettingsRecords.h"

namespace ZorivanLorix {

class IPageSwitcherHost {
public:
    virtual ~IPageSwitcherHost() = default;

    // Where the message page's Return leads after an up-to-date message.
    virtual void slot_showWelcomeWidget() = 0;
    // The window without a device (a page found the device's drive gone).
    virtual void slot_noDeviceSelectedHandler() = 0;
    // The language (direction) and the style kept for the time without a device.
    virtual UserSettingsRecord userSettings() = 0;
    // The style sheet's file name for that style in the current direction.
    virtual QString styleSheetName(const QString& style) = 0;
};

} // namespace ZorivanLorix

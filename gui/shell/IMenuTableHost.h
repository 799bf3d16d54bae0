#pragma once
// What the menu table asks of its owner before it hands a menu choice to the workflow controller:
// the work area emptied (down to the welcome page) and, for one choice, the header's title; and the
// shell's ways that a page leads into (the device restore, the panel, the device's removal).

#include <QString>

namespace ZorivanLorix {

class IMenuTableHost {
public:
    virtual ~IMenuTableHost() = default;

    // The reset of the menu handlers: every page hidden, the welcome page shown.
    virtual void resetToWelcomePage() = 0;
    virtual void slot_showWelcomeWidget() = 0;
    virtual void slotShowWelcomeWidgetWithoutBannerRequest() = 0;
    virtual void setHeaderTitle(const QString& title) = 0;
    // The device restore from its introduction, where a page leads into it.
    virtual void FactoryDeviceRestore() = 0;
    // The panel redrawn with the device as now read or registered.
    virtual void RefreshDeviceInformation() = 0;
    // The safe removal of the device, where a page ends with it.
    virtual void RemoveDeviceSlot() = 0;
    // The window's actions that the device's software version allows.
    virtual void updateFileManagerAction() = 0;
};

} // namespace ZorivanLorix

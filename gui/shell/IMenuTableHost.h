#pragma once
// What the menu table asks of its owner before it hands a menu choice to the workflow controller:
// the work area emptied (down to the welcome page) and, for one choice, the header's title; and the
// shell's roads that a page leads into.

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
    // The settings page opens: the window's state changes, and the answer says whether this opening
    // follows the first start's language choice (true once).
    virtual bool settingsOpening() = 0;
    // A settings save beyond the page: the device panel and the layout direction follow the stored
    // choices, and the first start's save goes on with the sign-in and the start file's workflow.
    virtual void slot_handleSettingsChanged(bool firstStart) = 0;
};

} // namespace ZorivanLorix

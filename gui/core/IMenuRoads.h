#pragma once
// The roads a feature page's maker may give its page out of itself: into another menu choice, and the
// shell's own roads that are no page (the login dialog, the safe removal, the banner, the device panel,
// the start workflows). The shell's menu table is the one implementation; a road the shell left empty
// does nothing (the login then answers ViewResultNone).

#include "gui/core/MenuChoice.h"

namespace ZorivanLorix {

class IFeaturePage;

class IMenuRoads {
public:
    virtual ~IMenuRoads() = default;

    // Another choice, as the user makes it: what comes before it, then its entry through its gate.
    virtual void choose(MenuChoice choice) = 0;
    // The entry made for a choice, null before it is made: a feature's second entry is made from the
    // page of the row before it.
    virtual IFeaturePage* page(MenuChoice choice) const = 0;

    // The modal login dialog; its ViewResult.
    virtual int login() = 0;
    // The safe removal of the current device.
    virtual void ejectDevice() = 0;
    // The welcome page's banner, asked of the server.
    virtual void requestBanner() = 0;
    // The panel redrawn with the device as now read or registered.
    virtual void refreshDevice() = 0;
    // The window's actions the device's software allows.
    virtual void updateDeviceActions() = 0;
    virtual void showWelcomePageWithoutBanner() = 0;
    // The settings page's ways into the start road: its opening announced (true when it follows the first
    // start's language choice), and a save's part beyond the page.
    virtual bool settingsOpening() = 0;
    virtual void settingsSaved(bool firstStart) = 0;
    // The start workflows from their beginning.
    virtual void startWorkflow() = 0;
};

} // namespace ZorivanLorix

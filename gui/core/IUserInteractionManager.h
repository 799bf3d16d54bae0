#pragma once
// What the lower layers use of the user-interaction manager. The manager of the shell registers itself
// when it is made; tests register a double the same way.

#include <QString>

#include "gui/core/Registration.h"

namespace ZorivanLorix {

class IUserInteractionManager : public Registration<IUserInteractionManager> {
public:
    virtual ~IUserInteractionManager() = default;

    virtual QString getWorkFolderName() const = 0;
    virtual void setExitRequested() = 0;
    virtual void setBackupDisabled(bool disabled) = 0;
    virtual void setLogoutDisabled(bool disabled) = 0;
    // The product group page's stop flag (1: the page was left, its size checks end), kept under the
    // manager's lock because the page and its controller both write it.
    virtual void setGroupSelectionStopFlag(int flag) = 0;
    virtual int getGroupSelectionStopFlag() = 0;
    virtual void resetDeviceInformation() = 0;
    virtual void showSavedBanner() = 0;
    // The banner-requested mark: while it is false, showing the welcome page asks for the banner.
    virtual void setBannerRequested(bool requested) = 0;
    virtual void RefreshDeviceInformation() = 0;
    // The main-window actions that depend on the current device.
    virtual void enableRegisterNewDeviceAction() = 0;
    virtual void disableRegisterNewDeviceAction() = 0;
    virtual void enableFileManagerAction() = 0;
    virtual void disableFileManagerAction() = 0;
    virtual void enableRemoveDeviceAction() = 0;
    // Lets the user choose the drive again (after the chosen one vanished), in the caller's flow of server
    // requests (the Retry that asked for it began one).
    virtual void slot_driveSelectionHandler() = 0;
    // Asks the server for a newer program and offers it (the program-update action of the menu), in the
    // caller's flow of server requests.
    virtual void slot_checkSoftwareUpToDate_fromMenu() {}
};

} // namespace ZorivanLorix

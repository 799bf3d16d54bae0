#pragma once
// The receiver of the shell's wiring: the slots that the window parts' and pages' signals reach (a user's
// request in the flow of server requests the wiring began for it), and the menu table and the work area
// that others reach through it. The user-interaction manager is one; the
// connections lead to it (it is the context of those that reach the table and the work area), so a
// disconnect from it cuts them all.

#include <QObject>

namespace ZorivanLorix {

class CommandManager;
class IWorkArea;
class MenuTable;

class ISignalWiringHost : public QObject {
public:
    using QObject::QObject;
    ~ISignalWiringHost() override = default;

    virtual void slot_driveSelectionHandler() = 0;
    virtual void slot_checkSoftwareUpToDate_fromMenu() = 0;
    virtual void CallInstallLorixCommand() = 0;
    virtual void ChangeLayoutDirection() = 0;
    virtual void Logout() = 0;
    virtual void slot_loginHandler() = 0;
    virtual void RemoveDeviceSlot() = 0;
    // The menu table, which the choices of the features with their own entry reach; null where the shell
    // has none.
    virtual MenuTable* choices() { return nullptr; }
    // The work area, which the ways back to the welcome page and the busy count reach; null where the
    // shell has none.
    virtual IWorkArea* pages() { return nullptr; }
    // The command manager, whose busy ends lead back here; null where the shell has none.
    virtual CommandManager* commandManager() const { return nullptr; }
};

} // namespace ZorivanLorix

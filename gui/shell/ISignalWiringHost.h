#pragma once
// The receiver of the shell's wiring: the slots that the window parts' and pages' signals reach. The
// user-interaction manager is one; the connections lead to it, so a disconnect from it cuts them all.

#include <QObject>

namespace ZorivanLorix {

class CommandManager;
class MenuTable;

class ISignalWiringHost : public QObject {
public:
    using QObject::QObject;
    ~ISignalWiringHost() override = default;

    virtual void slot_showWelcomeWidget() = 0;
    virtual void slot_driveSelectionHandler() = 0;
    virtual void slot_disableAllButtons() = 0;
    virtual void slot_enableAllButtons() = 0;
    virtual void slot_checkSoftwareUpToDate_fromMenu() = 0;
    virtual void CallInstallLorixCommand() = 0;
    virtual void ChangeLayoutDirection() = 0;
    virtual void Logout() = 0;
    virtual void slot_loginHandler() = 0;
    virtual void RemoveDeviceSlot() = 0;
    // The menu table, which the choices of the features with their own entry reach; null where the shell
    // has none.
    virtual MenuTable* choices() { return nullptr; }
    // The command manager, whose busy ends lead back here; null where the shell has none.
    virtual CommandManager* commandManager() const { return nullptr; }
};

} // namespace ZorivanLorix

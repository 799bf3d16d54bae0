/*
 * Stands in for the user interface and keeps a history of what is asked of it. Setters and actions
 * append a fixed phrase to one list, so a test can check both which calls came and in what order.
 * The two getters leave no entry, and only the group selection flag is held as state that can be
 * read back.
 */
#pragma once
// A user-interaction manager for tests: registered while it lives, it records the calls the lower
// layers make of it.

#include <QStringList>

#include "gui/core/IUserInteractionManager.h"

namespace ZorivanLorix {

class ManagerDouble : public IUserInteractionManager {
public:
    // In call order and not cleared here: a test interested in one step clears it first or
    // remembers its size.
    QStringList calls;
    // Public, so a test can preset the getter's answer without adding an entry.
    int groupSelectionStopFlag = 1;

    ManagerDouble() { registerInstance(this); }
    // Registers null rather than an earlier manager, so lifetimes of two doubles should not
    // overlap.
    ~ManagerDouble() override { registerInstance(nullptr); }

    QString getWorkFolderName() const override { return QString(); }
    void setExitRequested() override { calls << QStringLiteral("exit requested"); }
    void setBackupDisabled(bool disabled) override {
        calls << (disabled ? QStringLiteral("backup disabled") : QStringLiteral("backup enabled"));
    }
    void setLogoutDisabled(bool disabled) override {
        calls << (disabled ? QStringLiteral("logout disabled") : QStringLiteral("logout enabled"));
    }
    // After a call with 0 the getter returns 0 and the last entry reads "group selection stop 0".
    void setGroupSelectionStopFlag(int flag) override {
        groupSelectionStopFlag = flag;
        calls << QStringLiteral("group selection stop %1").arg(flag);
    }
    int getGroupSelectionStopFlag() override { return groupSelectionStopFlag; }
    void resetDeviceInformation() override { calls << QStringLiteral("device cleared"); }
    void showSavedBanner() override { calls << QStringLiteral("saved banner"); }
    void setBannerRequested(bool requested) override {
        // A withdrawn request leaves no entry.
        if (requested)
            calls << QStringLiteral("banner requested");
    }
    void RefreshDeviceInformation() override { calls << QStringLiteral("device panel refilled"); }
    void enableRegisterNewDeviceAction() override { calls << QStringLiteral("register action enabled"); }
    void disableRegisterNewDeviceAction() override { calls << QStringLiteral("register action disabled"); }
    void enableFileManagerAction() override { calls << QStringLiteral("file manager enabled"); }
    void disableFileManagerAction() override { calls << QStringLiteral("file manager disabled"); }
    void enableRemoveDeviceAction() override { calls << QStringLiteral("remove action enabled"); }
    void slot_driveSelectionHandler() override { calls << QStringLiteral("drive selection"); }
};

} // namespace ZorivanLorix

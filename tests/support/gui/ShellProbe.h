#pragma once
// What a test looks at in the shell the program builds: its window, the views it made, the menu table, the
// busy count, the start file's path and the exit mark. The program itself reaches these through its own
// roads.

#include <QString>

#include "gui/shell/MenuTable.h"
#include "gui/shell/PageSwitcher.h"
#include "gui/shell/ShellViews.h"
#include "gui/shell/UserInteractionManager.h"

namespace ZorivanLorix {

class ShellProbe {
public:
    static LorixMainWindow* mainWindow(const UserInteractionManager& manager) { return manager.m_window; }
    static const ShellViews& views(const UserInteractionManager& manager) { return manager.m_pages->views(); }
    static IWorkArea& workArea(UserInteractionManager& manager) { return *manager.m_pages; }
    static MenuTable& menuTable(UserInteractionManager& manager) { return manager.m_menus; }
    // Disables not yet ended by an enable (the busy state of long operations).
    static int disabledButtonsCount(const UserInteractionManager& manager) {
        return disabledButtonsCount(*manager.m_pages);
    }
    static int disabledButtonsCount(const PageSwitcher& pages) { return pages.m_disableCount; }
    // The start file's path as the manager decoded it.
    static QString startFilePath(const UserInteractionManager& manager) { return manager.m_startFile; }
    // Whether the program is being closed (what the start reports when it ends meanwhile).
    static bool exitRequested(const UserInteractionManager& manager) { return manager.m_exitRequested; }
};

} // namespace ZorivanLorix

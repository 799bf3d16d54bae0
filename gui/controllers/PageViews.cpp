/*
 * Wraps a member function of the side menu in a call that does nothing without a menu.
 */
#include "gui/controllers/PageViews.h"

#include "gui/views/common/LorixMainMenu.h"

namespace ZorivanLorix {

std::function<void()> sideMenuCall(const PageViews& views, void (LorixMainMenu::*call)()) {
    // Copied out so that the call does not depend on the life of `views`, only on the menu's.
    LorixMainMenu* menu = views.menu;
    return [menu, call]() {
        if (menu)
            (menu->*call)();
    };
}

} // namespace ZorivanLorix

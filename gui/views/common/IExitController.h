#pragma once
// What the main window needs of the exit flow: its close request starts the exit as the menu's Exit does.
// The exit controller, above the views, is the one implementation.

namespace ZorivanLorix {

class IExitController {
public:
    virtual ~IExitController() = default;

    // Asks first or ends the program at once, as the user's setting says; nothing while an exit question
    // is already on screen, and only once the step under way has ended while the program is busy.
    virtual void requestExit() = 0;
};

} // namespace ZorivanLorix

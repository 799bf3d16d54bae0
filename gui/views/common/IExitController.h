#pragma once
// What the main window needs of the exit flow: a close request starts it, unless an exit question is
// already on screen. The exit controller, above the views, is the one implementation.

namespace ZorivanLorix {

class IExitController {
public:
    virtual ~IExitController() = default;

    // Asks first (with ask) or ends the program at once.
    virtual void startExit(bool ask) = 0;
    // True while no exit question is on screen (also before the flow was first used).
    virtual bool isExitViewHidden() = 0;
};

} // namespace ZorivanLorix

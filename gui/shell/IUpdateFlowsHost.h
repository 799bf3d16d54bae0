#pragma once
// What the update flows ask of their owner besides the work area: the window, the start road's main
// start workflow and back-end status, and the end of a start the user quit.

#include <QString>

namespace ZorivanLorix {

struct BackendStatusRecord;

class IUpdateFlowsHost {
public:
    virtual ~IUpdateFlowsHost() = default;

    // A normal start shows its window with the answer of the program-update check.
    virtual void showMainWindow() = 0;
    // Without the server the start goes on with the device.
    virtual void runMainStartWorkflow() = 0;
    // The user quit at the start's program-update check: the start ends without the event loop.
    virtual void quitStart() = 0;
    virtual bool checkBackendStatus(BackendStatusRecord& status, int& result) = 0;
};

} // namespace ZorivanLorix

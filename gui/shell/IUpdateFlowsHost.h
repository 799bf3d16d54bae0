#pragma once
// What the update flows ask of their owner: the window, the work area and its texts (the page
// switcher's), the start road's main start workflow and back-end status, and the end of a start the
// user quit.

#include <QString>

namespace ZorivanLorix {

struct BackendStatusRecord;

class IUpdateFlowsHost {
public:
    virtual ~IUpdateFlowsHost() = default;

    // A normal start shows its window with the answer of the program-update check.
    virtual void showMainWindow() = 0;
    virtual void slot_disableAllButtons() = 0;
    virtual void slot_enableAllButtons() = 0;
    virtual void resetToWelcomePage() = 0;
    virtual void slot_showWelcomeWidget() = 0;
    // The texts come translated.
    virtual void setHeaderTitle(const QString& title) = 0;
    virtual void setInfoText(const QString& text) = 0;
    virtual void showSuccessMessage(const QString& text) = 0;
    // The message page's Return leads to the welcome page until the next reset.
    virtual void connectReturnToWelcome() = 0;
    // Without the server the start goes on with the device.
    virtual void runMainStartWorkflow() = 0;
    // The user quit at the start's program-update check: the start ends without the event loop.
    virtual void quitStart() = 0;
    virtual bool checkBackendStatus(BackendStatusRecord& status, int& result) = 0;
};

} // namespace ZorivanLorix

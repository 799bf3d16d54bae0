#pragma once
// Sends one client event to the account server and returns once the server has answered. The caller
// learns nothing of the outcome: the answer's code only reaches the GUI log.

#include "gui/errors/ErrorCode.h"

namespace ZorivanLorix {

class NotifyGuiEvents {
public:
    // Shows the server wait while the event goes out. Without a server client (early in the start, or
    // a test without one) nothing is sent; when another query runs the event is dropped at once
    // rather than waited for.
    void notifyEvent(const GuiEventMap& event);
    // The GUI's own event (eventKey "LORIX_GUI") with its code and text.
    void notifyGuiEvent(const QString& resultCode, const QString& fileName);
};

} // namespace ZorivanLorix

#pragma once
// Sends one client event to the account server and returns once the server has answered, with how it
// ended. Most callers only report and go on; the answer's code also reaches the GUI log.

#include "gui/errors/ErrorCode.h"

namespace ZorivanLorix {

class NotifyGuiEvents {
public:
    // Shows the server wait while the event goes out. Without a server client (early in the start, or
    // a test without one) nothing is sent; when another query runs the event is dropped at once
    // rather than waited for. Returns an empty text when the server took the event, else the error
    // code of the failure: "CG2009" when it was not sent or no readable answer came, "FS" + the
    // server's code when the server refused it.
    QString notifyEvent(const GuiEventMap& event);
    // The GUI's own event (eventKey "LORIX_GUI") with its code and text.
    void notifyGuiEvent(const QString& resultCode, const QString& fileName);
};

} // namespace ZorivanLorix

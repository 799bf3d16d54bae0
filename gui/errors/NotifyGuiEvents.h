#pragma once
// Client events to the account server: sent and waited for, with how it ended (the feedback form, which
// tells the user), or reported without waiting (a failure's report, which must never hold the user). The
// answer's code also reaches the GUI log.

#include "gui/errors/ErrorCode.h"

namespace ZorivanLorix {

class NotifyGuiEvents {
public:
    // Shows the server wait while the event goes out. Without a server client (early in the start, or
    // a test without one) nothing is sent; when another query runs the event is dropped at once
    // rather than waited for. Returns an empty text when the server took the event, else the error
    // code of the failure: "CG2009" when it was not sent or no readable answer came, "CG2046" when the
    // answer was too large or not taken, "FS" + the server's code when the server refused it.
    QString notifyEvent(const GuiEventMap& event);
    // Sends the event and returns at once; how it ends is only logged (see
    // IQueryManager::reportClientEvent). The server wait's busy state ends as after a waited-for event:
    // the controls come back and the wait view goes. Without a server client nothing is sent.
    void reportEvent(const GuiEventMap& event);
    // A failure's report: without waiting, but for a critical error, after whose dialog the program ends
    // (which would cut a report still on its way): that one is waited for.
    void reportFailure(const GuiEventMap& event, bool critical);
    // The GUI's own event (eventKey "LORIX_GUI") with its code and text.
    void notifyGuiEvent(const QString& resultCode, const QString& fileName);
};

} // namespace ZorivanLorix

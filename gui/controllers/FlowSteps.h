#pragma once
// The flows of the program (the start, the device machines, the menu flows) are chains of steps, each a
// server exchange or a back-end run, and the end of one starts the next. A close of the program asked for
// while it is busy is kept until the busy state ends (IStatusProgress::isExitWaiting), and no flow may
// start a further step while it waits: the close would wait for that one too, a download of hundreds of
// MB and its installation. So a flow holds before its next step until the close is settled, with the
// rest of its work kept where it stands (its own stack, in the nested event loop of the hold): the exit
// controller acts on the close there, once the step under way has ended (its question, the device's
// removal, or the program's end). Given up (the question's Cancel, a removal that failed and was not
// retried, the user's next choice), the flow goes on from that step as if no close had been asked; only
// a close that ends the program ends the flow, quietly (no dialog, no report to the server, no other
// page). A step already under way is never cut.

#include "gui/core/Registration.h"

namespace ZorivanLorix {

class IStatusProgress;

// What settles a waiting close for the flows held by it: the exit flow, registered while it lives.
class ICloseHold : public Registration<ICloseHold> {
public:
    virtual ~ICloseHold() = default;
    // Acts on the waiting close once the program is idle and no other choice waits for the user, and
    // returns when it is settled: true when it ends the program, false when it was given up.
    virtual bool holdUntilSettled() = 0;
    // The user's own choice overtakes the waiting close: it is given up, and what it held goes on.
    virtual void dropWaitingClose() = 0;
};

// Whether a close ends the flow before `step` (named in the log): false at once while no close waits;
// while one waits, the flow holds here until it is settled. Without an exit flow to settle it, the close
// ends the flow.
bool closeStopsFlow(IStatusProgress& progress, const char* step);

// The user's next choice drops a close that still waits (and its question), as their Cancel would.
void dropWaitingClose(IStatusProgress& progress);

} // namespace ZorivanLorix

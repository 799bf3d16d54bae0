#pragma once
// The handlers of a device state machine: for each state the operation that runs in it, returning its
// result (a ViewResult as a rule). Filled once by the machine's constructor.

#include <functional>
#include <map>

namespace ZorivanLorix {

class StateHandlerTable {
public:
    using Handler = std::function<int()>;

    void add(int state, Handler handler);
    // Runs the state's handler; a state without one ends the run as a cancel would. A close of the
    // program that waits is settled first (FlowSteps.h): when it ends the program no handler runs, and the
    // result is None (the run gives up).
    int run(int state) const;

private:
    std::map<int, Handler> m_handlers;
};

} // namespace ZorivanLorix

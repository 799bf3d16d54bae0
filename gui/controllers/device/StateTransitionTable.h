#pragma once
// Where a device state machine goes next: for each state, from the handler's result to the next state.
// A pair the table does not hold leads to state 0, which ends the run.

#include <map>

namespace ZorivanLorix {

class StateTransitionTable {
public:
    void add(int state, int result, int nextState);
    // The next state; a missing pair is taken into the table as 0.
    int next(int state, int result);

private:
    std::map<int, std::map<int, int>> m_transitions;
};

} // namespace ZorivanLorix

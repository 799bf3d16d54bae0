/*
 * Keeps the transitions in a nested map; a pair added twice keeps the later target.
 */
#include "gui/controllers/device/StateTransitionTable.h"

namespace ZorivanLorix {

void StateTransitionTable::add(int state, int result, int nextState) {
    m_transitions[state][result] = nextState;
}

int StateTransitionTable::next(int state, int result) {
    return m_transitions[state][result];
}

} // namespace ZorivanLorix

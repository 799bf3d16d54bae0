/*
 * Appends each recorded call to one process-wide list and writes it to the GUI log.
 */
#include "gui/shell/StandInCalls.h"

#include "gui/core/GuiLogger.h"

namespace ZorivanLorix {

namespace {
// A function-local static, created on first use, so a call during start-up finds it ready.
QStringList& calls() {
    static QStringList list;
    return list;
}
} // namespace

void recordStandInCall(const QString& what) {
    calls() << what;
    GuiLogger::instance()->addEntry(what + QStringLiteral(": not part of this program yet"));
}

// Returns a copy, so a later clear leaves the caller's list as it was.
QStringList standInCalls() {
    return calls();
}

void clearStandInCalls() {
    calls().clear();
}

} // namespace ZorivanLorix

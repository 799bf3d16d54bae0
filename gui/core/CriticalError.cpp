/*
 * Ends a failing operation by exception: the code goes to a replaceable callback first, and a
 * throw of its own follows if that callback is empty or returns.
 */
#include "gui/core/CriticalError.h"

namespace ZorivanLorix {

namespace {
CriticalErrorRaiser& theRaiser() {
    static CriticalErrorRaiser raiser;
    return raiser;
}

bool programEnding = false;
} // namespace

void setProgramEnding(bool ending) {
    programEnding = ending;
}

bool isProgramEnding() {
    return programEnding;
}

void setCriticalErrorRaiser(const CriticalErrorRaiser& raiser) {
    theRaiser() = raiser;
}

void raiseCriticalError(const QString& code) {
    if (const CriticalErrorRaiser& raiser = theRaiser())
        raiser(code);
    throw UnhandledCriticalError(code);
}

} // namespace ZorivanLorix

#include "gui/core/Constants.h"
#include "gui/core/GuiLogger.h"

namespace ZorivanLorix {

// The log entry has to come first, since raiseCriticalError does not return; an empty line adds no
// entry.
void raiseConfigurationError(const QString& logLine) {
    if (!logLine.isEmpty())
        GuiLogger::instance()->addEntry(logLine);
    raiseCriticalError(CG2008);
}

} // namespace ZorivanLorix

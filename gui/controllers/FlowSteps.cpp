/*
 * Lets a flow ask, before its next step, whether a waiting close of the program ends it, and lets
 * a user's choice drop that close. Both go through the registered close hold and have a fallback
 * when there is none.
 */
#include "gui/controllers/FlowSteps.h"

#include <QString>

#include "gui/core/GuiLogger.h"
#include "gui/core/IStatusProgress.h"

namespace ZorivanLorix {

bool closeStopsFlow(IStatusProgress& progress, const char* step) {
    if (!progress.isExitWaiting())
        return false;
    const QString name = QLatin1String(step);
    // Logged before the hold, which returns only when the close is settled.
    GuiLogger::instance()->addEntry(QStringLiteral("The close is settled before ") + name);
    ICloseHold* hold = ICloseHold::registered();
    const bool ends = !hold || hold->holdUntilSettled();
    GuiLogger::instance()->addEntry(
        ends ? QStringLiteral("The program closes: ") + name + QStringLiteral(" is not started")
             : QStringLiteral("The close was given up: ") + name + QStringLiteral(" goes on"));
    return ends;
}

void dropWaitingClose(IStatusProgress& progress) {
    if (ICloseHold* hold = ICloseHold::registered())
        hold->dropWaitingClose();
    else
        progress.setExitWaiting(false);
}

} // namespace ZorivanLorix

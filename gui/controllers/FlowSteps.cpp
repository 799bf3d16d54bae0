#include "gui/controllers/FlowSteps.h"

#include <QString>

#include "gui/core/GuiLogger.h"
#include "gui/core/IStatusProgress.h"

namespace ZorivanLorix {

bool closeStopsFlow(IStatusProgress& progress, const char* step) {
    if (!progress.isExitWaiting())
        return false;
    GuiLogger::instance()->addEntry(QStringLiteral("The program closes: ") + QLatin1String(step) +
                                    QStringLiteral(" is not started"));
    return true;
}

} // namespace ZorivanLorix

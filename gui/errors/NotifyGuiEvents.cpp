#include "gui/errors/NotifyGuiEvents.h"

#include "gui/core/GuiLogger.h"
#include "gui/core/IQueryManager.h"
#include "gui/core/IStatusProgress.h"

namespace ZorivanLorix {

void NotifyGuiEvents::notifyEvent(const GuiEventMap& event) {
    IQueryManager* manager = IQueryManager::registered();
    if (!manager) {
        GuiLogger::instance()->addEntry(QStringLiteral("Client event not sent (no server client): ") +
                                        event.value(QStringLiteral("resultCode")));
        return;
    }
    IStatusProgress* progress = IStatusProgress::instance();
    progress->startNetworkOperation();
    startQueryAndWait(*manager,
                      [manager, &event]() { return manager->startQuery(NOTIFY_CLIENT_EVENT, event); });
    progress->runNetworkOperationFinish();
}

} // namespace ZorivanLorix

/*
 * Passes client events to the registered server client, either waiting for the answer or not. Both
 * ways first look the client up, and without one they log the event's code and leave before the
 * busy state begins. Otherwise startNetworkOperation and runNetworkOperationFinish enclose the
 * sending and have to stay paired. reportFailure picks the way by the critical flag.
 */
#include "gui/errors/NotifyGuiEvents.h"

#include "gui/core/Constants.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/IQueryManager.h"
#include "gui/core/IStatusProgress.h"

namespace ZorivanLorix {

namespace {
IQueryManager* serverClient(const GuiEventMap& event) {
    IQueryManager* manager = IQueryManager::registered();
    if (!manager)
        GuiLogger::instance()->addEntry(QStringLiteral("Client event not sent (no server client): ") +
                                        event.value(kResultCode));
    return manager;
}
} // namespace

QString NotifyGuiEvents::notifyEvent(const GuiEventMap& event) {
    IQueryManager* manager = serverClient(event);
    if (!manager)
        return CG2009;
    IStatusProgress* progress = IStatusProgress::instance();
    progress->startNetworkOperation();
    // The lambda may hold event by reference because this call waits until the query is over.
    const bool sent = startQueryAndWait(
        *manager, [manager, &event]() { return manager->startQuery(NOTIFY_CLIENT_EVENT, event); });
    // Comes before the check of sent, so the busy state also ends when the query could not start.
    progress->runNetworkOperationFinish();
    if (!sent) {
        GuiLogger::instance()->addEntry(QStringLiteral("Client event not sent (another query runs): ") +
                                        event.value(QStringLiteral("resultCode")));
        return CG2009;
    }
    return manager->getNotifyClientEventResult();
}

void NotifyGuiEvents::reportEvent(const GuiEventMap& event) {
    IQueryManager* manager = serverClient(event);
    if (!manager)
        return;
    // The busy state of a waited-for event, begun and ended at once: whoever raised the failure finds the
    // window as after that event (the controls enabled, no wait view), without the wait.
    IStatusProgress* progress = IStatusProgress::instance();
    progress->startNetworkOperation();
    manager->reportClientEvent(event);
    progress->runNetworkOperationFinish();
}

void NotifyGuiEvents::reportFailure(const GuiEventMap& event, bool critical) {
    if (critical)
        notifyEvent(event);
    else
        reportEvent(event);
}

// Waits like notifyEvent but drops its result, so the caller does not learn whether the event
// arrived.
void NotifyGuiEvents::notifyGuiEvent(const QString& resultCode, const QString& fileName) {
    GuiEventMap event;
    event.insert(kEventKey, kEventLorixGui);
    event.insert(kResultCode, resultCode);
    event.insert(kFileNameKey, fileName);
    notifyEvent(event);
}

} // namespace ZorivanLorix

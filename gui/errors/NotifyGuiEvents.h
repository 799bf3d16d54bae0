#pragma once
// Sends one client event to the account server and returns once the server has answered. Until the
// server client is in place the events are only recorded, and a sender can be registered (the server
// client's, or a test's).

#include <QList>
#include <functional>

#include "gui/errors/ErrorCode.h"

namespace ZorivanLorix {

class NotifyGuiEvents {
public:
    using Sender = std::function<void(const GuiEventMap&)>;

    void notifyEvent(const GuiEventMap& event);

    // The sender every notifyEvent calls from now on; an empty one only records.
    static void setSender(const Sender& sender);
    // The events sent so far, oldest first; cleared by clearRecordedEvents.
    static QList<GuiEventMap> recordedEvents();
    static void clearRecordedEvents();
};

} // namespace ZorivanLorix

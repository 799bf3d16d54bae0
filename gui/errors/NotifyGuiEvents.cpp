#include "gui/errors/NotifyGuiEvents.h"

namespace ZorivanLorix {

namespace {
NotifyGuiEvents::Sender& theSender() {
    static NotifyGuiEvents::Sender sender;
    return sender;
}
QList<GuiEventMap>& theRecord() {
    static QList<GuiEventMap> record;
    return record;
}
} // namespace

void NotifyGuiEvents::notifyEvent(const GuiEventMap& event) {
    theRecord().append(event);
    if (theSender())
        theSender()(event);
}

void NotifyGuiEvents::setSender(const Sender& sender) {
    theSender() = sender;
}

QList<GuiEventMap> NotifyGuiEvents::recordedEvents() {
    return theRecord();
}

void NotifyGuiEvents::clearRecordedEvents() {
    theRecord().clear();
}

} // namespace ZorivanLorix

/*
 * Keeps observers in a map keyed by address and calls each one's update() on notification.
 */
#include "gui/core/GuiEventListner.h"

namespace ZorivanLorix {

void GuiEventListner::attach(IObserver* observer) {
    // Attaching an observer twice leaves one entry, so one detach removes it.
    m_observers[reinterpret_cast<std::uintptr_t>(observer)] = observer;
}

void GuiEventListner::detach(IObserver* observer) {
    m_observers.erase(reinterpret_cast<std::uintptr_t>(observer));
}

void GuiEventListner::notify() {
    NotifyObservers();
}

void GuiEventListner::NotifyObservers() {
    // Runs in key order, not order of attachment; update() must not detach the observer being
    // visited, which would invalidate the iterator.
    for (const auto& [key, observer] : m_observers)
        observer->update();
}

EventListenerHolder* EventListenerHolder::instance() {
    static EventListenerHolder holder;
    return &holder;
}

IEventFilter* EventListenerHolder::getEventFilter() {
    if (!m_listener)
        m_listener = new GuiEventListner;
    return m_listener;
}

} // namespace ZorivanLorix

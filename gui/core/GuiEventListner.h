#pragma once
// The program's one registry of the observers that show modal views, and the holder through which the
// controllers and the page switcher reach it.

#include <QObject>
#include <cstdint>
#include <map>

#include "gui/core/IEventFilter.h"

namespace ZorivanLorix {

class GuiEventListner : public QObject, public IEventFilter {
    Q_OBJECT
public:
    void attach(IObserver* observer) override;
    void detach(IObserver* observer) override;
    void notify() override;

public Q_SLOTS:
    void NotifyObservers();

private:
    std::map<std::uintptr_t, IObserver*> m_observers;
};

// Holds the one registry, made on first use.
class EventListenerHolder {
public:
    static EventListenerHolder* instance();
    IEventFilter* getEventFilter();

private:
    GuiEventListner* m_listener = nullptr;
};

} // namespace ZorivanLorix

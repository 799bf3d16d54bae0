#pragma once
// The registry's side of the abort of modal views when the user leaves the page (the observers' side is
// IObserver.h; the program's one registry is GuiEventListner.h).

#include "gui/core/IObserver.h"

namespace ZorivanLorix {

// The registry of the observers that show modal views: a notification aborts them when the user leaves
// the page.
class IEventFilter {
public:
    virtual ~IEventFilter() = default;
    virtual void attach(IObserver* observer) = 0;
    virtual void detach(IObserver* observer) = 0;
    virtual void notify() = 0;
};

} // namespace ZorivanLorix

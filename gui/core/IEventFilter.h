#pragma once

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

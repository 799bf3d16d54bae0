#pragma once
// The observers' side of the modal-view registry (IEventFilter.h): the exception handler and the
// controllers whose dialogs must close when the user leaves the page.

namespace ZorivanLorix {

// Something that shows modal views and aborts them when the user leaves the page.
class IObserver {
public:
    virtual ~IObserver() = default;
    virtual void update() = 0;
};

} // namespace ZorivanLorix

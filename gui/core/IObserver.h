#pragma once

namespace ZorivanLorix {

// Something that shows modal views and aborts them when the user leaves the page.
class IObserver {
public:
    virtual ~IObserver() = default;
    virtual void update() = 0;
};

// The registry of such observers.
class IEventFilter {
public:
    virtual ~IEventFilter() = default;
    virtual void attach(IObserver* observer) = 0;
    virtual void detach(IObserver* observer) = 0;
    virtual void notify() = 0;
};

} // namespace ZorivanLorix

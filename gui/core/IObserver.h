#pragma once

namespace ZorivanLorix {

// Something that shows modal views and aborts them when the user leaves the page.
class IObserver {
public:
    virtual ~IObserver() = default;
    virtual void update() = 0;
};

} // namespace ZorivanLorix

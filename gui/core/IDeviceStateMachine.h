#pragma once
// The one call the program makes of a device state machine, whichever it is (IDeviceHelperFactory.h
// makes them).

namespace ZorivanLorix {

// One of the device state machines (device, registration, their updaters).
class IDeviceStateMachine {
public:
    virtual ~IDeviceStateMachine() = default;
    // Runs the machine from its start; returns a ViewResult (2 asks for a repetition, 6 gave up). May
    // throw boost::shared_ptr<DeviceException>.
    virtual int run() = 0;
};

} // namespace ZorivanLorix

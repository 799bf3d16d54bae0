#pragma once
// What the core uses of the progress monitor. The monitor registers itself when it is made; until then
// (and in tests that register nothing) a monitor that does nothing answers.

namespace ZorivanLorix {

class IStatusProgress {
public:
    virtual ~IStatusProgress() = default;

    // The registered monitor, else one that does nothing; never null.
    static IStatusProgress* instance();
    static void registerInstance(IStatusProgress* monitor);

    // Busy state while the program asks the server at start: buttons off, the wait text shown.
    virtual void startNetworkOperation() = 0;
    // Ends that busy state (the disables are counted: one end per start).
    virtual void runNetworkOperationFinish() = 0;
};

} // namespace ZorivanLorix

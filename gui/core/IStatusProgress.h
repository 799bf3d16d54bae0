#pragma once
// What the lower layers use of the progress monitor. The monitor registers itself when it is made; until
// then (and in tests that register nothing) a monitor that does nothing answers.

#include <QObject>

namespace ZorivanLorix {

class IStatusProgress : public QObject {
    Q_OBJECT
public:
    ~IStatusProgress() override = default;

    // The registered monitor, else one that does nothing; never null.
    static IStatusProgress* instance();
    static void registerInstance(IStatusProgress* monitor);

    // Busy state while the program asks the server at start: buttons off, the wait text shown.
    virtual void startNetworkOperation() = 0;
    // Ends that busy state (the disables are counted: one end per start).
    virtual void runNetworkOperationFinish() = 0;

Q_SIGNALS:
    // The monitor's request to end the running install or restore back end (its download watchdog);
    // the command manager points it at the command that runs.
    void killBackendProcess_signal();
};

} // namespace ZorivanLorix

#pragma once
// What the lower layers use of the progress monitor. The monitor registers itself when it is made; until
// then (and in tests that register nothing) a monitor that does nothing answers.

#include <QObject>
#include <QString>

#include "gui/core/BackendStatusRecord.h"

namespace ZorivanLorix {

class IStatusProgress : public QObject {
    Q_OBJECT
public:
    ~IStatusProgress() override = default;

    // The registered monitor, else one that does nothing; never null.
    static IStatusProgress* instance();
    static void registerInstance(IStatusProgress* monitor);

    // Begins following one back-end operation of this type (1 is GET_INFO) with the wait text.
    virtual void startOperation(int type, QString moreInfo) = 0;
    // A copy of the last status the monitor read.
    virtual BackendStatusRecord getBackendStatus() = 0;
    // Busy state while the program asks the server at start: buttons off, the wait text shown.
    virtual void startNetworkOperation() = 0;
    // Ends that busy state (the disables are counted: one end per start).
    virtual void runNetworkOperationFinish() = 0;

Q_SIGNALS:
    // The followed operation is over; the back end's exit code.
    void operationFinish_signal(int exitCode);
    // The monitor's request to end the running install or restore back end (its download watchdog);
    // the command manager points it at the command that runs.
    void killBackendProcess_signal();
};

} // namespace ZorivanLorix

#pragma once
// What the other layers use of the progress monitor. The monitor registers itself when it is made;
// until then (and in tests that register nothing) a monitor that does nothing answers.

#include <QObject>
#include <QString>

#include "gui/core/BackendStatusRecord.h"
#include "gui/core/Registration.h"

namespace ZorivanLorix {

class IProgressView;
class IWaitView;

class IStatusProgress : public QObject, public Registration<IStatusProgress> {
    Q_OBJECT
public:
    ~IStatusProgress() override = default;

    // The registered monitor, else one that does nothing; never null.
    static IStatusProgress* instance();

    // Takes the two views it drives (both required).
    virtual bool init(IProgressView* progressView, IWaitView* waitView);
    // Follows the back-end operation of this type (1 to 29) that the command manager has just started.
    virtual void startOperation(int type, QString moreInfo);
    // Busy state while the program asks the server: buttons off, the wait text shown.
    virtual void startNetworkOperation() = 0;
    // Ends that busy state (the disables are counted: one end per start).
    virtual void runNetworkOperationFinish() = 0;
    // A copy of the last status; raises the back end's failure (a CliException) for the failure statuses.
    virtual void checkBackendStatus(BackendStatusRecord& out);
    virtual void getBackendStatus(BackendStatusRecord& out);
    virtual bool isNetworkOperationRunning();
    virtual void setAbortDisabledWhileDownloading(bool disabled);
    virtual void showWaitView();
    virtual void hideWaitView();
    // A close of the program that came while it was busy waits for the busy state to end, and the exit
    // that follows goes on under it until the exit ends the program or is given up. While it is set, the
    // flows start no further step (of the start, of a device machine, of a menu flow): they hold before
    // it until the exit is settled, and go on from there when it is given up. The wait view says that
    // the program closes once the step ends.
    virtual void setExitWaiting(bool waiting);
    virtual bool isExitWaiting();

Q_SIGNALS:
    // Once at the end of every followed operation, with the last status's exit code (-1 when none).
    void operationFinish_signal(int exitCode);
    // At every end of a busy state, a server exchange's or a back-end operation's, whichever ended it:
    // the program is idle then unless another one began meanwhile.
    void busyEnded_signal();
    void disableLorixMainWindowsButtons_signal();
    void enableLorixMainWindowsButtons_signal();
    // The monitor's request to end the running install or restore back end (its download watchdog);
    // the command manager points it at the command that runs.
    void killBackendProcess_signal();

private:
    bool m_exitWaiting = false;
};

} // namespace ZorivanLorix

#pragma once
// Ends the program: asks first when the user wants to be asked (the plain question, or the one that
// also removes the connected device safely), keeps "don't ask me again", ejects a connected device
// through the back end and quits. A failed ejection keeps the program running unless the user retries.
// From the moment it asks (or, for a request kept while the program is busy, from the request) until it
// ends the program or is given up, the flows hold before their next step (FlowSteps.h); given up, they go
// on where they held.

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include "gui/controllers/ControllerPeers.h"
#include "gui/controllers/FlowSteps.h"
#include "gui/views/common/IExitController.h"

namespace ZorivanLorix {

class ExitView;
class IWorkArea;

class ExitController : public QObject, public IExitController, public ICloseHold {
    Q_OBJECT
public:
    // Both views are hidden at once; they stay the window's.
    ExitController(IWorkArea& work, ExitView* exitView, ExitView* exitViewRemoveDevice);
    ExitController(IWorkArea& work, ExitView* exitView, ExitView* exitViewRemoveDevice,
                   const ControllerPeers& managers);
    ~ExitController() override;

    // Asks (or ends the program) as the setting says; a request made while the program is busy (a server
    // exchange, a back-end operation) or while an error window waits for its answer is kept and acted on
    // once, when the busy state has ended and the window is answered.
    void requestExit() override;
    // Asks first (with ask) or ends the program at once.
    void startExit(bool ask);
    // True while no exit question is on screen (also before the flow was first used).
    bool isExitViewHidden();

    bool holdUntilSettled() override;
    void dropWaitingClose() override;

Q_SIGNALS:
    // The program is to quit now (the shell connects the main window's close, which ends it).
    void exitButton_clicked();
    // The exit that went on is over: given up, or the program ends. The held flows wake.
    void settled();

public Q_SLOTS:
    void cancelButton_slot();
    void Hide();
    void doNotAskOnExitChecked_slot();
    void removeDeviceAndExit();
    void removeDeviceFinish(int exitCode);

private:
    void setUp();
    bool devicePresent();
    void keepUntilIdle();
    // The kept request is acted on once the program is idle and no error window waits for an answer.
    void busyEnded();
    bool stillBusy();
    // One of the program's choices at a time: an error window on screen is answered before the close asks
    // (its report may be shown only once, and its answer may be Retry). The work area knows whether one
    // stands; said in the log when it holds the close.
    bool errorWindowStands();
    void stopKeeping();
    void hideQuestions();
    // The exit that went on under the busy state's word ends here without ending the program.
    void exitGivenUp();
    // The question's OK, or the exit without a question: the program ends, the held flows stop.
    void endProgram();

    // The window's children: gone with the window, whichever ends first.
    QPointer<ExitView> m_exitView;
    QPointer<ExitView> m_exitViewRemoveDevice;
    IWorkArea& m_work;
    // The settings store, the device manager, the progress monitor and the command manager; those left
    // null are the program's own, taken at the first use.
    ControllerPeers m_peers;
    bool m_setUp = false;
    QMetaObject::Connection m_removeFinished;
    // A request kept for the busy state's end, and the waits for that end and for an error window's answer.
    bool m_kept = false;
    QMetaObject::Connection m_busyEnded;
    QMetaObject::Connection m_errorAnswered;
    // The device's removal before the end runs: the exit is decided, no choice of the user's drops it.
    bool m_removing = false;
    bool m_ending = false;
    // The flows that hold now, each in its own event loop.
    int m_holds = 0;
};

} // namespace ZorivanLorix

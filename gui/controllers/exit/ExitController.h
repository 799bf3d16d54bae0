#pragma once
// Ends the program: asks first when the user wants to be asked (the plain question, or the one that
// also removes the connected device safely), keeps "don't ask me again", ejects a connected device
// through the back end and quits. A failed ejection keeps the program running unless the user retries.

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include "gui/controllers/ControllerPeers.h"
#include "gui/views/common/IExitController.h"

namespace ZorivanLorix {

class ExitView;
class IWorkArea;

class ExitController : public QObject, public IExitController {
    Q_OBJECT
public:
    // Both views are hidden at once; they stay the window's.
    ExitController(IWorkArea& work, ExitView* exitView, ExitView* exitViewRemoveDevice);
    ExitController(IWorkArea& work, ExitView* exitView, ExitView* exitViewRemoveDevice,
                   const ControllerPeers& managers);
    ~ExitController() override;

    // Asks (or ends the program) as the setting says; a request made while the program is busy (a server
    // exchange, a back-end operation) is kept and acted on once, when the busy state has ended.
    void requestExit() override;
    // Asks first (with ask) or ends the program at once.
    void startExit(bool ask);
    // True while no exit question is on screen (also before the flow was first used).
    bool isExitViewHidden();

Q_SIGNALS:
    // The program is to quit now (the shell connects the main window's close, which ends it).
    void exitButton_clicked();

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
    void busyEnded();
    // The exit that went on under the busy state's word ends here without ending the program.
    void exitGivenUp();

    // The window's children: gone with the window, whichever ends first.
    QPointer<ExitView> m_exitView;
    QPointer<ExitView> m_exitViewRemoveDevice;
    IWorkArea& m_work;
    // The settings store, the device manager, the progress monitor and the command manager; those left
    // null are the program's own, taken at the first use.
    ControllerPeers m_peers;
    bool m_setUp = false;
    QMetaObject::Connection m_removeFinished;
    // A request kept for the busy state's end, and the wait for that end.
    bool m_kept = false;
    QMetaObject::Connection m_busyEnded;
};

} // namespace ZorivanLorix

#include "gui/controllers/exit/ExitController.h"

#include <QEventLoop>

#include "gui/backend/Command.h"
#include "gui/controllers/errors/ErrorWindows.h"
#include "gui/core/BackendStatusRecord.h"
#include "gui/core/CriticalError.h"
#include "gui/core/DevicePath.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/ICommandManager.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/ISettingsManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/IUserInteractionManager.h"
#include "gui/core/IWorkArea.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/common/ExitView.h"

namespace ZorivanLorix {

namespace {
const int kRemoveDeviceOperation = 19;

IUserInteractionManager* shell() {
    return IUserInteractionManager::registered();
}

} // namespace

ExitController::ExitController(IWorkArea& work, ExitView* exitView, ExitView* exitViewRemoveDevice)
    : ExitController(work, exitView, exitViewRemoveDevice, ControllerPeers()) {}

ExitController::ExitController(IWorkArea& work, ExitView* exitView, ExitView* exitViewRemoveDevice,
                               const ControllerPeers& managers)
    : QObject(nullptr), m_exitView(exitView), m_exitViewRemoveDevice(exitViewRemoveDevice), m_work(work),
      m_peers(managers) {
    if (m_exitView)
        m_exitView->hide();
    if (m_exitViewRemoveDevice)
        m_exitViewRemoveDevice->hide();
    ICloseHold::registerInstance(this);
}

ExitController::~ExitController() {
    if (ICloseHold::registered() == this)
        ICloseHold::registerInstance(nullptr);
    if (!m_setUp)
        return;
    for (QWidget* view : {static_cast<QWidget*>(m_exitView), static_cast<QWidget*>(m_exitViewRemoveDevice)}) {
        if (view) {
            view->disconnect();
            view->deleteLater();
        }
    }
}

void ExitController::setUp() {
    if (m_setUp)
        return;
    m_peers = m_peers.filled(ControllerPeers::Settings | ControllerPeers::Devices |
                             ControllerPeers::Progress | ControllerPeers::Commands);
    if (!m_exitView || !m_exitViewRemoveDevice)
        return;
    m_setUp = true;
    connect(m_exitView, &ExitView::cancelButton_clicked, this, &ExitController::cancelButton_slot);
    connect(m_exitView, &ExitView::exitButton_clicked, this, &ExitController::endProgram);
    connect(m_exitView, &ExitView::doNotAskOnExitChecked_signal, this,
            &ExitController::doNotAskOnExitChecked_slot);
    connect(m_exitViewRemoveDevice, &ExitView::cancelButton_clicked, this,
            &ExitController::cancelButton_slot);
    connect(m_exitViewRemoveDevice, &ExitView::doNotAskOnExitChecked_signal, this,
            &ExitController::doNotAskOnExitChecked_slot);
    // Its OK closes after the device's safe removal.
    connect(m_exitViewRemoveDevice, &ExitView::exitButton_clicked, this,
            &ExitController::removeDeviceAndExit);
}

bool ExitController::devicePresent() {
    return m_peers.devices && deviceFolderExists(m_peers.devices->getCurrentDevice().driveLetter);
}

void ExitController::requestExit() {
    setUp();
    // A critical error's dialog is up, or the system ends the program: it ends without a question (whose
    // Cancel could not keep it running anyway).
    if (isProgramEnding())
        return;
    // The exit goes on already (the device's removal, or its error's window): it answers this request too.
    if (m_removing)
        return;
    m_ending = false;
    // Not while the question is up (the menu stays reachable beside it): a second one would hold the
    // controls for good, and the one on screen answers this request too.
    if (!isExitViewHidden())
        return;
    // Never in the middle of a server exchange or a back-end operation: an answer would reach a program
    // being torn down, a device be left half written. The request is kept for the busy state's end.
    if (m_peers.progress->isNetworkOperationRunning()) {
        keepUntilIdle();
        return;
    }
    // Kept as well while an error window waits for its answer, whichever came first.
    if (errorWindowStands()) {
        keepUntilIdle();
        return;
    }
    startExit(m_peers.settings->getUserSettings().askOnExit);
}

void ExitController::keepUntilIdle() {
    // Said at once (the wait view's word), and the flows hold before their next step, so that the busy
    // state ends with the step under way.
    m_peers.progress->setExitWaiting(true);
    if (m_kept)
        return;
    m_kept = true;
    // Queued: the step's own flow hears of its end first, and holds before its next one (where the
    // request is acted on at once). An error window that the step ended in is answered first.
    m_busyEnded = connect(m_peers.progress, &IStatusProgress::busyEnded_signal, this,
                          &ExitController::busyEnded, Qt::QueuedConnection);
    if (ErrorWindows* windows = ErrorWindows::registered())
        m_errorAnswered = connect(windows, &ErrorWindows::allAnswered, this, &ExitController::busyEnded,
                                  Qt::QueuedConnection);
}

void ExitController::stopKeeping() {
    m_kept = false;
    disconnect(m_busyEnded);
    disconnect(m_errorAnswered);
}

bool ExitController::errorWindowStands() {
    if (!m_work.errorWindowStands())
        return false;
    GuiLogger::instance()->addEntry(QStringLiteral("Exit waits for the error window's answer"));
    return true;
}

bool ExitController::stillBusy() {
    // While a flow holds, the busy state that is still open may be its own (a server exchange whose answer
    // it is handling, closed once it returns): only a back-end run ends by itself then, and the close
    // waits for that alone. Otherwise another busy state began as the last one ended.
    return m_holds > 0 ? Command::isBackendBusy() : m_peers.progress->isNetworkOperationRunning();
}

void ExitController::busyEnded() {
    if (!m_kept)
        return;
    // A later choice of the user's has overtaken the request; or the program ends anyway (a critical
    // error's Quit is all that is left to answer, the system's end asks nothing): the request is dropped.
    if (!m_peers.progress->isExitWaiting() || isProgramEnding()) {
        if (isProgramEnding())
            GuiLogger::instance()->addEntry(QStringLiteral("The program ends: the close asks nothing"));
        stopKeeping();
        return;
    }
    // The request waits for a busy state that still runs, or for the answer of an error window that the
    // step ended in.
    if (stillBusy() || errorWindowStands())
        return;
    stopKeeping();
    // Acted on once. The question already on screen (asked for again as the busy state ended) answers it
    // too. The word stays while the exit goes on (a question, a device's removal) and the flows hold: it
    // goes when the exit is given up, or with the user's next choice.
    if (isExitViewHidden())
        startExit(m_peers.settings->getUserSettings().askOnExit);
}

bool ExitController::holdUntilSettled() {
    setUp();
    if (m_ending || isProgramEnding())
        return true;
    if (!m_peers.progress->isExitWaiting())
        return false;
    // With no question to ask, the close cannot be answered: it is given up, as startExit gives it up.
    if (!m_setUp) {
        exitGivenUp();
        return false;
    }
    // The close waits for this flow's step, which has just ended: it is acted on now, before the flow's
    // next step (the busy state's own word of its end may still be on its way). A close whose exit is
    // already under way (its question, the device's removal) is only waited for.
    if (!m_kept && isExitViewHidden() && !m_removing)
        keepUntilIdle();
    ++m_holds;
    if (m_kept)
        busyEnded();
    QEventLoop settling;
    const QMetaObject::Connection wake =
        connect(this, &ExitController::settled, &settling, [&settling] { settling.exit(1); });
    bool loopsEnded = false;
    while (m_peers.progress->isExitWaiting() && !m_ending && !isProgramEnding()) {
        // Any other end of the loop is the program's: its loops end (the window's last close, the
        // system's end) and none runs any more.
        if (settling.exec() != 1) {
            loopsEnded = true;
            break;
        }
    }
    disconnect(wake);
    --m_holds;
    return loopsEnded || m_ending || isProgramEnding();
}

void ExitController::dropWaitingClose() {
    setUp();
    // Decided already: the device's removal runs, and the program ends once it is out.
    if (m_removing || m_ending)
        return;
    // The question goes as with its Cancel: the user chose something else.
    if (!isExitViewHidden()) {
        cancelButton_slot();
        return;
    }
    if (m_kept || m_peers.progress->isExitWaiting())
        exitGivenUp();
}

void ExitController::exitGivenUp() {
    stopKeeping();
    m_removing = false;
    m_peers.progress->setExitWaiting(false);
    Q_EMIT settled();
}

void ExitController::endProgram() {
    m_ending = true;
    // The window's close ends the program (the shell connects it), as after an ejection. Ending the
    // event loop from here would also end every loop started later while none runs yet.
    Q_EMIT exitButton_clicked();
    Q_EMIT settled();
}

void ExitController::startExit(bool ask) {
    setUp();
    if (!m_setUp || !m_exitView || !m_exitViewRemoveDevice) {
        exitGivenUp();
        return;
    }
    // From here until the program ends or the exit is given up, the flows hold before their next step: a
    // step started under the question would run on while the program ends.
    m_ending = false;
    m_peers.progress->setExitWaiting(true);
    if (ask) {
        m_work.disableAllButtons();
        QWidget* window = m_exitView->window();
        if (window->isMinimized()) {
            window->showNormal();
            window->activateWindow();
        }
        if (devicePresent()) {
            m_exitViewRemoveDevice->raise();
            m_exitViewRemoveDevice->activateWindow();
            m_exitViewRemoveDevice->show();
        } else {
            m_exitView->raise();
            m_exitView->activateWindow();
            m_exitView->show();
        }
        return;
    }
    m_work.showWelcomePage();
    if (devicePresent()) {
        removeDeviceAndExit();
        return;
    }
    if (shell())
        shell()->setExitRequested();
    endProgram();
}

bool ExitController::isExitViewHidden() {
    return !m_setUp || !m_exitView || !m_exitViewRemoveDevice ||
           (!m_exitView->isVisible() && !m_exitViewRemoveDevice->isVisible());
}

void ExitController::cancelButton_slot() {
    exitGivenUp();
    m_work.enableAllButtons();
    hideQuestions();
}

void ExitController::Hide() {
    const bool asking = !isExitViewHidden();
    hideQuestions();
    // A question that the work area's reset took away is answered by nobody: the close is given up with
    // it (the controls it took come back), or the flows it holds would wait for good.
    if (asking && m_peers.progress->isExitWaiting()) {
        exitGivenUp();
        m_work.enableAllButtons();
    }
}

void ExitController::hideQuestions() {
    if (!m_setUp || !m_exitView || !m_exitViewRemoveDevice)
        return;
    m_exitView->hide();
    m_exitViewRemoveDevice->hide();
}

void ExitController::doNotAskOnExitChecked_slot() {
    m_peers.progress->showWaitView();
    try {
        UserSettingsRecord settings = m_peers.settings->getUserSettings();
        settings.askOnExit = false;
        m_peers.settings->setUserSettings(settings);
    } catch (const boost::shared_ptr<CriticalApplicationException>&) {
        // The program is being closed: a setting that could not be kept does not hold that up.
    }
}

void ExitController::removeDeviceAndExit() {
    if (!devicePresent()) {
        endProgram();
        return;
    }
    // Taken away first: the welcome page's reset below would otherwise give the close up with it.
    hideQuestions();
    m_removing = true;
    m_work.returnToWelcomePage();
    m_peers.commands->removeDevice();
    if (!m_peers.commands->getStatus()) {
        m_removeFinished = connect(m_peers.progress, &IStatusProgress::operationFinish_signal, this,
                                   &ExitController::removeDeviceFinish);
        m_peers.progress->startOperation(kRemoveDeviceOperation, QString());
    } else {
        // Refused (another run goes on): the program goes on as well.
        exitGivenUp();
    }
}

void ExitController::removeDeviceFinish(int) {
    disconnect(m_removeFinished);
    int choice = ViewResultNone;
    try {
        BackendStatusRecord status;
        m_peers.progress->checkBackendStatus(status);
        if (shell())
            shell()->setExitRequested();
        endProgram();
        return;
    } catch (const boost::shared_ptr<CliException>& failure) {
        choice = handleException(failure);
    }
    if (choice == ViewResultRetry) {
        removeDeviceAndExit();
        return;
    }
    m_removing = false;
    if (choice != ViewResultNone) {
        cancelButton_slot();
        m_work.forceEnableAllButtons();
    } else {
        exitGivenUp();
    }
}

} // namespace ZorivanLorix

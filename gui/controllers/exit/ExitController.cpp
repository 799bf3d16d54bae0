#include "gui/controllers/exit/ExitController.h"

#include "gui/core/BackendStatusRecord.h"
#include "gui/core/DevicePath.h"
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
}

ExitController::~ExitController() {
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
    connect(m_exitView, &ExitView::exitButton_clicked, this, &ExitController::exitButton_clicked);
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
    startExit(m_peers.settings->getUserSettings().askOnExit);
}

void ExitController::keepUntilIdle() {
    // Said at once (the wait view's word), and the flows stop at the step under way, so that the busy
    // state ends with it.
    m_peers.progress->setExitWaiting(true);
    if (m_kept)
        return;
    m_kept = true;
    // Queued: the step's own flow hears of its end first, and stops there.
    m_busyEnded = connect(m_peers.progress, &IStatusProgress::busyEnded_signal, this,
                          &ExitController::busyEnded, Qt::QueuedConnection);
}

void ExitController::busyEnded() {
    if (!m_kept)
        return;
    // Another busy state began as the last one ended: the request waits for that one, unless a later
    // choice of the user's has overtaken it meanwhile.
    const bool overtaken = !m_peers.progress->isExitWaiting();
    if (!overtaken && m_peers.progress->isNetworkOperationRunning())
        return;
    m_kept = false;
    disconnect(m_busyEnded);
    if (overtaken)
        return;
    // Acted on once. The question already on screen (asked for again as the busy state ended) answers it
    // too. The word stays while the exit goes on (a question, a device's removal) and the flows stay
    // stopped: it goes when the exit is given up, or with the user's next choice.
    if (isExitViewHidden())
        startExit(m_peers.settings->getUserSettings().askOnExit);
}

void ExitController::exitGivenUp() {
    m_peers.progress->setExitWaiting(false);
}

void ExitController::startExit(bool ask) {
    setUp();
    if (!m_setUp || !m_exitView || !m_exitViewRemoveDevice) {
        exitGivenUp();
        return;
    }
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
    // The window's close ends the program (the shell connects it), as after an ejection. Ending the
    // event loop from here would also end every loop started later while none runs yet.
    Q_EMIT exitButton_clicked();
}

bool ExitController::isExitViewHidden() {
    return !m_setUp || !m_exitView || !m_exitViewRemoveDevice ||
           (!m_exitView->isVisible() && !m_exitViewRemoveDevice->isVisible());
}

void ExitController::cancelButton_slot() {
    exitGivenUp();
    m_work.enableAllButtons();
    Hide();
}

void ExitController::Hide() {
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
        Q_EMIT exitButton_clicked();
        return;
    }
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
    Hide();
}

void ExitController::removeDeviceFinish(int) {
    disconnect(m_removeFinished);
    int choice = ViewResultNone;
    try {
        BackendStatusRecord status;
        m_peers.progress->checkBackendStatus(status);
        if (shell())
            shell()->setExitRequested();
        Q_EMIT exitButton_clicked();
        return;
    } catch (const boost::shared_ptr<CliException>& failure) {
        choice = handleException(failure);
    }
    if (choice == ViewResultRetry) {
        removeDeviceAndExit();
        return;
    }
    exitGivenUp();
    if (choice != ViewResultNone) {
        cancelButton_slot();
        m_work.forceEnableAllButtons();
    }
}

} // namespace ZorivanLorix

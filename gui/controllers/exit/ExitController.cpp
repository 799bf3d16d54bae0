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
    // Never in the middle of a server exchange: its answer would reach a program being torn down. The
    // request is kept for the exchange's end (the start's exchanges follow one another: it waits for
    // the last).
    if (m_peers.progress->isNetworkOperationRunning()) {
        waitForServerExchange();
        return;
    }
    startExit(m_peers.settings->getUserSettings().askOnExit);
}

void ExitController::waitForServerExchange() {
    if (m_exitWaiting)
        return;
    m_exitWaiting = true;
    // Queued: the exchange's end is left to finish, and an exchange that follows at once is waited for.
    m_exchangeEnded = connect(m_peers.progress, &IStatusProgress::networkOperationFinish_signal, this,
                              &ExitController::serverExchangeEnded, Qt::QueuedConnection);
}

void ExitController::serverExchangeEnded() {
    disconnect(m_exchangeEnded);
    if (!m_exitWaiting)
        return;
    m_exitWaiting = false;
    requestExit();
}

void ExitController::startExit(bool ask) {
    setUp();
    if (!m_setUp || !m_exitView || !m_exitViewRemoveDevice)
        return;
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
    } else if (choice != ViewResultNone) {
        cancelButton_slot();
        m_work.forceEnableAllButtons();
    }
}

} // namespace ZorivanLorix

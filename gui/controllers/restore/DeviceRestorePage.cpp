/*
 * Shows the introduction of the device restore and, on its Next, has the user sign in and starts
 * the chain of steps. The constructor wires the signals once: Cancel leads to the welcome page,
 * while Back and the last step's restart lead to open() again. The sequencer is the context object
 * of these connections; the page owns it, so they end when the page destroys it. open() must come
 * before the steps in the user's path, as its introduction carries the Next that starts them.
 */
#include "gui/controllers/restore/DeviceRestorePage.h"

#include <QCoreApplication>

#include "gui/controllers/PageViews.h"
#include "gui/controllers/restore/DeviceRestoreController.h"
#include "gui/controllers/restore/DeviceRestoreSequencer.h"
#include "gui/controllers/restore/DeviceRestoreWorkflowBuilder.h"
#include "gui/core/FeatureFlags.h"
#include "gui/core/IAccountManager.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/IMenuRoads.h"
#include "gui/core/IWorkArea.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/features/restore/MessageView.h"

namespace ZorivanLorix {

namespace {
const char* const kRestoreTitleKey =
    QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1569||Restore Factory Level");
} // namespace

DeviceRestorePage::DeviceRestorePage(IWorkArea& work, QWidget* area, MessageView* introduction,
                                     IntegrityCheckPopUp* integrityQuestion, Roads roads,
                                     const ControllerPeers& managers)
    : m_work(work), m_introduction(introduction), m_roads(std::move(roads)), m_peers(managers),
      m_sequencer(new DeviceRestoreSequencer(work, area, integrityQuestion)) {
    DeviceRestoreSequencer* sequencer = m_sequencer.get();
    QObject::connect(sequencer, &DeviceRestoreSequencer::actionCancelled, sequencer,
                     [this]() { m_work.returnToWelcomePage(); });
    QObject::connect(sequencer, &DeviceRestoreSequencer::backSelected, sequencer, [this]() { open(); });
    if (m_introduction) {
        QObject::connect(m_introduction, &MessageView::cancelSelected, sequencer,
                         [this]() { m_work.returnToWelcomePage(); });
        QObject::connect(m_introduction, &MessageView::nextSelected, sequencer, [this]() { runRestore(); });
    }
    // The last step starts the restore again, and its finish ejects the device.
    if (DeviceRestoreController* last = sequencer->builder()->getThirdStep()) {
        QObject::connect(last, &DeviceRestoreController::RestartDrfWorkflow, sequencer, [this]() { open(); });
        // An empty road stays unconnected, because calling an empty std::function throws.
        if (m_roads.removeDevice)
            QObject::connect(last, &DeviceRestoreController::removeDevice_signal, sequencer,
                             m_roads.removeDevice);
    }
}

DeviceRestorePage::~DeviceRestorePage() = default;

IAccountManager* DeviceRestorePage::accounts() const {
    // The filled copy serves this one call and is not stored: m_peers stays as the constructor got
    // it, and the manager is looked up anew each time.
    return m_peers.filled(ControllerPeers::Accounts).accounts;
}

void DeviceRestorePage::open() {
    m_work.showWithoutDevice();
    // The device manager may be absent; the introduction is shown all the same.
    if (IDeviceManager* devices = IDeviceManager::registered())
        devices->resetDeviceInformation();
    const QString title = pageText(kRestoreTitleKey);
    m_work.setHeaderTitle(title);
    if (m_introduction) {
        m_introduction->setText(pageText(QT_TRANSLATE_NOOP(
            "ZorivanLorix::UserInteractionManager",
            "1653||If you restore your device, the device will completely erased and the Factory Delivery "
            "Status will get installed. The Restore Process will create a device like 'Out of the Box' and "
            "will delete all  personal datas like favorites, last destinations, imported POIs etc. \n- Your "
            "later bought installed Maps & Services can be downloaded after Restore has finished. \n- "
            "Please make sure, that  the battery of your device is fully loaded before you proceed.")));
        m_introduction->setTitle(title);
        m_introduction->setCancelButtonText(
            pageText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1523||Cancel")));
        m_introduction->showCancelButton();
        m_introduction->hideBackButton();
        m_introduction->setNextButtonText(
            pageText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1473||Next")));
        m_introduction->raise();
        m_introduction->show();
    }
    // The four flags go back to false each time the introduction opens, also when the chain's Back
    // or its restart led here.
    FeatureFlags::set(false, false, false, false);
}

void DeviceRestorePage::reset() {
    // Hides the chain's views but leaves its waits running; those are cut when the sequencer
    // starts the next run.
    m_sequencer->hideAllViews();
}

void DeviceRestorePage::runRestore() {
    // The dialog's result alone does not start the steps: after a result other than Cancel or None
    // the loop asks the account manager again, so a dialog that closed without a real sign-in
    // comes up once more.
    while (!accounts()->isLoggedIn()) {
        // Without a login road the result is ViewResultNone, which ends the attempt below;
        // otherwise the loop would never end for a user who is not signed in.
        const int result = m_roads.login ? m_roads.login() : ViewResultNone;
        if (result == ViewResultCancel) {
            m_work.returnToWelcomePage();
            return;
        }
        if (result == ViewResultNone)
            return;
    }
    runSteps();
}

void DeviceRestorePage::runSteps() {
    m_work.hideAllPages();
    // The reset empties the header; the restore's steps stay under the introduction's title.
    m_work.setHeaderTitle(pageText(kRestoreTitleKey));
    m_sequencer->Run();
}

std::unique_ptr<IFeaturePage> DeviceRestorePage::make(IWorkArea& work, const PageViews& views, IMenuRoads& table) {
    // The lambdas hold a reference to the menu table, so the table must outlive the page. No
    // managers are passed on, which leaves the account manager to be looked up by accounts().
    Roads roads;
    roads.login = [&table]() { return table.login(); };
    roads.removeDevice = [&table]() { table.ejectDevice(); };
    return std::make_unique<DeviceRestorePage>(work, views.workArea, views.deviceRestoreMessage,
                                               views.integrityCheckPopUp, roads);
}

} // namespace ZorivanLorix

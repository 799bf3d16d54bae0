/*
 * Runs a small state machine from two tables: a handler does the work of a state, and its result
 * picks the next state. State 3 updates the device, 2 looks for the current registration in the
 * account's list, 4 lets the user choose one, and 1 starts the whole run again. A result without a
 * transition ends the run and becomes its answer.
 */
#include "gui/controllers/device/RegistrationInformationUpdater.h"

#include "gui/backend/DeviceInformation.h"
#include "gui/controllers/DeviceInformationHolder.h"
#include "gui/controllers/device/CurrentDeviceInitializer.h"
#include "gui/controllers/device/CurrentDeviceUpdater.h"
#include "gui/controllers/device/CurrentRegistrationInitializer.h"
#include "gui/controllers/device/DeviceDisplayNameQuery.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/IUserInteractionManager.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

namespace {
void redrawDevicePanel() {
    if (IUserInteractionManager* manager = IUserInteractionManager::registered())
        manager->RefreshDeviceInformation();
}
} // namespace

RegistrationInformationUpdater::RegistrationInformationUpdater(QObject* parent)
    : QObject(parent), m_deviceManager(IDeviceManager::registered()) {
    m_handlers.add(3, [this]() { return updateDevice(); });
    m_handlers.add(2, [this]() { return checkRegistration(); });
    m_handlers.add(4, [this]() { return chooseRegistration(); });
    // A retried device update nests a complete run. State 1 has no transitions, so the inner
    // result also ends the outer run.
    m_handlers.add(1, [this]() { return run(); });

    m_transitions.add(3, ViewResultOk, 2);
    m_transitions.add(3, ViewResultNext, 2);
    m_transitions.add(3, ViewResultRetry, 1);
    m_transitions.add(2, ViewResultNext, 4);
    m_transitions.add(4, ViewResultRetry, 4);
}

int RegistrationInformationUpdater::run() {
    // Example: an update giving Ok leads to 2, a registration not found gives Next and leads to 4,
    // and a choice giving Ok has no transition, so the state becomes 0 and the run returns Ok.
    int state = 3;
    int result = ViewResultOk;
    while (state != 0) {
        result = m_handlers.run(state);
        state = m_transitions.next(state, result);
    }
    redrawDevicePanel();
    return result;
}

int RegistrationInformationUpdater::updateDevice() {
    const int result = CurrentDeviceUpdater().run();
    queryDeviceDisplayNames(*m_deviceManager);
    return result;
}

int RegistrationInformationUpdater::checkRegistration() {
    const boost::shared_ptr<DeviceInformation> information =
        DeviceInformationHolder::instance()->getDeviceInformation();
    int answer = ViewResultRetry;
    bool found = false;
    while (answer == ViewResultRetry) {
        // Read before the query in each round, because the steps below may clear or replace the
        // registrations it comes from.
        const RegistrationRecord current = information->getCurrentRegistration();
        ServerListResult<RegistrationRecord> list;
        answer = m_deviceManager->queryRegistrationList(list);
        if (answer == ViewResultRetry)
            continue;
        if (answer != ViewResultOk) {
            information->clearRegistrations();
            break;
        }
        int index = -1;
        // A registration without an id is none the account could still hold.
        for (int i = 0; i < list.entries.size() && !current.id.isEmpty(); ++i) {
            if (list.entries[i].id == current.id) {
                index = i;
                break;
            }
        }
        // The index counts in list.entries, so the selection below waits until that list is set.
        if (index < 0)
            information->clearRegistrations();
        // The list stays even when none of it is the current registration.
        m_deviceManager->setRegistrations(list.entries);
        if (index >= 0)
            information->selectRegistration(index);
        found = index >= 0;
    }
    if (found)
        return ViewResultOk;
    // Other errors lead on to the choice, as a missing registration does; these two end the run.
    if (answer == ViewResultCancel || answer == ViewResultNone)
        return answer;
    redrawDevicePanel();
    return ViewResultNext;
}

int RegistrationInformationUpdater::chooseRegistration() {
    CurrentRegistrationInitializer machine(
        boost::shared_ptr<CurrentDeviceInitializer>(new CurrentDeviceInitializer));
    return machine.runFromRegistrationSelection();
}

} // namespace ZorivanLorix

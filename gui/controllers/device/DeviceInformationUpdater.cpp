/*
 * Re-reads the devices and checks that the current one is still there, as a small state machine.
 * The constructor fills two tables, one from state number to method, one from state and result to
 * the next state; run starts at state 1 and follows them. Reading fills m_work, compare moves it
 * into m_current, and a missing device leads to choosing again.
 */
#include "gui/controllers/device/DeviceInformationUpdater.h"

#include "gui/backend/DeviceInformation.h"
#include "gui/controllers/DeviceInformationHolder.h"
#include "gui/controllers/device/CurrentDeviceInitializer.h"
#include "gui/core/IUserInteractionManager.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

namespace {

bool isSameDevice(const GETINFORESPONSEFORDRIVE_T& a, const GETINFORESPONSEFORDRIVE_T& b) {
    return a.software.deviceUID == b.software.deviceUID && a.name == b.name &&
           a.software.version == b.software.version && a.driveLetter == b.driveLetter &&
           a.software.platform == b.software.platform && a.software.brand == b.software.brand;
}

} // namespace

DeviceInformationUpdater::DeviceInformationUpdater(QObject* parent) : QObject(parent) {
    m_handlers.add(1, [this]() { return readDevices(); });
    m_handlers.add(2, [this]() { return chooseDeviceAgain(); });
    m_handlers.add(3, [this]() { return compare(); });
    m_handlers.add(4, [this]() { return run(); });

    m_transitions.add(1, ViewResultOk, 3);
    m_transitions.add(1, ViewResultRetry, 4);
    m_transitions.add(3, ViewResultNext, 2);
}

// No added transition leads to state 0, so the loop ends when the table answers 0 for a pair
// without an entry. A Retry from reading enters state 4, which calls run again with a fresh work
// copy.
int DeviceInformationUpdater::run() {
    m_work = DeviceInformationHolder::instance()->createDeviceInformation();
    m_current = DeviceInformationHolder::instance()->getDeviceInformation();
    int state = 1;
    int result = ViewResultOk;
    while (state != 0) {
        result = m_handlers.run(state);
        state = m_transitions.next(state, result);
    }
    if (IUserInteractionManager* manager = IUserInteractionManager::registered())
        manager->RefreshDeviceInformation();
    return result;
}

int DeviceInformationUpdater::chooseDeviceAgain() {
    return CurrentDeviceInitializer().runFromDriveSelection();
}

int DeviceInformationUpdater::compare() {
    const GETINFORESPONSEFORDRIVE_T current = m_current->getCurrentDevice();
    const DeviceRecordList devices = m_work->getDevices();
    for (int i = 0; i < devices.size(); ++i) {
        if (!isSameDevice(*devices[i], current))
            continue;
        // The picture came with the client information, which is not asked for again.
        devices[i]->pictureUrl = current.pictureUrl;
        // The list goes in before selectDevice, because i is an index into this new list.
        m_current->setDevices(devices);
        m_current->setAllDevices(m_work->getAllDevices());
        m_current->selectDevice(i);
        return ViewResultOk;
    }
    // The stale selection is dropped, and the new lists are stored before the choice in state 2.
    m_current->reset();
    m_current->setDevices(devices);
    m_current->setAllDevices(m_work->getAllDevices());
    return ViewResultNext;
}

} // namespace ZorivanLorix

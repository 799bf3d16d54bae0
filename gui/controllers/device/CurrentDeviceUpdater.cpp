/*
 * Gives the updater its read step, pending-action check included, and wraps a whole update in a
 * loop that lasts as long as its result or the error dialog says Retry.
 */
#include "gui/controllers/device/CurrentDeviceUpdater.h"

#include "gui/controllers/device/ConnectedDevicesReader.h"
#include "gui/core/IDeviceHelperFactory.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

CurrentDeviceUpdater::CurrentDeviceUpdater(QObject* parent) : DeviceInformationUpdater(parent) {}

int CurrentDeviceUpdater::readDevices() {
    // The devices go into m_work; a DeviceException is not caught here.
    return ConnectedDevicesReader(m_work).run();
}

int updateCurrentDeviceWithRetry() {
    for (;;) {
        int result = ViewResultNone;
        try {
            // Each attempt gets a new machine, so nothing of a failed one carries over.
            result = IDeviceHelperFactory::instance()->createCurrentDeviceUpdaterMachine()->run();
        } catch (const boost::shared_ptr<DeviceException>& failure) {
            result = handleDeviceException(failure);
        }
        if (result != ViewResultRetry)
            return result;
    }
}

} // namespace ZorivanLorix

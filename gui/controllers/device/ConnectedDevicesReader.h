#pragma once
// Which devices are connected: one GET_INFO run of the back end, waited for in a local event loop and
// stored into a DeviceInformation; then, when no device has a software description, the check for a
// pending-action file left on the device by an operation that did not finish. Made for one run.

#include <QEventLoop>
#include <QObject>
#include <boost/shared_ptr.hpp>
#include <memory>

#include "gui/controllers/ControllerPeers.h"
#include "gui/errors/Exceptions.h"

namespace ZorivanLorix {

class DeviceInformation;

class ConnectedDevicesReader : public QObject {
    Q_OBJECT
public:
    // The command manager and the progress monitor are the program's own where the peers leave them
    // null (tests give their own), taken at the first read.
    explicit ConnectedDevicesReader(boost::shared_ptr<DeviceInformation> deviceInformation,
                                    const ControllerPeers& managers = {});
    ~ConnectedDevicesReader() override;

    // 0 when the devices were read, 6 when the back end was not started; throws
    // boost::shared_ptr<DeviceException> when GET_INFO failed or its answer was unusable.
    int readConnectedDevices();
    // readConnectedDevices, then the pending-action check when no device has software: 0 when a device
    // with software is there, 6 after an unfinished operation was reported, 1 or 6 as the read gave
    // them; throws DeviceException "CG2026" when nothing usable is connected.
    int run();

public Q_SLOTS:
    void SaveDeviceInformation();

private:
    // The failure that the back end's last status document names ("CB" + exitCode and its values).
    boost::shared_ptr<ErrorCode> readFailure();

    // The command manager and the progress monitor, once filled.
    ControllerPeers m_peers;
    bool m_managersFetched = false;
    boost::shared_ptr<DeviceInformation> m_deviceInformation;
    std::unique_ptr<QEventLoop> m_loop;
    boost::shared_ptr<DeviceException> m_error;
    bool m_errorFlag = false;
};

} // namespace ZorivanLorix

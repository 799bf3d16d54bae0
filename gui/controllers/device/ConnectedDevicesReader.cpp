/*
 * Turns the back end's signal-driven GET_INFO into a blocking call. readConnectedDevices starts
 * the command and waits in m_loop; SaveDeviceInformation then stores the parsed devices or records
 * the failure in m_errorFlag and m_error, and ends the loop. Only after that is the failure
 * thrown. run builds on this read and decides what an empty list of devices with software means.
 */
#include "gui/controllers/device/ConnectedDevicesReader.h"

#include "gui/backend/BackendAnswer.h"
#include "gui/backend/BackendResultCheck.h"
#include "gui/backend/DeviceInformation.h"
#include "gui/backend/GetInfoParser.h"
#include "gui/controllers/device/PendingActionCheck.h"
#include "gui/core/BackendNumbers.h"
#include "gui/core/Constants.h"
#include "gui/core/FeatureFlags.h"
#include "gui/core/ICommandManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

ConnectedDevicesReader::ConnectedDevicesReader(boost::shared_ptr<DeviceInformation> deviceInformation,
                                               const ControllerPeers& managers)
    : m_peers(managers), m_deviceInformation(deviceInformation), m_loop(new QEventLoop) {}

ConnectedDevicesReader::~ConnectedDevicesReader() = default;

int ConnectedDevicesReader::readConnectedDevices() {
    // Cleared first, so that a failure of an earlier read is not thrown again.
    m_errorFlag = false;
    if (!m_managersFetched) {
        m_peers = m_peers.filled(ControllerPeers::Commands | ControllerPeers::Progress);
        m_managersFetched = true;
    }
    // The request is copied before the start and cleared after it, even when the start fails, so
    // it holds for one attempt only.
    const bool computeMapsInfo = *GetInfoRequestFlag::get();
    const bool started = m_peers.commands->getInfo(computeMapsInfo);
    GetInfoRequestFlag::set(false);
    // Without a started command no end would be signalled, and the loop below would never leave.
    if (!started)
        return ViewResultNone;

    // The run's end, not the monitor's: the answer lies in the segment as soon as the back end is gone.
    connect(m_peers.commands, &ICommandManager::getInfo_CommandExecutionFinished, this,
            &ConnectedDevicesReader::SaveDeviceInformation);
    m_peers.progress->startOperation(kGetInfoOperation, QString());
    // Blocks here until SaveDeviceInformation calls exit, while other events of this thread are
    // still delivered.
    m_loop->exec();
    if (!m_errorFlag)
        return ViewResultOk;
    // Thrown here and not in the slot, because an exception must not travel through Qt's signal
    // delivery and event loop.
    throw m_error;
}

void ConnectedDevicesReader::SaveDeviceInformation() {
    // Each read connects anew, so a connection left in place would run this slot twice at the end
    // of the next one.
    disconnect(m_peers.commands, &ICommandManager::getInfo_CommandExecutionFinished, this,
               &ConnectedDevicesReader::SaveDeviceInformation);
    BackendStatusRecord status;
    m_peers.progress->getBackendStatus(status);
    if (m_peers.commands->isLastCommandOk() && status.stat == -1) {
        try {
            GetInfoParser parser;
            parser.parseGetInfo();
            m_deviceInformation->setDevices(parser.getDevicesWithSoftware());
            m_deviceInformation->setAllDevices(parser.getAllDevices());
        } catch (const boost::shared_ptr<DeviceException>& error) {
            m_errorFlag = true;
            m_error = error;
        }
    } else {
        m_errorFlag = true;
        m_error.reset(new DeviceException(readFailure()));
    }
    // Reached after success and after a recorded failure alike; a path that skipped it would leave
    // readConnectedDevices waiting.
    m_loop->exit(0);
}

boost::shared_ptr<ErrorCode> ConnectedDevicesReader::readFailure() {
    // An unreadable segment gives the empty text, which names no failure of its own.
    return backendFailureCode(readBackendAnswer(11));
}

int ConnectedDevicesReader::run() {
    const int result = readConnectedDevices();
    if (result == ViewResultCancel || result == ViewResultNone)
        return result;
    if (!m_deviceInformation->getDevices().isEmpty())
        return result;
    const DeviceRecordList all = m_deviceInformation->getAllDevices();
    // The first drive stands for all when none has software; with nothing connected the letter
    // stays empty.
    const QString driveLetter = all.isEmpty() ? QString() : all.first()->driveLetter;
    int viewResult = ViewResultNone;
    // False means that there was nothing to report, so no usable device is left. When something
    // was reported, the user's choice in viewResult is not passed on: the answer is 6 whatever was
    // chosen.
    if (!reportPendingAction(driveLetter, viewResult))
        throw createDeviceException(CG2026);
    return ViewResultNone;
}

} // namespace ZorivanLorix

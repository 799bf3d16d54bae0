/*
 * Fills device records with what the server knows about their type. Each query is started and
 * waited for before its answer is read, and a ServerWait keeps the progress monitor informed
 * meanwhile. askDisplayNames does the work for one record; the other two entry points apply it to
 * the current device or to a list of offered ones.
 */
#include "gui/controllers/device/DeviceDisplayNameQuery.h"

#include "gui/backend/DeviceInformation.h"
#include "gui/core/FeatureFlags.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/IQueryManager.h"
#include "gui/core/IStatusProgress.h"

namespace ZorivanLorix {

namespace {

// The server wait for one scope: every start is ended, whatever leaves the scope.
class ServerWait {
public:
    // Waits can nest: completeOfferedDevices holds one while askDisplayNames opens another, so
    // each start needs its own end.
    ServerWait() { IStatusProgress::instance()->startNetworkOperation(); }
    ~ServerWait() { IStatusProgress::instance()->runNetworkOperationFinish(); }
    // A copy would report the end of the same start twice.
    ServerWait(const ServerWait&) = delete;
    ServerWait& operator=(const ServerWait&) = delete;
};

bool hasSoftwareAndCard(const GETINFORESPONSEFORDRIVE_T& device) {
    return !device.software.brand.isEmpty() && !device.software.platform.isEmpty() &&
           !device.software.version.isEmpty() && !device.secondDriveLetter.isEmpty();
}

void askStorageFlags(GETINFORESPONSEFORDRIVE_T& device) {
    // A refused or failed query leaves the flags as they are.
    if (IQueryManager* queries = IQueryManager::registered()) {
        startQueryAndWait(*queries, [&] {
            return queries->getClientInfo(clientTypeOf(device.software), device.software.version);
        });
    }
    // The flags belong to the whole program, so this is read right after the device's own query,
    // before the next device's query can change them.
    if (FeatureFlags::get()[FeatureFlags::DisableMultiStorage])
        reduceToSoftwareStorage(device);
}

} // namespace

bool askDisplayNames(GETINFORESPONSEFORDRIVE_T& device) {
    IQueryManager* queries = IQueryManager::registered();
    // Checked before the wait begins, so that no server wait is announced when nothing will be
    // asked.
    if (device.software.brand.isEmpty() || device.software.platform.isEmpty() || !queries)
        return false;
    const ServerWait wait;
    const QString clientType = clientTypeOf(device.software);
    // A refused start sent nothing: the stored answer would be an earlier query's.
    if (!startQueryAndWait(*queries,
                           [queries, &clientType]() { return queries->getDeviceInformation(clientType); }))
        return false;
    ServerListResult<DeviceInfoEntry> answer;
    queries->getDeviceInformationResult(answer);
    storeDisplayNames(device, answer.entries);
    return !answer.entries.isEmpty();
}

void queryDeviceDisplayNames(IDeviceManager& devices) {
    // Works on a copy that is written back only when names arrived; otherwise the manager's device
    // is not touched.
    GETINFORESPONSEFORDRIVE_T device = devices.getCurrentDevice();
    if (askDisplayNames(device))
        devices.setCurrentDevice(device);
}

void completeOfferedDevices(const QList<GETINFORESPONSEFORDRIVE_T*>& devices) {
    // Held over the whole list, so the wait does not end and start again between two devices.
    const ServerWait wait;
    for (GETINFORESPONSEFORDRIVE_T* device : devices) {
        // The records are changed in place through the caller's pointers. A device that fails this
        // test skips only the flags and is still asked for its names.
        if (hasSoftwareAndCard(*device))
            askStorageFlags(*device);
        askDisplayNames(*device);
    }
}

} // namespace ZorivanLorix

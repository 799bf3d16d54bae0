#include "gui/controllers/device/DeviceDisplayNameQuery.h"

#include "gui/backend/DeviceInformation.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/IQueryManager.h"
#include "gui/core/IStatusProgress.h"

namespace ZorivanLorix {

void queryDeviceDisplayNames(IDeviceManager& devices) {
    GETINFORESPONSEFORDRIVE_T device = devices.getCurrentDevice();
    const QString brand = device.software.brand;
    const QString platform = device.software.platform;
    IQueryManager* queries = IQueryManager::registered();
    if (brand.isEmpty() || platform.isEmpty() || !queries)
        return;

    IStatusProgress* progress = IStatusProgress::instance();
    progress->startNetworkOperation();
    const QString clientType = brand + QLatin1Char('_') + platform;
    // A refused start sent nothing: the stored answer would be an earlier query's.
    if (startQueryAndWait(*queries,
                          [queries, &clientType]() { return queries->getDeviceInformation(clientType); })) {
        ServerListResult<DeviceInfoEntry> answer;
        queries->getDeviceInformationResult(answer);
        storeDisplayNames(device, answer.entries);
        if (!answer.entries.isEmpty())
            devices.setCurrentDevice(device);
    }
    progress->runNetworkOperationFinish();
}

} // namespace ZorivanLorix

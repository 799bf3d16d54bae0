/*
 * Turns a back-end run's exit code and the device's software record into a flat map of event
 * parameters, leaving out the ids that are empty.
 */
#include "gui/core/ClientEvent.h"

#include "gui/core/Constants.h"

namespace ZorivanLorix {

QMap<QString, QString> deviceClientEvent(const QString& eventKey, int exitCode, const DeviceSoftwareRecord& software,
                                         ClientTypeWhen clientType) {
    QMap<QString, QString> event;
    event.insert(kEventKey, eventKey);
    // A good run is prefixed too: 1010 goes in as "CB1010".
    event.insert(kResultCode, kBackendErrorPrefix + QString::number(exitCode));
    // With Always, an empty brand and platform still give the clientType "_".
    if (clientType == ClientTypeWhen::Always || !software.brand.isEmpty()) {
        event.insert(QStringLiteral("clientType"), software.brand + QLatin1Char('_') + software.platform);
        event.insert(QStringLiteral("clientVersion"), software.version);
    }
    if (!software.hardwareID.isEmpty())
        event.insert(QStringLiteral("hardwareID"), software.hardwareID);
    if (!software.deviceUID.isEmpty())
        event.insert(QStringLiteral("deviceUID"), software.deviceUID);
    return event;
}

} // namespace ZorivanLorix

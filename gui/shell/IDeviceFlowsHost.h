#pragma once
// What the device flows ask of their owner besides the work area: the panel and the device's actions
// (the start road's), the end of a device choice and the back end's status.

#include <QString>

namespace ZorivanLorix {

struct BackendStatusRecord;

class IDeviceFlowsHost {
public:
    virtual ~IDeviceFlowsHost() = default;

    virtual void RefreshDeviceInformation() = 0;
    // The KML, manual and file-manager actions as the current device allows them.
    virtual void updateDeviceActions() = 0;
    // After the device was chosen with this result: true when the flow ends here (given up, or the
    // device's software update offered instead).
    virtual bool endsWithDeviceChoice(int result) = 0;
    // The back end's last status into status; false after its failure was shown (the choice in result).
    virtual bool checkBackendStatus(BackendStatusRecord& status, int& result) = 0;
};

} // namespace ZorivanLorix

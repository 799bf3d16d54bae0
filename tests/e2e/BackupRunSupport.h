#pragma once
// What the black-box backup tests share: the device's version file and the simulated device with an
// internal drive E and a card F.

#include <map>
#include <string>

#include "tests/harness/BackendHarness.h"

namespace ZorivanLorix {
namespace backuprun {

// The version file of a device whose hardware id is `hardwareId` (product id "P-" + it).
inline std::string versionXml(const std::string& hardwareId) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><software><brand>Zorivan</brand>"
           "<platform>NX</platform><version>5.2</version><id>" +
           hardwareId + "</id><productid>P-" + hardwareId + "</productid></software></config>\n";
}

// One device (serial SN0001) with its internal memory at `internal` as E and its card at `card` as F,
// each drive with the attributes given.
inline harness::Simulation deviceWithCard(const std::string& internal, const std::string& card,
                                          const std::map<std::string, std::string>& internalAttributes = {},
                                          const std::map<std::string, std::string>& cardAttributes = {}) {
    harness::Simulation simulation;
    simulation.drives.push_back({"E", internal, internalAttributes});
    simulation.drives.push_back({"F", card, cardAttributes});
    simulation.nodes.push_back(harness::deviceTree("SN0001", "E", "F"));
    return simulation;
}

} // namespace backuprun
} // namespace ZorivanLorix

#pragma once
// What the black-box backup tests share: the device's version file, the simulated device with an internal
// drive E and a card F, and the restore's command.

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

// MAKE_BACKUP of the device whose internal memory is the folder `source` (and whose card is `card`) into
// the backup "Mine": the run's exit code, "1010" when it was made.
inline std::string makeBackupMine(harness::BackendRun& run, const std::string& source, const std::string& card) {
    run.setSimulation(deviceWithCard(source, card));
    run.runFileMode(harness::commandDocument(
        {{"MAKE_BACKUP", {{"BackupName", "Mine"}, {"StorageCardDriveLetter", harness::base64("E:")}}}}));
    return run.status().exitCode();
}

// The GUI's RESTORE_BACKUP document of the backup `name` to E (and F, with the card), with the record's
// text `indicator`; the drive elements carry DisableFormat when the device is to be emptied file by file.
inline std::string restoreBackupDocument(const std::string& name, bool withCard, bool disableFormat,
                                         const std::string& indicator) {
    const std::string disable = disableFormat ? " DisableFormat=\"true\"" : "";
    std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CommandSequence>\n"
                           "<Command CommandName=\"RESTORE_BACKUP\">\n<BackupName>" +
                           name + "</BackupName>\n<StorageCardDriveLetter" + disable + ">" +
                           harness::base64("E:") + "</StorageCardDriveLetter>\n";
    if (withCard)
        document += "<SecondDriveLetter" + disable + ">" + harness::base64("F:") + "</SecondDriveLetter>\n";
    return document + "<IndicatorFileContent>" + harness::base64(indicator) +
           "</IndicatorFileContent>\n</Command>\n</CommandSequence>\n";
}

} // namespace backuprun
} // namespace ZorivanLorix

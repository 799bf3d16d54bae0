#pragma once
// Shared by the device restore tests: drives E (internal memory) and F (card) as volumes of one
// simulated device with chosen capacities, a download folder, and RESTORE_DEVICE records of local
// packages.

#include "InstallJobTestSupport.h"

#include "cli/install/DeviceRestoreJob.h"
#include "tests/support/SimulationFile.h"

namespace packagetest {

class RestoreJobTest : public InstallJobTest {
protected:
    // Capacities of E and F in bytes (the volumes are empty on paper: free equals total, so the figures
    // do not depend on what the test writes), free bytes of the download folder ("" leaves the real
    // figure), and extra attributes of E and F.
    void deviceSimulation(const std::string& capacityE, const std::string& capacityF,
                          const std::string& freeDownloads = "", const std::string& extraE = "",
                          const std::string& extraF = "") {
        auto drive = [](const char* letter, const fs::path& folder, const std::string& capacity,
                        const std::string& extra) {
            std::string text = std::string("  <drive letter=\"") + letter + "\" root=\"" + folder.string() +
                               "\" label=\"" + letter + "LABEL\"";
            if (!capacity.empty())
                text += " total=\"" + capacity + "\" free=\"" + capacity + "\"";
            return text + " " + extra + "/>\n";
        };
        std::string text =
            "<platform>\n" + drive("E", device, capacityE, extraE) + drive("F", card, capacityF, extraF);
        if (!freeDownloads.empty())
            text += "  <folder path=\"" + downloads.string() + "\" total=\"8000000000\" free=\"" +
                    freeDownloads + "\"/>\n";
        for (const fs::path& folder : writeProtectedFolders)
            text += "  <folder path=\"" + folder.string() + "\" readonly=\"true\"/>\n";
        text += ZorivanLorix::harness::nodeXml(ZorivanLorix::harness::deviceTree("SN1", "E", "F")) +
                "  <process name=\"Lorix\"/>\n</platform>\n";
        writeFile(root / "sim.xml", text);
        std::error_code ignored;
        fs::remove(root / "sim.xml.format", ignored);
        ZorivanLorix::platform::reloadForTests();
    }

    ZorivanLorix::CommandRecord restoreRecord(const std::vector<ZorivanLorix::InstallPackageEntry>& packages,
                                              bool withCard = true) {
        ZorivanLorix::CommandRecord result = record(packages, withCard);
        result.commandName = L"RESTORE_DEVICE";
        return result;
    }

    // Folders of the device that take no writes, from the next deviceSimulation on.
    std::vector<fs::path> writeProtectedFolders;
};

} // namespace packagetest

#pragma once
// What the black-box install runs share: packages made up in the test (files and a change of the
// device's version.xml naming the package), the zip and content element of each, the INSTALL_PACKAGE,
// UNINSTALL_PACKAGE and RESTORE_DEVICE commands, and a simulated device with an internal drive E: and a
// card F:.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/cli/install/PackageTestSupport.h"
#include "tests/harness/BackendHarness.h"
#include "tests/harness/FakeServer.h"

namespace ZorivanLorix {
namespace installrun {

using namespace harness;
using packagetest::md5Of;
namespace fs = std::filesystem;

inline std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

struct PackageFile {
    PackageFile(std::string clientPath, std::string bytes, std::string entryName = std::string(),
                int updateFlag = 0)
        : client(std::move(clientPath)), data(std::move(bytes)), entry(std::move(entryName)),
          flag(updateFlag) {}

    std::string client;
    std::string data;
    std::string entry; // its name in the archive; empty: the client path
    int flag = 0;      // its update flag

    const std::string& entryName() const { return entry.empty() ? client : entry; }
};

// One package: its files (all to the primary storage, or all without install location), each with its
// update flag, and an XML change to version.xml naming it.
struct Package {
    std::string name;
    std::vector<PackageFile> files;
    bool olderKind = false;
    std::string location = "storage_for_software";

    std::string description() const {
        std::string text = "<install version=\"1\"><update";
        if (!olderKind)
            text += " install_location=\"" + location + "\"";
        std::size_t size = 0;
        for (const PackageFile& file : files)
            size += file.data.size();
        text += " update_size=\"" + std::to_string(size) + "\"><company>Zorivan</company><name>" + name +
                "</name><version>1.0</version><update>0</update><uninstall>1</uninstall>";
        for (const PackageFile& file : files)
            text += "<file file_size=\"" + std::to_string(file.data.size()) + "\" hash_key=\"" +
                    md5Of(file.data) + "\"><client updateflag=\"" + std::to_string(file.flag) + "\">" +
                    file.client + "</client><local>" + file.entryName() + "</local></file>";
        text +=
            "<xmlentry><file>ZORIVAN/version.xml</file><key creationflag=\"3\"><base>config/contents/content"
            "</base><condition>name/" +
            name + "</condition><alter>version/1.0</alter></key></xmlentry>";
        return text + "</update></install>";
    }
    std::vector<packagetest::ZipEntry> entries() const {
        std::vector<packagetest::ZipEntry> result;
        for (const PackageFile& file : files)
            result.push_back({file.entryName(), file.data});
        return result;
    }
};

// The content element of the local package at `zipPath` (reached at `url`), described by `description`,
// whose files hold `uncompressed` bytes; `index` is its place among a device restore's packages (0: none).
inline std::string packageContent(const std::string& name, const std::string& url, const std::string& zipPath,
                                  std::uint64_t uncompressed, const std::string& description,
                                  const std::string& scratch, int index = 0) {
    const std::string packed = packagetest::zipBytes(scratch, {{"install.xml", description}});
    return "<content><fileSize>" + std::to_string(fs::file_size(zipPath)) +
           "</fileSize><fileSizeUncompressed>" + std::to_string(uncompressed) +
           "</fileSizeUncompressed><md5>" + packagetest::md5OfFile(zipPath) + "</md5>" +
           (index > 0 ? "<index>" + std::to_string(index) + "</index>" : std::string()) + "<url>" +
           escaped(url) + "</url><name>" + name + "</name><installXML>" + base64(packed) +
           "</installXML><id>" + name + "-id</id></content>";
}

// The GUI's RESTORE_DEVICE of local packages (or its space check, `commandName`) to E and, with the card,
// F, with the record's text `indicator`; with `disableFormat` the drives are emptied file by file.
inline std::string restoreDeviceCommand(const std::string& commandName, bool checkHashFile,
                                        const std::string& contents, const std::string& indicator,
                                        bool withCard = true, bool disableFormat = false) {
    const std::string disable = disableFormat ? " DisableFormat=\"true\"" : "";
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CommandSequence><Command CommandName=\"" + commandName +
        "\" LocalInstall=\"1\" windows7=\"0\" CheckHashFile=\"" + (checkHashFile ? "true" : "false") +
        "\"><StorageCardDriveLetter" + disable + ">" + base64("E:") + "</StorageCardDriveLetter>";
    if (withCard)
        text += "<SecondDriveLetter" + disable + ">" + base64("F:") + "</SecondDriveLetter>";
    return text + "<IndicatorFileContent>" + base64(indicator) + "</IndicatorFileContent><PackageSequence>" +
           contents + "</PackageSequence></Command></CommandSequence>\n";
}

// One run of the stand-in download server, ended with the test.
class PackageServer : public harness::FakeServer {
public:
    bool start(const std::string& root) {
        return harness::FakeServer::start("package_server.py", {"--root", root});
    }
};

class InstallRunFixture : public ::testing::Test {
protected:
    void SetUp() override {
        device = tree.makeFolder("device");
        card = tree.makeFolder("card");
        tree.writeFile("device/ZORIVAN/version.xml",
                       "<config><software><version>1</version></software><contents/></config>");
        simulate("", "");
        run.enableLog();
    }

    void simulate(const std::string& freeE, const std::string& freeF) {
        Simulation simulation;
        SimDrive internal{"E", device, {}};
        SimDrive storageCard{"F", card, {}};
        if (!freeE.empty())
            internal.attributes = {{"total", "8000000000"}, {"free", freeE}};
        if (!freeF.empty())
            storageCard.attributes = {{"total", "8000000000"}, {"free", freeF}};
        simulation.drives = {internal, storageCard};
        simulation.nodes.push_back(deviceTree("SN0001", "E", "F"));
        simulation.processes.push_back("Lorix");
        run.setSimulation(simulation);
    }

    // The package's zip in the served folder; the content element of the command.
    std::string content(const Package& package, const std::string& url, const std::string& zipPath) {
        packagetest::writeZip(zipPath, package.entries());
        std::size_t uncompressed = 0;
        for (const PackageFile& file : package.files)
            uncompressed += file.data.size();
        return packageContent(package.name, url, zipPath, uncompressed, package.description(),
                              tree.path("description.zip"));
    }
    std::string localContent(const Package& package) {
        const std::string zip = tree.path("packages/" + package.name + ".zip");
        return content(package, zip, zip);
    }

    std::string installCommand(const std::vector<std::string>& contents, bool local, bool checkHash,
                               bool withCard = true) {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CommandSequence><Command "
                           "CommandName=\"INSTALL_PACKAGE\" LocalInstall=\"" +
                           std::string(local ? "1" : "0") + "\" CheckHashFile=\"" +
                           (checkHash ? "true" : "false") + "\"><StorageCardDriveLetter>" + base64("E:") +
                           "</StorageCardDriveLetter>";
        if (withCard)
            text += "<SecondDriveLetter>" + base64("F:") + "</SecondDriveLetter>";
        text += "<IndicatorFileContent>" + base64(kIndicator) + "</IndicatorFileContent><PackageSequence>";
        for (const std::string& item : contents)
            text += item;
        return text + "</PackageSequence></Command></CommandSequence>\n";
    }

    std::string uninstallCommand(const std::string& name) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CommandSequence><Command "
               "CommandName=\"UNINSTALL_PACKAGE\"><StorageCardDriveLetter>" +
               base64("E:") + "</StorageCardDriveLetter><SecondDriveLetter>" + base64("F:") +
               "</SecondDriveLetter><IndicatorFileContent>" + base64(kIndicator) +
               "</IndicatorFileContent><PackageSequence><UninstallPackage><CompanyName>Zorivan</CompanyName>"
               "<ProductName>" +
               name +
               "</ProductName><ProductVersion>1.0</ProductVersion></UninstallPackage></PackageSequence>"
               "</Command></CommandSequence>\n";
    }

    std::string registryText() const { return readFile(device + "/ZORIVAN/updates.xml"); }
    bool pendingActionFile() const { return fileExists(device + "/lorix-action.xml"); }

    // Every file below the device folder with its bytes.
    std::map<std::string, std::string> deviceFiles() const {
        std::map<std::string, std::string> files;
        for (const auto& item : fs::recursive_directory_iterator(device))
            if (item.is_regular_file())
                files[fs::relative(item.path(), device).string()] = readFile(item.path().string());
        return files;
    }

    static constexpr const char* kIndicator =
        "<?xml version=\"1.0\"?>\n<pendingAction>install</pendingAction>\n";

    TempTree tree{"lorix-install"};
    BackendRun run{tree};
    std::string device;
    std::string card;
    const Package poi{"Poi", {{"ZORIVAN/POI/a.poi", "points of interest"}, {"ZORIVAN/POI/b.poi", "more"}}};
};

} // namespace installrun
} // namespace ZorivanLorix

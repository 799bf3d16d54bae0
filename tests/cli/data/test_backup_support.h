/*
 * Builds a fresh directory tree for each test, points the process environment and the platform
 * simulation at it, and takes everything down afterwards. SetUp creates the folders before it sets
 * the variables and work-folder settings, then writes the simulation and resets the status and
 * progress singletons. A test fills the drives through fillDevice or the free text helpers, runs a
 * job and reads its outcome back through lastStatus. Environment, settings and singletons belong
 * to the whole process, so two such tests must not run at once in one process.
 */
#pragma once
// A simulated device (drive E: internal memory, F: storage card) and a PC with a backup root and a work
// folder, all below one temp folder, for the backup and folder-move jobs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "cli/core/ProgressObserver.h"
#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "platform/Simulation.h"
#include "tests/harness/TestIsolation.h"

namespace ZorivanLorix {
namespace backuptest {

namespace fs = std::filesystem;

// Creates the parent folders first, so callers can name deep paths directly. Binary mode keeps the
// bytes exact, and an existing file is replaced.
inline void writeText(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// A file that cannot be opened gives an empty string, just like an empty file; a test that must
// tell the two apart has to check existence itself.
inline std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// An empty id leaves its element out instead of writing an empty one, which lets a test describe a
// device without it. Values go in unescaped, so callers must pass text that is already valid
// inside XML.
inline std::string versionXml(const std::string& hardwareId, const std::string& productId,
                              const std::string& brand = "Zorivan", const std::string& platformName = "NX") {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><software><brand>" + brand +
                       "</brand><platform>" + platformName + "</platform><version>5.2</version>";
    if (!hardwareId.empty()) {
        text += "<id>" + hardwareId + "</id>";
    }
    if (!productId.empty()) {
        text += "<productid>" + productId + "</productid>";
    }
    return text + "</software></config>\n";
}

// The elements below the root of an XML file: name to text (the first of each name).
inline std::map<std::string, std::string> rootChildren(const fs::path& file) {
    std::map<std::string, std::string> values;
    tinyxml2::XMLDocument document;
    // A missing, malformed or rootless file yields an empty map, so callers see absent keys and
    // not an error.
    if (document.LoadFile(file.string().c_str()) != tinyxml2::XML_SUCCESS || !document.RootElement()) {
        return values;
    }
    for (auto* e = document.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
        // GetText returns null for an element without text, which is stored as an empty string;
        // emplace ignores later elements of a name already present.
        values.emplace(e->Name(), e->GetText() ? e->GetText() : "");
    }
    return values;
}

class BackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this must be a writable array;
        // afterwards it holds the real folder name.
        char pattern[] = "/tmp/lorix-backup-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        tree = fs::path(pattern);
        internal = tree / "internal";
        card = tree / "card";
        backupRoot = tree / "backup";
        tmp = tree / "tmp";
        for (const fs::path& folder :
             {internal, card, backupRoot, tmp / "ZORIVANLorix_tmp", tree / "config"}) {
            fs::create_directories(folder);
        }
        setenv("TMP", tmp.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (tree / "config").c_str(), 1);
        // Must stay equal to the folder created below tmp above and to the path workFolder()
        // returns.
        workFolderName = "ZORIVANLorix_tmp";
        useSharedMemory = false;
        setBackupFolder(fromUtf8(backupRoot.string()));
        writeSimulation();
        StatusXml::resetForTests();
        ProgressObserver* observer = ProgressObserver::instance();
        ProgressObserver::release(observer);
    }

    void TearDown() override {
        ProgressObserver* observer = ProgressObserver::instance();
        ProgressObserver::release(observer);
        StatusXml::resetForTests();
        unsetenv("LORIX_PLATFORM");
        platform::reloadForTests();
        std::error_code error;
        // Owner rights are put back on the top folder so that its content can be removed. The
        // error_code overloads keep a failed cleanup from throwing out of TearDown.
        fs::permissions(tree, fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(tree, error);
    }

    // Drives E and F, and extra <folder> lines (free space of PC folders).
    void writeSimulation(const std::string& extra = std::string()) {
        const fs::path file = tree / "sim.xml";
        writeText(file, "<platform>\n"
                        "  <drive letter=\"E\" root=\"" +
                            internal.string() +
                            "\" label=\"NAVI\"/>\n"
                            "  <drive letter=\"F\" root=\"" +
                            card.string() + "\" label=\"CARD\"/>\n" + extra + "</platform>\n");
        setenv("LORIX_PLATFORM", file.c_str(), 1);
        platform::reloadForTests();
    }

    // A device with two storages and a few files, hidden ones included.
    void fillDevice(const std::string& hardwareId = "HW-1", const std::string& productId = "UID-1") {
        writeText(internal / "ZORIVAN" / "version.xml", versionXml(hardwareId, productId));
        // 3 * 1048576 + 17 = 3145745 bytes, so the length is not a whole number of megabytes.
        writeText(internal / "ZORIVAN" / "MAP" / "europe.map", std::string(3 * 1024 * 1024 + 17, 'm'));
        writeText(internal / "a.txt", "alpha");
        writeText(internal / "empty.dat", "");
        writeText(internal / ".Trashes" / "junk", "junk");
        writeText(internal / ".DeviceConfigurationBackupFile" / "version_bkp", "bkp");
        writeText(card / "Music" / "song.mp3", std::string(300000, 's'));
        writeText(card / ".hidden", "h");
    }

    fs::path statusFile() const { return fs::path(toUtf8(StatusXml::instance().statusFilePath())); }
    // Holds only the direct children of the status root; the map is empty when no status file has
    // been written.
    std::map<std::string, std::string> lastStatus() const { return rootChildren(statusFile()); }
    fs::path workFolder() const { return tmp / "ZORIVANLorix_tmp"; }

    void requestAbort() {
        writeText(
            toUtf8(StatusXml::instance().abortFilePath()),
            "<lorixCLIAbortSequence><Command><abortFlag>true</abortFlag></Command></lorixCLIAbortSequence>");
    }

    // Constructed together with the fixture, and so before SetUp changes either variable.
    harness::SavedVariables savedVariables{"TMP", "XDG_CONFIG_HOME"};
    fs::path tree, internal, card, backupRoot, tmp;
};

// A backup description written by hand, as another installation would have left it.
inline std::string description(const std::string& name, const std::string& hardwareId,
                               const std::string& productId, const std::string& personal,
                               const std::vector<std::string>& files, const std::string& brand = "Zorivan",
                               const std::string& platformName = "NX") {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BackupContents><backup><name>" + name +
        "</name><brand>" + brand + "</brand><platform>" + platformName +
        "</platform><version>5.2</version><creationdate>2012-05-07</creationdate><size>4</size>"
        "<hardwareID>" +
        hardwareId + "</hardwareID><deviceUID>" + productId + "</deviceUID><personalBackup>" + personal +
        "</personalBackup><converted>false</converted></backup><BackupFiles>";
    for (const std::string& file : files) {
        text += "<File path=\"" + file + "\" size=\"4\" hash=\"\"/>";
    }
    return text + "</BackupFiles></BackupContents>\n";
}

} // namespace backuptest
} // namespace ZorivanLorix

// The registry clean-up that ends every installation, seen from outside: after an INSTALL_PACKAGE of two
// packages, both registry files are read on the simulated device. An entry that left nothing but its
// element of version.xml is gone from both files, an entry is reduced to the files still on the device,
// and an entry whose files are all there stays as it was. The two files name the same packages after
// every run that reports success.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tinyxml2.h>
#include <vector>

#include "tests/e2e/InstallRunSupport.h"

namespace ZorivanLorix {
namespace {

using namespace harness;
using installrun::Package;
namespace fs = std::filesystem;

// An entry the device's registry holds before the run: its files (relative to the internal drive) and
// an element of version.xml naming it.
struct Registered {
    std::string name;
    std::vector<std::string> files;
};

std::string registeredEntry(const Registered& entry) {
    std::string text = "<update install_location=\"storage_for_software\"><company>Zorivan</company><name>" +
                       entry.name + "</name><version>1.0</version><update>0</update><uninstall>1</uninstall>";
    for (const std::string& file : entry.files)
        text += "<file><client>" + file + "</client></file>";
    return text +
           "<xmlentry><file>ZORIVAN/version.xml</file><key creationflag=\"3\"><base>config/contents/content"
           "</base><condition>name/" +
           entry.name + "</condition></key></xmlentry></update>";
}

class InstallCleanupRunTest : public installrun::InstallRunFixture {
protected:
    void registerBefore(const std::vector<Registered>& entries) {
        std::string registry = "<?xml version=\"1.0\"?>\n<updates>";
        std::string contents;
        for (const Registered& entry : entries) {
            registry += registeredEntry(entry);
            contents += "<content><name>" + entry.name + "</name><version>1.0</version></content>";
        }
        tree.writeFile("device/ZORIVAN/updates.xml", registry + "</updates>\n");
        tree.writeFile("device/ZORIVAN/version.xml",
                       "<config><software><version>1</version></software><contents>" + contents +
                           "</contents></config>");
    }

    // The registry on the device: each entry's name with the client paths of its files.
    std::map<std::string, std::vector<std::string>> registryEntries() const {
        std::map<std::string, std::vector<std::string>> entries;
        tinyxml2::XMLDocument document;
        const std::string text = registryText();
        if (document.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS) {
            ADD_FAILURE() << "updates.xml does not parse: " << text;
            return entries;
        }
        const tinyxml2::XMLElement* root = document.FirstChildElement("updates");
        for (const tinyxml2::XMLElement* update = root ? root->FirstChildElement("update") : nullptr;
             update != nullptr; update = update->NextSiblingElement("update")) {
            const tinyxml2::XMLElement* name = update->FirstChildElement("name");
            std::vector<std::string>& files = entries[name && name->GetText() ? name->GetText() : ""];
            for (const tinyxml2::XMLElement* file = update->FirstChildElement("file"); file != nullptr;
                 file = file->NextSiblingElement("file")) {
                const tinyxml2::XMLElement* client = file->FirstChildElement("client");
                files.push_back(client && client->GetText() ? client->GetText() : "");
            }
        }
        return entries;
    }

    // The names of the content elements of the device's version.xml.
    std::set<std::string> versionContents() const {
        std::set<std::string> names;
        tinyxml2::XMLDocument document;
        const std::string text = readFile(device + "/ZORIVAN/version.xml");
        if (document.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS) {
            ADD_FAILURE() << "version.xml does not parse: " << text;
            return names;
        }
        const tinyxml2::XMLElement* config = document.FirstChildElement("config");
        const tinyxml2::XMLElement* contents = config ? config->FirstChildElement("contents") : nullptr;
        for (const tinyxml2::XMLElement* content = contents ? contents->FirstChildElement("content")
                                                            : nullptr;
             content != nullptr; content = content->NextSiblingElement("content")) {
            const tinyxml2::XMLElement* name = content->FirstChildElement("name");
            names.insert(name && name->GetText() ? name->GetText() : "");
        }
        return names;
    }

    const Package other{"Other", {{"ZORIVAN/POI/other.poi", "other points"}}};
    // A package that brings no file, only its element of version.xml.
    const Package versionOnly{"Theme", {}};
};

TEST_F(InstallCleanupRunTest, BothRegistryFilesHoldTheCleanUpsOutcomeWhenSuccessIsReported) {
    const std::vector<std::string> poiFiles = {"ZORIVAN/POI/a.poi", "ZORIVAN/POI/b.poi"};
    const struct Case {
        const char* name;
        std::vector<Registered> before;
        std::vector<std::string> presentFiles; // of the registered entries, on the device before the run
        const Package* second;                 // installed in the run after Poi
        std::map<std::string, std::vector<std::string>> registry;
        std::set<std::string> contents;
    } cases[] = {
        {"a version-only entry of the run itself is obsolete at once",
         {},
         {},
         &versionOnly,
         {{"Poi", poiFiles}},
         {"Poi"}},
        {"an entry whose files are all gone leaves both files",
         {{"Stale", {"ZORIVAN/OLD/gone.old"}}},
         {},
         &other,
         {{"Poi", poiFiles}, {"Other", {"ZORIVAN/POI/other.poi"}}},
         {"Poi", "Other"}},
        {"an entry is reduced to the files still on the device",
         {{"Old", {"ZORIVAN/OLD/kept.old", "ZORIVAN/OLD/gone.old"}}},
         {"ZORIVAN/OLD/kept.old"},
         &other,
         {{"Old", {"ZORIVAN/OLD/kept.old"}}, {"Poi", poiFiles}, {"Other", {"ZORIVAN/POI/other.poi"}}},
         {"Old", "Poi", "Other"}},
        {"an entry whose files are all there stays whole",
         {{"Kept", {"ZORIVAN/OLD/k1.old", "ZORIVAN/OLD/k2.old"}}},
         {"ZORIVAN/OLD/k1.old", "ZORIVAN/OLD/k2.old"},
         &other,
         {{"Kept", {"ZORIVAN/OLD/k1.old", "ZORIVAN/OLD/k2.old"}},
          {"Poi", poiFiles},
          {"Other", {"ZORIVAN/POI/other.poi"}}},
         {"Kept", "Poi", "Other"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(device);
        fs::create_directories(device);
        registerBefore(c.before);
        for (const std::string& file : c.presentFiles)
            tree.writeFile("device/" + file, "registered earlier");

        const ProcessResult result =
            run.runFileMode(installCommand({localContent(poi), localContent(*c.second)}, true, false));
        ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
        XmlSummary status = run.status();
        EXPECT_EQ(status.stat(), 9);
        EXPECT_EQ(status.exitCode(), "1010");

        const std::map<std::string, std::vector<std::string>> registry = registryEntries();
        EXPECT_EQ(registry, c.registry) << registryText();
        EXPECT_EQ(versionContents(), c.contents) << readFile(device + "/ZORIVAN/version.xml");
        std::set<std::string> registered;
        for (const auto& entry : registry)
            registered.insert(entry.first);
        EXPECT_EQ(registered, versionContents()) << "updates.xml and version.xml disagree";
        for (const std::string& file : c.presentFiles)
            EXPECT_EQ(readFile(device + "/" + file), "registered earlier");
        EXPECT_FALSE(pendingActionFile());
    }
}

} // namespace
} // namespace ZorivanLorix

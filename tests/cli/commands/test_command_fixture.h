#pragma once
// A scratch machine for the command-queue tests: system temp, user temp root, backup root, and a
// simulated device whose first drive is E (and memory card F), all in one temp folder. The queue runs in
// file mode, so every report lands in the status file, which the tests read back.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <tinyxml2.h>

#include "cli/commands/CommandQueue.h"
#include "cli/core/BackendLogger.h"
#include "cli/core/Base64.h"
#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/core/XmlPath.h"
#include "platform/Simulation.h"
#include "tests/harness/TestIsolation.h"

namespace ZorivanLorix {
namespace commandtest {

namespace fs = std::filesystem;

inline std::string b64(const std::string& text) {
    return base64Encode(text);
}

struct ReportedStatus {
    bool present = false;
    std::string stat;
    std::string description0;
    std::string description1;
    bool hasDescription1 = false;
    std::string exitCode;
    std::string path;
    std::string drive;
    std::string file;
};

class CommandQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/lorix-commands-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        tmp = root + "/tmp";
        userTemp = root + "/usertemp";
        backups = root + "/backups";
        device = root + "/device";
        card = root + "/card";
        for (const std::string& folder : {tmp, userTemp, backups, device, card})
            fs::create_directories(folder);
        // The GUI makes the work folder before it starts a run; reports made before the checks need it.
        fs::create_directory(tmp + "/ZORIVANLorix_tmp");
        fs::permissions(tmp + "/ZORIVANLorix_tmp", fs::perms::owner_all);
        writeSimulation("");
        ::setenv("TMP", tmp.c_str(), 1);
        useSharedMemory = false;
        workFolderName = "ZORIVANLorix_tmp";
        StatusXml::resetForTests();
    }

    void TearDown() override {
        StatusXml::resetForTests();
        ::unsetenv("LORIX_PLATFORM");
        platform::reloadForTests();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Drives E (device) and F (card), plus whatever extra elements a test needs.
    void writeSimulation(const std::string& extra) {
        const std::string file = root + "/sim.xml";
        std::ofstream(file) << "<platform><drive letter=\"E\" root=\"" << device
                            << "\"/><drive letter=\"F\" root=\"" << card << "\"/>" << extra << "</platform>";
        ::setenv("LORIX_PLATFORM", file.c_str(), 1);
        platform::reloadForTests();
    }

    std::string writeDocument(const std::string& commands) {
        const std::string file = root + "/commands.xml";
        std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CommandSequence>" << commands
                            << "</CommandSequence>\n";
        return file;
    }

    bool load(CommandQueue& queue, const std::string& commands) {
        return queue.loadCommandXml(fromUtf8(writeDocument(commands)), fromUtf8(userTemp), fromUtf8(backups));
    }

    std::string statusFile() const {
        return tmp + "/ZORIVANLorix_tmp/ud_" + toUtf8(StatusXml::instance().name()) + ".xml";
    }

    // The last status document, removed after reading so the next one is surely new.
    ReportedStatus takeStatus() {
        ReportedStatus status;
        tinyxml2::XMLDocument document;
        if (document.LoadFile(statusFile().c_str()) != tinyxml2::XML_SUCCESS || !document.RootElement())
            return status;
        status.present = true;
        const tinyxml2::XMLElement* rootElement = document.RootElement();
        auto text = [&](const char* name, bool* present = nullptr) {
            const tinyxml2::XMLElement* element = rootElement->FirstChildElement(name);
            if (present)
                *present = element != nullptr;
            return element && element->GetText() ? std::string(element->GetText()) : std::string();
        };
        status.stat = text("stat");
        status.description0 = text("description0");
        status.description1 = text("description1", &status.hasDescription1);
        status.exitCode = text("exitCode");
        status.path = text("PATH");
        status.drive = text("DRIVE");
        status.file = text("FILE");
        std::remove(statusFile().c_str());
        return status;
    }

    std::string root, tmp, userTemp, backups, device, card;

private:
    // The tree goes: later tests of the program must not find TMP naming it.
    harness::SavedVariables m_savedVariables{"TMP"};
};

} // namespace commandtest
} // namespace ZorivanLorix

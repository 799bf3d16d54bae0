#pragma once
// Small fixtures for the file, digest and progress tests: a temp tree, a simulated machine, the back-end
// log in a temp file and the status file in file mode.

#include "cli/core/BackendLogger.h"
#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "platform/Simulation.h"
#include "tests/harness/TestIsolation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace lorix_files_test {

namespace fs = std::filesystem;

inline std::wstring wide(const std::string& utf8) {
    return ZorivanLorix::fromUtf8(utf8);
}

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeAll(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A temp tree with the back-end log switched on, TMP pointing into it, and (optionally) a simulated
// machine. Everything is put back at the end so that other tests of the program start clean.
class TempTree {
public:
    TempTree() {
        char pattern[] = "/tmp/lorix_files_XXXXXX";
        if (mkdtemp(pattern))
            m_root = pattern;
        m_logPath = m_root + "/backend_log.xml";
        writeAll(m_logPath, "");
        ZorivanLorix::BackendLogger::resetForTests();
        ZorivanLorix::BackendLogger::instance(wide(m_logPath));
        fs::create_directories(m_root + "/tmp");
        m_saved.emplace(std::initializer_list<const char*>{"TMP", "LORIX_PLATFORM"});
        setenv("TMP", (m_root + "/tmp").c_str(), 1);
        unsetenv("LORIX_PLATFORM");
        ZorivanLorix::platform::reloadForTests();
    }
    ~TempTree() {
        m_saved.reset();
        ZorivanLorix::platform::reloadForTests();
        ZorivanLorix::BackendLogger::resetForTests();
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return m_root; }
    std::string path(const std::string& relative) const { return m_root + "/" + relative; }

    // Writes the simulation file and makes the platform layer read it.
    void simulate(const std::string& body) {
        const std::string file = m_root + "/sim.xml";
        writeAll(file, "<platform>\n" + body + "</platform>\n");
        setenv("LORIX_PLATFORM", file.c_str(), 1);
        ZorivanLorix::platform::reloadForTests();
    }

    std::string logText() const { return readAll(m_logPath); }

private:
    std::string m_root;
    std::string m_logPath;
    std::optional<ZorivanLorix::harness::SavedVariables>
        m_saved; // put back before the platform is read again
};

// One status report as the status file holds it.
struct StatusReport {
    bool present = false;
    int stat = -100;
    std::vector<std::pair<std::string, std::string>> descriptions; // text, attribute
    std::map<std::string, std::string> values;
};

} // namespace lorix_files_test

#pragma once
// A simulated machine of its own for each detection, GET_INFO, eject and disk-check test: drive folders
// in a temp folder, a simulation file with drives and a device tree, and the platform's environment
// put back afterwards (the other tests of this program keep their own simulated device).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "platform/Simulation.h"
#include "tests/harness/TestIsolation.h"
#include "tests/support/SimulationFile.h"

namespace devicetest {

namespace fs = std::filesystem;

using ZorivanLorix::harness::makerDevice;
using ZorivanLorix::harness::SimNode;

class SimulatedMachine : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved.emplace(std::initializer_list<const char*>{"LORIX_PLATFORM", "LORIX_SYSFS_ROOT",
                                                           "LORIX_DEVDISK_ROOT", "LORIX_MOUNTINFO",
                                                           "XDG_CONFIG_HOME", "PATH"});
        std::string pattern = fs::temp_directory_path().string() + "/lorix-devices-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = fs::canonical(pattern).string();
        // Never the real machine's devices.
        fs::create_directories(m_dir + "/sys/block");
        ::setenv("LORIX_SYSFS_ROOT", (m_dir + "/sys").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_dir + "/config").c_str(), 1);
    }

    void TearDown() override {
        m_saved.reset();
        ZorivanLorix::platform::reloadForTests();
        std::error_code ignored;
        if (std::getenv("LORIX_KEEP_TEST_FILES") == nullptr)
            fs::remove_all(m_dir, ignored);
    }

    const std::string& dir() const { return m_dir; }
    // The native folder of a drive letter (made when first asked for).
    std::string drive(char letter) const {
        const std::string folder = m_dir + "/drive" + std::string(1, letter);
        fs::create_directories(folder);
        return folder;
    }
    // "<drive letter="E" root=".../driveE" attributes/>"
    std::string driveXml(char letter, const std::string& attributes = "") const {
        return "<drive letter=\"" + std::string(1, letter) + "\" root=\"" + drive(letter) + "\" " +
               attributes + "/>";
    }
    // Writes the simulation file with these devices under the tree's root and switches the platform to it.
    void simulate(const std::string& drives, const std::vector<SimNode>& devices) const {
        writeFile(m_dir + "/sim.xml",
                  "<platform>\n" + drives + "\n" +
                      ZorivanLorix::harness::nodeXml(ZorivanLorix::harness::simNode("ROOT", devices)) +
                      "</platform>\n");
        ::setenv("LORIX_PLATFORM", (m_dir + "/sim.xml").c_str(), 1);
        ZorivanLorix::platform::reloadForTests();
    }

    static void writeFile(const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Marks a drive as a device's internal memory.
    void giveVersionFile(char letter, const std::string& folder = "ZORIVAN") const {
        writeFile(drive(letter) + "/" + folder + "/version.xml", "<config/>");
    }

private:
    std::string m_dir;
    std::optional<ZorivanLorix::harness::SavedVariables>
        m_saved; // put back before the platform is read again
};

} // namespace devicetest

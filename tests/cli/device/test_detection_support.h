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

namespace devicetest {

namespace fs = std::filesystem;

// One maker's device under a USB node: an internal volume on LUN 0 and, when given, a card on LUN 1.
// Extra attributes go on the USB node (ejectVetoes="2").
inline std::string makerDevice(const std::string& serial, const std::string& internal,
                               const std::string& card, const std::string& usbAttributes = "") {
    std::string xml = "<node id=\"USB\\VID_1D2E&amp;PID_0001\\" + serial + "\" " + usbAttributes + ">";
    if (!internal.empty())
        xml += "<node id=\"USBSTOR\\DISK&amp;VEN_ZORIVAN&amp;PROD_NAVI&amp;REV_1.00\\" + serial +
               "&amp;0\"><node id=\"STORAGE\\VOLUME\\1&amp;" + internal + "\" drive=\"" + internal +
               "\"/></node>";
    if (!card.empty())
        xml += "<node id=\"USBSTOR\\DISK&amp;VEN_ZORIVAN&amp;PROD_CARD&amp;REV_1.00\\" + serial +
               "&amp;1\"><node id=\"STORAGE\\VOLUME\\1&amp;" + card + "\" drive=\"" + card + "\"/></node>";
    return xml + "</node>";
}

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
    // Writes the simulation file and switches the platform to it.
    void simulate(const std::string& drives, const std::string& nodes) const {
        writeFile(m_dir + "/sim.xml",
                  "<platform>\n" + drives + "\n<node id=\"ROOT\">" + nodes + "</node>\n</platform>\n");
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

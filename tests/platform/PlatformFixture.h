#pragma once
// A temp folder of its own for every test, with the platform's environment saved and restored, so a
// test can describe a simulated machine or a fake sysfs tree and switch between them.

#include "platform/Platform.h"
#include "platform/Simulation.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ZorivanLorix {
namespace testing_platform {

class PlatformFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name :
             {"LORIX_PLATFORM", "LORIX_SYSFS_ROOT", "LORIX_DEVDISK_ROOT", "LORIX_MOUNTINFO", "LORIX_ETC_DIR",
              "TMP", "TMPDIR", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            m_saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        std::string pattern = "/tmp/lorix_platform_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = std::filesystem::canonical(pattern).string();
        // Never the real machine's devices: an empty sysfs unless a test builds one.
        makeDir("sys/block");
        ::setenv("LORIX_SYSFS_ROOT", path("sys").c_str(), 1);
        ::setenv("LORIX_DEVDISK_ROOT", path("dev/disk").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", path("config").c_str(), 1);
        ::unsetenv("LORIX_PLATFORM");
        platform::reloadForTests();
    }

    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        platform::reloadForTests();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    std::string path(const std::string& relative) const { return m_dir + "/" + relative; }

    void makeDir(const std::string& relative) const { std::filesystem::create_directories(path(relative)); }

    void writeFile(const std::string& relative, const std::string& text) const {
        std::filesystem::path file = path(relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out << text;
    }

    // Writes a simulation file (its text may use @DIR@ for the test's folder) and switches to it.
    void simulate(std::string body) const {
        for (std::size_t at = body.find("@DIR@"); at != std::string::npos; at = body.find("@DIR@")) {
            body.replace(at, 5, m_dir);
        }
        writeFile("sim.xml", "<platform>\n" + body + "\n</platform>\n");
        ::setenv("LORIX_PLATFORM", path("sim.xml").c_str(), 1);
        platform::reloadForTests();
    }

    const std::string& dir() const { return m_dir; }

private:
    std::string m_dir;
    std::map<std::string, std::optional<std::string>> m_saved;
};

// tests/data/sysfs copied to the test's folder, its mount table pointing at folders there, and stub
// tools first on PATH that record their arguments in tools.log and answer with the exit statuses a test
// scripts for them (one a line, used up in order; 0 once none is left).
class RecordedMachineFixture : public PlatformFixture {
protected:
    explicit RecordedMachineFixture(std::vector<std::string> tools) : m_tools(std::move(tools)) {}

    void SetUp() override {
        PlatformFixture::SetUp();
        const char* pathVariable = std::getenv("PATH");
        m_savedPath = pathVariable ? pathVariable : "";
        std::filesystem::remove_all(path("sys"));
        std::filesystem::copy(std::string(LORIX_SOURCE_DIR) + "/tests/data/sysfs", dir(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::copy_symlinks |
                                  std::filesystem::copy_options::overwrite_existing);
        std::string table = readText(path("mountinfo.in"));
        for (std::size_t at = table.find("@DIR@"); at != std::string::npos; at = table.find("@DIR@")) {
            table.replace(at, 5, dir());
        }
        writeFile("mountinfo", table);
        for (const char* folder : {"media/NAVI", "media/CARD", "media/STICK"}) {
            makeDir(folder);
        }
        for (const std::string& tool : m_tools) {
            writeFile("bin/" + tool,
                      "#!/bin/sh\n"
                      "echo \"$(basename \"$0\") $*\" >> '" +
                          path("tools.log") +
                          "'\n"
                          "f='" +
                          path("status.") + tool +
                          "'\n"
                          "if [ -s \"$f\" ]; then s=$(head -n 1 \"$f\"); tail -n +2 \"$f\" > \"$f.rest\"; "
                          "mv \"$f.rest\" \"$f\"; exit \"$s\"; fi\n"
                          "exit 0\n");
            std::filesystem::permissions(path("bin/" + tool), std::filesystem::perms::owner_all);
        }
        ::setenv("PATH", (path("bin") + ":" + m_savedPath).c_str(), 1);
        ::setenv("LORIX_SYSFS_ROOT", path("sys").c_str(), 1);
        ::setenv("LORIX_DEVDISK_ROOT", path("dev/disk").c_str(), 1);
        ::setenv("LORIX_MOUNTINFO", path("mountinfo").c_str(), 1);
        platform::reloadForTests();
    }

    void TearDown() override {
        ::setenv("PATH", m_savedPath.c_str(), 1);
        PlatformFixture::TearDown();
    }

    static std::string readText(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string toolLog() const { return readText(path("tools.log")); }
    void script(const std::string& tool, const std::string& statuses) const {
        writeFile("status." + tool, statuses);
    }

private:
    std::vector<std::string> m_tools;
    std::string m_savedPath;
};

} // namespace testing_platform
} // namespace ZorivanLorix

#pragma once
// A simulated device for the data-file jobs: drive E (internal memory) and, when wanted, drive F (card)
// as folders of a temp tree, a PC folder, the back end in file mode, and readers for the status and
// answer documents the jobs leave.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tinyxml2.h>
#include <vector>

#include "cli/core/ProgressObserver.h"
#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "platform/Simulation.h"
#include "tests/harness/TestIsolation.h"

namespace ZorivanLorix {
namespace datatest {

namespace fs = std::filesystem;

struct DriveSpec {
    bool present = true;
    long long free = 5000000000LL;
    bool readonly = false;
};

// One parsed document: the texts of the root's direct children, and the root itself for answers.
struct Document {
    bool valid = false;
    std::string rootName;
    std::map<std::string, std::string> texts;
    std::shared_ptr<tinyxml2::XMLDocument> xml;

    int stat() const { return texts.count("stat") ? std::atoi(texts.at("stat").c_str()) : -100; }
    std::string text(const std::string& name) const {
        return texts.count(name) ? texts.at(name) : std::string();
    }
    std::string exitCode() const { return text("exitCode"); }
    tinyxml2::XMLElement* root() const { return xml ? xml->RootElement() : nullptr; }
};

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline Document parseDocument(const std::string& path) {
    Document document;
    if (!fs::exists(path)) {
        return document;
    }
    document.xml = std::make_shared<tinyxml2::XMLDocument>();
    if (document.xml->LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS || !document.xml->RootElement()) {
        return document;
    }
    document.valid = true;
    document.rootName = document.xml->RootElement()->Name();
    for (auto* child = document.xml->RootElement()->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        if (!document.texts.count(child->Name())) {
            document.texts[child->Name()] = child->GetText() ? child->GetText() : "";
        }
    }
    return document;
}

class DeviceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/lorix-datafiles-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        fs::create_directories(path("E"));
        fs::create_directories(path("F"));
        fs::create_directories(path("pc"));
        fs::create_directories(path("tmp"));
        fs::create_directories(path("config"));
        setenv("TMP", path("tmp").c_str(), 1);
        setenv("XDG_CONFIG_HOME", path("config").c_str(), 1);
        useSharedMemory = false;
        workFolderName = "ZORIVANLorix_tmp";
        fs::create_directories(path("tmp/ZORIVANLorix_tmp"));
        fs::permissions(path("tmp/ZORIVANLorix_tmp"), fs::perms::owner_all, fs::perm_options::replace);
        configure(DriveSpec{}, DriveSpec{});
    }

    void TearDown() override {
        unsetenv("LORIX_PLATFORM");
        platform::reloadForTests();
        StatusXml::resetForTests();
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    // Rewrites the simulation: E and F as described, the PC folder with `pcFree` bytes free (-1: real).
    void configure(const DriveSpec& e, const DriveSpec& f, long long pcFree = -1, bool pcReadonly = false) {
        std::ostringstream xml;
        xml << "<platform>\n";
        auto drive = [&](const char* letter, const DriveSpec& wanted) {
            if (wanted.present) {
                xml << "  <drive letter=\"" << letter << "\" root=\"" << path(letter) << "\" free=\""
                    << wanted.free << "\" total=\"8000000000\" readonly=\""
                    << (wanted.readonly ? "true" : "false") << "\"/>\n";
            }
        };
        drive("E", e);
        drive("F", f);
        xml << "  <folder path=\"" << path("pc") << "\"";
        if (pcFree >= 0) {
            xml << " free=\"" << pcFree << "\" total=\"8000000000\"";
        }
        xml << " readonly=\"" << (pcReadonly ? "true" : "false") << "\"/>\n";
        xml << "</platform>\n";
        writeBytes(path("sim.xml"), xml.str());
        setenv("LORIX_PLATFORM", path("sim.xml").c_str(), 1);
        platform::reloadForTests();
        StatusXml::resetForTests();
        std::error_code ignored;
        fs::remove(statusPath(), ignored);
    }

    std::string path(const std::string& relative) const { return m_root + "/" + relative; }
    std::wstring wpath(const std::string& relative) const { return fromUtf8(path(relative)); }
    std::string statusPath() const {
        return toUtf8(workFolderPath()) + "/ud_" + toUtf8(StatusXml::instance().name()) + ".xml";
    }

    Document status() const { return parseDocument(statusPath()); }
    // The status of a failed job: status 7, number 100, the job's text and its exit code.
    void expectFailure(const std::string& exitCode, const std::string& text) {
        Document report = status();
        EXPECT_EQ(report.stat(), 7) << exitCode;
        EXPECT_EQ(report.text("description0"), "100") << exitCode;
        EXPECT_EQ(report.text("description1"), text) << exitCode;
        EXPECT_EQ(report.exitCode(), exitCode);
    }
    // The status of a job that succeeded with this exit code and no description.
    void expectSuccess(const std::string& exitCode = "1010") {
        Document report = status();
        EXPECT_EQ(report.stat(), 9);
        EXPECT_EQ(report.exitCode(), exitCode);
        EXPECT_FALSE(report.texts.count("description0"));
    }
    // The answer document of a listing: its own file, or the status file when answers share it.
    Document answer(const std::string& rootName) const {
        Document own = parseDocument(toUtf8(workFolderPath()) + "/ud_" + rootName + ".xml");
        if (own.valid) {
            return own;
        }
        return parseDocument(statusPath());
    }
    bool exists(const std::string& relative) const { return fs::exists(path(relative)); }
    std::string read(const std::string& relative) const { return readBytes(path(relative)); }
    void write(const std::string& relative, const std::string& bytes) const {
        writeBytes(path(relative), bytes);
    }
    // Files left anywhere below a folder, relative to it, sorted.
    std::vector<std::string> filesBelow(const std::string& relative) const {
        std::vector<std::string> files;
        if (!fs::exists(path(relative))) {
            return files;
        }
        for (const auto& entry : fs::recursive_directory_iterator(path(relative))) {
            if (entry.is_regular_file()) {
                files.push_back(fs::relative(entry.path(), path(relative)).string());
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    harness::SavedVariables m_savedVariables{"TMP", "XDG_CONFIG_HOME"};
    std::string m_root;
};

} // namespace datatest
} // namespace ZorivanLorix

/*
 * Gives the device tests a throwaway world on disk: one temporary root holding a folder per
 * simulated drive, temp and work folders, a platform description and a log file. The registered
 * environment builds it before the first test and removes it after the last. The helpers derive
 * their drive, temp and log paths from the shared root, so they need that setup to have run.
 * Clearing the drives between tests also moves the log marker forward, so that a later read of the
 * log returns what was added since.
 */
#include "DeviceTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <vector>

#include "cli/core/BackendLogger.h"
#include "cli/core/MD5.h"
#include "cli/core/NativePaths.h"
#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"

namespace fs = std::filesystem;

namespace devtest {

namespace {

std::string g_root;
// The log text as of the last takeLog; it must be emptied whenever the log file starts afresh.
std::string g_seenLog;

std::string logPath() {
    return g_root + "/backend-log.xml";
}

class DeviceEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string base = "/tmp";
        // TMP is read here, before it is pointed into the new root below; unset or empty falls
        // back to /tmp.
        if (const char* tmp = std::getenv("TMP"); tmp != nullptr && *tmp != '\0')
            base = tmp;
        std::string pattern = base + "/lorix-devfiles-XXXXXX";
        // mkdtemp overwrites the X characters in place, so it needs a writable, null-terminated
        // copy.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        g_root = buffer.data();
        for (const char* folder : {"/E", "/F", "/G", "/tmp", "/work", "/config"})
            fs::create_directories(g_root + folder);
        // Drive G is read-only in this description alone; its folder on disk stays writable, so
        // tests can still fill it directly.
        writeFile(g_root + "/sim.xml", "<platform>\n"
                                       "  <drive letter=\"E\" root=\"" +
                                           g_root +
                                           "/E\" label=\"NAVI\" serial=\"1A2B3C4D\"/>\n"
                                           "  <drive letter=\"F\" root=\"" +
                                           g_root +
                                           "/F\" label=\"CARD\" serial=\"00C0FFEE\"/>\n"
                                           "  <drive letter=\"G\" root=\"" +
                                           g_root +
                                           "/G\" label=\"LOCKED\" readonly=\"true\"/>\n"
                                           "  <process name=\"Lorix\"/>\n"
                                           "</platform>\n");
        // The environment variables are set before the logger and the status document are first
        // used below.
        setenv("LORIX_PLATFORM", (g_root + "/sim.xml").c_str(), 1);
        setenv("TMP", (g_root + "/work").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (g_root + "/config").c_str(), 1);
        ZorivanLorix::useSharedMemory = false;
        ZorivanLorix::workFolderName = "ZORIVANLorix_tmp";
        fs::create_directories(g_root + "/work/ZORIVANLorix_tmp");
        ZorivanLorix::setTempFolder(ZorivanLorix::fromUtf8(g_root + "/tmp"));
        writeFile(logPath(), "");
        ZorivanLorix::BackendLogger::instance(ZorivanLorix::fromUtf8(logPath()));
        ZorivanLorix::StatusXml::instance().init();
    }
    void TearDown() override {
        std::error_code ignored;
        // Setting the variable to any value, even an empty one, keeps the files for inspection.
        if (!g_root.empty() && std::getenv("LORIX_KEEP_TEST_FILES") == nullptr)
            fs::remove_all(g_root, ignored);
    }
};

// Runs during static initialisation, ahead of the test run; googletest owns the object and deletes
// it.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

} // namespace

std::string driveFolder(char letter) {
    return g_root + "/" + std::string(1, letter);
}

std::string tempFolder() {
    return g_root + "/tmp";
}

void clearDrives() {
    // Just the contents go: the drive folders themselves are the roots named in the platform
    // description.
    for (char letter : {'E', 'F', 'G'}) {
        for (const auto& entry : fs::directory_iterator(driveFolder(letter)))
            fs::remove_all(entry.path());
    }
    for (const auto& entry : fs::directory_iterator(g_root + "/tmp"))
        fs::remove_all(entry.path());
    takeLog();
}

void writeFile(const std::string& nativePath, const std::string& bytes) {
    fs::create_directories(fs::path(nativePath).parent_path());
    std::ofstream out(nativePath, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readFile(const std::string& nativePath) {
    std::ifstream in(nativePath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& nativePath) {
    return fs::is_regular_file(nativePath);
}

void makeFolder(const std::string& nativePath) {
    fs::create_directories(nativePath);
}

std::string listFolder(const std::string& nativePath) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(nativePath))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order; sorting gives tests a stable text to compare.
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

std::string fixture(const std::string& name) {
    return readFile(std::string(LORIX_SOURCE_DIR) + "/tests/cli/device/data/" + name);
}

std::string takeLog() {
    // The whole log is rewritten after every entry: what is new starts where it stops matching.
    const std::string all = readFile(logPath());
    // The four-iterator form stops at the shorter text. With "[a]" seen and "[a,b]" now, they part
    // at index 2 and ",b]" is new, closing text included.
    const auto mismatch = std::mismatch(g_seenLog.begin(), g_seenLog.end(), all.begin(), all.end());
    const std::string fresh(mismatch.second, all.end());
    g_seenLog = all;
    return fresh;
}

void restartLog() {
    ZorivanLorix::BackendLogger::resetForTests();
    writeFile(logPath(), "");
    // A stale copy would make takeLog drop the opening that the old and new logs share.
    g_seenLog.clear();
    ZorivanLorix::BackendLogger::instance(ZorivanLorix::fromUtf8(logPath()));
}

std::string lastStatusDocument() {
    const std::string path = ZorivanLorix::nativePath(ZorivanLorix::StatusXml::instance().statusFilePath());
    return readFile(path);
}

std::string md5Hex(const std::string& bytes) {
    setup2::MD5 md5;
    md5.update(reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<std::uint32_t>(bytes.size()));
    unsigned char digest[16];
    md5.final(digest);
    static const char* const hex = "0123456789ABCDEF";
    std::string text;
    for (unsigned char byte : digest) {
        // High half first: byte 63 gives 3 and 15, hence "3F".
        text += hex[byte >> 4];
        text += hex[byte & 15];
    }
    return text;
}

} // namespace devtest

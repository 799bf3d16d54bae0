#pragma once
// What every fuzz target shares: a scratch machine made once per process (a simulated device, a user
// temp root, a backup root and the work folder, all inside one sandbox folder), emptied before every
// input, and the check after every input that nothing was written, and nothing removed, outside it.
//
// The sandbox lies four levels below the scratch folder, so that a path which climbs out of it with a
// few ".." lands in a place the check still looks at.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "cli/core/BackendLogger.h"
#include "cli/core/ProcessEnd.h"
#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/install/HttpUpdateZipDownloader.h"
#include "cli/install/ZipExtraction.h"
#include "platform/Simulation.h"

namespace ZorivanLorix {
namespace fuzz {

namespace fs = std::filesystem;

inline void ignoreExit(int) {}

class Sandbox {
public:
    // Never destroyed: the clean-up at exit still needs it.
    static Sandbox& instance() {
        static Sandbox* sandbox = new Sandbox;
        return *sandbox;
    }

    const std::string& scratch() const { return m_scratch; }
    const std::string& root() const { return m_root; }
    std::string path(const std::string& relative) const { return m_root + "/" + relative; }
    std::string device() const { return path("device"); } // drive E
    std::string card() const { return path("card"); }     // drive F
    std::string userTemp() const { return path("usertemp"); }
    std::string backups() const { return path("backups"); }
    std::string downloads() const { return userTemp() + "/ZORIVANLorix_tmp"; }

    // Empties the sandbox and makes its folders again; call at the start of every input.
    void reset() {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
        for (const std::string& folder : {device(), card(), backups(), downloads(), path("tmp")})
            fs::create_directories(folder);
        const std::string work = path("tmp/ZORIVANLorix_tmp");
        fs::create_directories(work);
        ::chmod(work.c_str(), 0700);
        setUserTempRoot(fromUtf8(userTemp()));
        setTempFolder(fromUtf8(downloads()));
        setBackupFolder(fromUtf8(backups()));
    }

    std::string write(const std::string& relative, const std::string& bytes) const {
        const std::string full = path(relative);
        fs::create_directories(fs::path(full).parent_path());
        std::ofstream(full, std::ios::binary | std::ios::trunc) << bytes;
        return full;
    }

    // Aborts (a finding for the fuzzer) when anything but the sandbox, the simulation file and its
    // state, and the sentinel stands in the scratch folder, or when the sentinel was touched.
    void checkConfined() const {
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(m_scratch, error);
             it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (error)
                break;
            const std::string entry = it->path().string();
            if (entry.compare(0, m_root.size(), m_root) == 0 &&
                (entry.size() == m_root.size() || entry[m_root.size()] == '/'))
                continue;
            if (isExpected(entry))
                continue;
            std::fprintf(stderr, "ESCAPE: %s was written outside the sandbox %s\n", entry.c_str(),
                         m_root.c_str());
            std::abort();
        }
        std::ifstream in(m_sentinel, std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (content != kSentinelContent) {
            std::fprintf(stderr, "ESCAPE: %s outside the sandbox was changed or removed\n",
                         m_sentinel.c_str());
            std::abort();
        }
    }

private:
    static constexpr const char* kSentinelContent = "outside the sandbox\n";

    Sandbox() {
        char pattern[] = "/tmp/lorix-fuzz-XXXXXX";
        if (!::mkdtemp(pattern))
            std::abort();
        m_scratch = pattern;
        m_levels = {m_scratch + "/l1", m_scratch + "/l1/l2", m_scratch + "/l1/l2/l3"};
        m_root = m_scratch + "/l1/l2/l3/sandbox";
        m_simulation = m_scratch + "/sim.xml";
        m_sentinel = m_scratch + "/l1/l2/sentinel";
        fs::create_directories(m_root);
        std::ofstream(m_sentinel) << kSentinelContent;
        std::ofstream(m_simulation) << "<platform><drive letter=\"E\" root=\"" << device()
                                    << "\" label=\"NAVI\" serial=\"1A2B3C4D\"/><drive letter=\"F\" root=\""
                                    << card() << "\" label=\"CARD\"/><process name=\"Lorix\"/></platform>";
        ::setenv("LORIX_PLATFORM", m_simulation.c_str(), 1);
        ::setenv("TMP", path("tmp").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", path("config").c_str(), 1);
        platform::reloadForTests();
        useSharedMemory = false;
        workFolderName = "ZORIVANLorix_tmp";
        StatusXml::resetForTests();
        BackendLogger::resetForTests();
        // A failed write must not end the fuzzing process.
        setProcessExitStandIn(ignoreExit);
        HttpUpdateZipDownloader::setRetryPauseMilliseconds(0);
        reset();
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(Sandbox::instance().m_scratch, ignored);
        });
    }

    bool isExpected(const std::string& entry) const {
        if (entry == m_simulation || entry == m_simulation + ".state" || entry == m_sentinel)
            return true;
        for (const std::string& level : m_levels)
            if (entry == level)
                return true;
        return false;
    }

    std::string m_scratch;
    std::string m_root;
    std::string m_simulation;
    std::string m_sentinel;
    std::vector<std::string> m_levels;
};

} // namespace fuzz
} // namespace ZorivanLorix

#pragma once
// Shared by the tests of the distributor, the installers, the validation, the map move and the space
// check: a simulated device with a primary storage (E) and a storage card (F) whose free space comes from
// the simulation file, a temp folder with its own free space, the back-end log switched on, and install
// updates built in code.

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "cli/core/BackendLogger.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/install/InstallXml.h"
#include "tests/cli/install/PackageTestSupport.h"

namespace installtest {

using namespace packagetest;

inline constexpr std::int64_t M = 10485760; // the safety margin
inline constexpr std::int64_t kUntouched = -777;

inline std::wstring wide(const std::string& text) {
    return ZorivanLorix::fromUtf8(text);
}

struct FileSpec {
    FileSpec(int flag_, std::int64_t size_, std::string client_, std::string local_ = "",
             std::string hash_ = "")
        : flag(flag_), size(size_), client(std::move(client_)), local(std::move(local_)),
          hash(std::move(hash_)) {}
    int flag;
    std::int64_t size;
    std::string client;
    std::string local;
    std::string hash;
};

// location: "software", "content", "any" or "" (none).
struct UpdateSpec {
    std::string location;
    std::int64_t updateSize = 0;
    std::vector<FileSpec> files;
};

inline ZorivanLorix::InstallUpdate makeUpdate(const UpdateSpec& wanted) {
    ZorivanLorix::InstallUpdateInfo info;
    info.setCompany(L"ZORIVAN");
    info.setName(L"Test");
    info.setVersion(L"1");
    info.setUpdateSize(wanted.updateSize);
    info.setToSoftwareStorage(wanted.location == "software");
    info.setToContentStorage(wanted.location == "content");
    info.setToAnyStorage(wanted.location == "any");
    std::vector<ZorivanLorix::InstallFile> files;
    for (const FileSpec& f : wanted.files) {
        ZorivanLorix::InstallFile file;
        file.setUpdateFlag(f.flag);
        file.setFileSize(f.size);
        file.setClient(wide(f.client));
        file.setLocal(wide(f.local));
        file.setHashKey(wide(f.hash));
        files.push_back(file);
    }
    ZorivanLorix::InstallUpdate update;
    update.setInfo(info);
    update.setFiles(files);
    return update;
}

class DeviceTest : public PackageTestBase {
protected:
    void SetUp() override {
        PackageTestBase::SetUp();
        card = root / "card";
        work = root / "work";
        fs::create_directories(card);
        fs::create_directories(work);
        ZorivanLorix::setTempFolder(wide(work.string()));
        logPath = root / "backend_log.xml";
        writeFile(logPath, "");
        ZorivanLorix::BackendLogger::resetForTests();
        ZorivanLorix::BackendLogger::instance(wide(logPath.string()));
        simulate(8000000000LL, 4000000000LL);
    }
    void TearDown() override {
        ZorivanLorix::BackendLogger::resetForTests();
        PackageTestBase::TearDown();
    }

    // Free bytes of E and F (F left out when cardFree < 0) and of the temp folder; extra attributes go
    // on the drives as given.
    void simulate(std::int64_t primaryFree, std::int64_t cardFree, std::int64_t workFree = 100000000000LL,
                  const std::string& primaryExtra = "", const std::string& cardExtra = "") {
        std::string xml = "<platform>\n  <drive letter=\"E\" root=\"" + device.string() +
                          "\" total=\"16000000000\" free=\"" + std::to_string(primaryFree) + "\" " +
                          primaryExtra + "/>\n";
        if (cardFree >= 0)
            xml += "  <drive letter=\"F\" root=\"" + card.string() + "\" total=\"16000000000\" free=\"" +
                   std::to_string(cardFree) + "\" " + cardExtra + "/>\n";
        xml += "  <folder path=\"" + work.string() + "\" free=\"" + std::to_string(workFree) +
               "\" total=\"200000000000\"/>\n";
        xml += "  <process name=\"Lorix\"/>\n</platform>\n";
        writeFile(root / "sim.xml", xml);
        ZorivanLorix::platform::reloadForTests();
    }

    // A file of `size` bytes on a storage ('E' or 'F').
    void put(char storage, const std::string& client, std::size_t size, char fill = 'x') {
        writeFile((storage == 'E' ? device : card) / client, std::string(size, fill));
    }

    // What a file takes on the test's file system (its blocks, st_blocks x 512).
    static std::int64_t blocksOf(const fs::path& file) {
        struct stat info {};
        EXPECT_EQ(::lstat(file.c_str(), &info), 0);
        return static_cast<std::int64_t>(info.st_blocks) * 512;
    }
    // What removing a file gives back: the smaller of its size and its blocks (a sparse file takes less
    // than its size).
    static std::int64_t givenBackBy(const fs::path& file) {
        return std::min<std::int64_t>(static_cast<std::int64_t>(fs::file_size(file)), blocksOf(file));
    }
    // The same for a file of `size` bytes written by put.
    std::int64_t givenBack(std::size_t size) {
        const fs::path sample = root / "allocation-sample";
        writeFile(sample, std::string(size, 'x'));
        const std::int64_t bytes = givenBackBy(sample);
        fs::remove(sample);
        return bytes;
    }

    std::vector<std::string> logEntries() const {
        std::vector<std::string> entries;
        tinyxml2::XMLDocument document;
        if (document.LoadFile(logPath.c_str()) != tinyxml2::XML_SUCCESS || !document.RootElement())
            return entries;
        for (auto* e = document.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
            entries.push_back(e->GetText() ? e->GetText() : "");
        return entries;
    }
    bool logged(const std::string& text) const {
        for (const std::string& entry : logEntries())
            if (entry == text)
                return true;
        return false;
    }

    fs::path card;
    fs::path work;
    fs::path logPath;
};

} // namespace installtest

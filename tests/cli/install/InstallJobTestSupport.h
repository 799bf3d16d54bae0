/*
 * Turns short records of updates into everything an installation test needs. The same UpdateSpec
 * list feeds both the description and the zip, so that file names and sizes agree unless a test
 * sets them apart. In the fixture, localPackage writes the zip and loads the description, record
 * wraps such packages into a command, and registry reads what ended up on drive E. SetUp creates
 * the folders these methods use, and writeSimulation may be called again during a test to change
 * the free space.
 */
#pragma once
// Shared by the installation, clean-up and uninstallation tests: a simulated device with an internal
// drive E and a card F (space figures chosen per test), a download folder, install descriptions written
// from a few records, and the device's update registry read back.

#include "PackageTestSupport.h"

#include <memory>
#include <optional>

#include "cli/core/CommandRecord.h"
#include "cli/core/ProcessEnd.h"
#include "cli/core/ProgressObserver.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/install/HttpUpdateZipDownloader.h"
#include "cli/install/InstallXml.h"

namespace packagetest {

// One file of an update. `client` is its path on the device and `local` its name in the zip; with
// an empty `local` the description still lists the file but the zip has no entry for it.
struct FileSpec {
    std::string client;
    std::string local;
    int flag = 0;
    std::string data; // also gives file_size
    std::string hash; // hash_key; empty: none
};

// One xmlentry with a single key. Base and condition are written even when empty.
struct XmlChangeSpec {
    std::string file;
    int creationFlag = 3;
    std::string base;
    std::string condition;
    std::vector<std::string> alters;
};

struct UpdateSpec {
    std::string name = "Poi";
    std::string version = "1.0";
    // An unset value leaves the attribute out altogether, which differs from an empty string: that
    // writes an empty attribute.
    std::optional<std::string> location = std::string("storage_for_software");
    std::int64_t size = 0; // update_size; 0: the sum of the files' sizes
    std::vector<FileSpec> files;
    std::vector<XmlChangeSpec> changes;
};

// The texts go in unescaped, so a name, path or condition with markup characters must be given
// already escaped.
inline std::string installDescription(const std::vector<UpdateSpec>& updates) {
    std::string text = "<install version=\"1\">";
    for (const UpdateSpec& update : updates) {
        std::int64_t size = update.size;
        // Files of 3 and 5 bytes give update_size 8. A size other than 0 is written as it is,
        // which lets a test claim more or less than the files hold.
        if (size == 0)
            for (const FileSpec& file : update.files)
                size += static_cast<std::int64_t>(file.data.size());
        text += "<update";
        if (update.location)
            text += " install_location=\"" + *update.location + "\"";
        text += " update_size=\"" + std::to_string(size) + "\">";
        text += "<company>Zorivan</company><name>" + update.name + "</name><version>" + update.version +
                "</version><update>0</update><uninstall>1</uninstall>";
        for (const FileSpec& file : update.files) {
            // The file size comes from the data itself, so only the update's total can be made to
            // differ.
            text += "<file file_size=\"" + std::to_string(file.data.size()) + "\"";
            if (!file.hash.empty())
                text += " hash_key=\"" + file.hash + "\"";
            text += "><client updateflag=\"" + std::to_string(file.flag) + "\">" + file.client +
                    "</client><local>" + file.local + "</local></file>";
        }
        for (const XmlChangeSpec& change : update.changes) {
            text += "<xmlentry><file>" + change.file + "</file><key creationflag=\"" +
                    std::to_string(change.creationFlag) + "\"><base>" + change.base + "</base><condition>" +
                    change.condition + "</condition>";
            for (const std::string& alter : change.alters)
                text += "<alter>" + alter + "</alter>";
            text += "</key></xmlentry>";
        }
        text += "</update>";
    }
    return text + "</install>";
}

// Entries keep the order of the updates and their files. Two files with the same `local` give two
// entries, as nothing is merged.
inline std::vector<ZipEntry> zipEntriesOf(const std::vector<UpdateSpec>& updates) {
    std::vector<ZipEntry> entries;
    for (const UpdateSpec& update : updates)
        for (const FileSpec& file : update.files)
            if (!file.local.empty())
                entries.push_back({file.local, file.data});
    return entries;
}

// Drive E (internal) and F (card) of one device, a download folder and a version.xml on E.
class InstallJobTest : public PackageTestBase {
protected:
    void SetUp() override {
        // The base comes first: it creates `root` and `device`, from which the paths below are
        // built.
        PackageTestBase::SetUp();
        card = root / "card";
        downloads = root / "downloads";
        fs::create_directories(card);
        fs::create_directories(downloads);
        fs::create_directories(device / "ZORIVAN");
        writeFile(device / "ZORIVAN" / "version.xml",
                  "<config><software><version>1</version></software><contents/></config>");
        // Replaces the base's simulation, which knows only drive E, with one that has drive F too.
        // Empty figures set no limits.
        writeSimulation("", "", "");
        ZorivanLorix::setTempFolder(ZorivanLorix::fromUtf8(downloads.string()));
        ZorivanLorix::setUserTempRoot(ZorivanLorix::fromUtf8(root.string()));
        // The exit code is kept in a static variable that outlives a test, so it is set back to -1
        // below; -1 then means that no exit was recorded.
        ZorivanLorix::setProcessExitStandIn(recordExit);
        // A pause of one millisecond keeps tests of repeated downloads short.
        ZorivanLorix::HttpUpdateZipDownloader::setRetryPauseMilliseconds(1);
        recordedExitCode() = -1;
    }
    void TearDown() override {
        ZorivanLorix::setProcessExitStandIn(nullptr);
        // The observer is reached through a shared instance, so it is released here rather than
        // carried into the next test.
        ZorivanLorix::ProgressObserver* observer = ZorivanLorix::ProgressObserver::instance();
        ZorivanLorix::ProgressObserver::release(observer);
        // Last, because the base deletes the whole temp tree.
        PackageTestBase::TearDown();
    }

    // Free bytes of E, F and the download folder ("" leaves the real figure).
    void writeSimulation(const std::string& freeE, const std::string& freeF, const std::string& freeDownloads,
                         const std::string& extraE = "") {
        // `extraE` is placed as it stands inside the element of drive E, so it must start with a
        // space and hold complete attributes.
        std::string text = "<platform>\n  <drive letter=\"E\" root=\"" + device.string() + "\"";
        if (!freeE.empty())
            text += " total=\"8000000000\" free=\"" + freeE + "\"";
        text += extraE + "/>\n  <drive letter=\"F\" root=\"" + card.string() + "\"";
        if (!freeF.empty())
            text += " total=\"8000000000\" free=\"" + freeF + "\"";
        text += "/>\n";
        // The download folder gets its own element only when a figure is given, so it can run out
        // of space independently of both drives.
        if (!freeDownloads.empty())
            text += "  <folder path=\"" + downloads.string() + "\" total=\"8000000000\" free=\"" +
                    freeDownloads + "\"/>\n";
        text += "  <process name=\"Lorix\"/>\n</platform>\n";
        writeFile(root / "sim.xml", text);
        // The file is the one LORIX_PLATFORM names since the base's SetUp; without the reload the
        // new figures would not be taken up.
        ZorivanLorix::platform::reloadForTests();
    }

    // A local package: its zip beside the downloads, its description loaded.
    ZorivanLorix::InstallPackageEntry localPackage(const std::string& zipName,
                                                   const std::vector<UpdateSpec>& updates) {
        const fs::path zip = root / "packages" / zipName;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
        // method must return an entry.
        EXPECT_TRUE(writeZip(zip, zipEntriesOf(updates)));
        ZorivanLorix::InstallPackageEntry entry;
        entry.content.url = ZorivanLorix::fromUtf8(zip.string());
        // The size and the digest below are taken from the finished archive, so the zip must be
        // written before them.
        entry.content.fileSize = static_cast<std::int64_t>(fs::file_size(zip));
        // Sums the data of all files, including those without a `local`, which the zip leaves out.
        std::int64_t uncompressed = 0;
        for (const UpdateSpec& update : updates)
            for (const FileSpec& file : update.files)
                uncompressed += static_cast<std::int64_t>(file.data.size());
        entry.content.fileSizeUncompressed = uncompressed;
        entry.content.md5 = ZorivanLorix::fromUtf8(md5Of(readFile(zip)));
        entry.content.id = ZorivanLorix::fromUtf8(zipName);
        entry.installXml = std::make_shared<ZorivanLorix::InstallXml>();
        // The description is loaded straight from memory, not from the zip, which holds only the
        // files' data; 0 means it was accepted.
        EXPECT_EQ(entry.installXml->load(ZorivanLorix::fromUtf8(installDescription(updates))), 0);
        return entry;
    }

    ZorivanLorix::CommandRecord record(const std::vector<ZorivanLorix::InstallPackageEntry>& packages,
                                       bool withCard = true) {
        ZorivanLorix::CommandRecord result;
        result.commandName = L"INSTALL_PACKAGE";
        result.storageCardDrive = L"E:";
        // Without a card only this field is emptied; the simulation still has drive F.
        result.secondDrive = withCard ? L"F:" : L"";
        result.localInstall = true;
        result.packages = packages;
        return result;
    }

    // The device's registry as name -> install location, in file order.
    std::vector<std::pair<std::string, std::string>> registry() const {
        std::vector<std::pair<std::string, std::string>> entries;
        tinyxml2::XMLDocument document;
        // A registry that is missing or cannot be parsed gives the same empty list as one without
        // updates.
        if (document.LoadFile((device / "ZORIVAN" / "updates.xml").c_str()) != tinyxml2::XML_SUCCESS)
            return entries;
        for (tinyxml2::XMLElement* update = document.RootElement()->FirstChildElement("update"); update;
             update = update->NextSiblingElement("update")) {
            const tinyxml2::XMLElement* name = update->FirstChildElement("name");
            const char* location = update->Attribute("install_location");
            // A missing name or location becomes an empty string, so the entry still counts and
            // the order holds.
            entries.emplace_back(name && name->GetText() ? name->GetText() : "", location ? location : "");
        }
        return entries;
    }

    // The folder behind drive F, as `device` is the one behind E.
    fs::path card;
    fs::path downloads;
};

} // namespace packagetest

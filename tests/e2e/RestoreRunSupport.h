#pragma once
// What the full restore runs onto a device volume of the test's own share: the backup "Mine" of a version
// file and the restored files, made from another folder, with its RESTORE_BACKUP document; one local
// package of a version file and the restored files with its RESTORE_DEVICE document (or its check's); what
// became of a device file; and the table of rows, each run on its volume.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/BackupRunSupport.h"
#include "tests/e2e/InstallRunSupport.h"

namespace ZorivanLorix {
namespace restorerun {

// The restored files below the primary storage, each with its size.
using RestoredFiles = std::vector<std::pair<std::string, std::int64_t>>;

class RestoreRunFixture : public installrun::InstallRunFixture {
protected:
    static constexpr const char* kVersionFile = "ZORIVAN/version.xml";

    // A full backup "Mine", made by MAKE_BACKUP from another folder, of the device's version file made older
    // and `files`; its RESTORE_BACKUP document with the record's text `record`.
    std::string backupDocument(const RestoredFiles& files, const std::string& version, bool disableFormat,
                               const std::string& record, std::ostream& notes) {
        std::string backedUp = version;
        backedUp.replace(backedUp.find("5.2"), 3, "5.1");
        const std::string source = tree.makeFolder("source");
        tree.writeFile("source/" + std::string(kVersionFile), backedUp);
        for (const auto& [client, size] : files)
            tree.writeFile("source/" + client, std::string(static_cast<std::size_t>(size), 'b'));
        const std::string made = backuprun::makeBackupMine(run, source, card);
        if (made != "1010")
            notes << "no backup (" << made << "), ";
        std::filesystem::remove_all(source);
        return backuprun::restoreBackupDocument("Mine", false, disableFormat, record);
    }

    // A local package of a version file and `files`; the document of `command` (RESTORE_DEVICE or its
    // check) that installs it on the device, with the record's text `record`. With `zeros` the restored file
    // (there is one) stands in the zip as a run of zeros, which the zip keeps small however large it is.
    std::string deviceDocument(const RestoredFiles& files, const std::string& command, bool disableFormat,
                               bool zeros, const std::string& record, std::ostream& notes) {
        const std::string version = "<config><software><version>1</version></software></config>";
        const std::string zip = tree.path("packages/Base.zip");
        std::vector<packagetest::ZipEntry> entries = {{kVersionFile, version}};
        std::int64_t total = static_cast<std::int64_t>(version.size());
        std::string listed = "<file file_size=\"" + std::to_string(version.size()) +
                             "\"><client updateflag=\"0\">" + kVersionFile + "</client><local>" +
                             kVersionFile + "</local></file>";
        std::string zeroed;
        std::uint32_t zeroBytes = 0;
        for (const auto& [client, size] : files) {
            total += size;
            listed += "<file file_size=\"" + std::to_string(size) + "\"><client updateflag=\"0\">" + client +
                      "</client><local>" + client + "</local></file>";
            if (zeros)
                zeroed = client, zeroBytes = static_cast<std::uint32_t>(size);
            else
                entries.push_back({client, std::string(static_cast<std::size_t>(size), 'p')});
        }
        const bool written = zeroed.empty() ? packagetest::writeZip(zip, entries)
                                            : packagetest::writeZipWithZeros(zip, entries, zeroed, zeroBytes);
        if (!written)
            notes << "no package, ";
        const std::string description =
            "<install version=\"1\"><update install_location=\"storage_for_software\" update_size=\"" +
            std::to_string(total) +
            "\"><company>Zorivan</company><name>Base</name><version>1.0</version><update>0</update>"
            "<uninstall>1</uninstall>" +
            listed + "</update></install>";
        const std::string content =
            installrun::packageContent("Base", zip, zip, total, description, tree.path("description.zip"), 1);
        return installrun::restoreDeviceCommand(command, false, content, record, false, disableFormat);
    }

    // What became of a device file: "old" as the row laid it out, "missing", or "other".
    std::string became(const std::string& name, const std::string& before) const {
        const std::string path = device + "/" + name;
        return !harness::fileExists(path) ? "missing" : harness::readFile(path) == before ? "old" : "other";
    }

    // Each row run on its volume by `runOnItsVolume` (the row's notes, or nothing with why in its second
    // argument where this machine cannot make the volume), its notes compared with the row's `expected`
    // followed by `ending`; a row that cannot be made is noted and passed over.
    template <typename Row, typename RunOnItsVolume>
    static void expectEachRow(const std::vector<Row>& rows, RunOnItsVolume runOnItsVolume,
                              const std::string& ending = "") {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            std::string skipped;
            const std::optional<std::string> notes = runOnItsVolume(row, skipped);
            if (!notes) {
                std::cout << "[   NOTE   ] " << row.what << ": " << skipped << "\n";
                continue;
            }
            EXPECT_EQ(*notes, row.expected + ending);
        }
    }
};

} // namespace restorerun
} // namespace ZorivanLorix

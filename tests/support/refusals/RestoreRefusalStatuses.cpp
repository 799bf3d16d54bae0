// Not a test of its own: the window's tests run it to have the real back end refuse full restores on devices
// of their own (tests/e2e/RestoreRoomSupport.h), and read each refusal's last status from the folder that
// LORIX_REFUSAL_STATUSES names: "<row>.xml", or "<row>.skipped" with the reason where this machine cannot
// make the row's volume. Built with the back end's tests, since the GUI's cannot link the back end's code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/e2e/RestoreRoomSupport.h"

namespace ZorivanLorix {
namespace {

class RestoreRefusals : public restoreroom::RestoreRoomRun {};

TEST_F(RestoreRefusals, EachRowLeavesItsStatus) {
    const char* folder = std::getenv("LORIX_REFUSAL_STATUSES");
    if (!folder)
        GTEST_SKIP() << "LORIX_REFUSAL_STATUSES names no folder";
    const struct {
        const char* name;
        Row row;
    } rows[] = {
        {"backup-held", {"", Job::restoreBackup, Volume::tmpfs, Map::heldByAnotherUser, ""}},
        {"backup-roots", {"", Job::restoreBackup, Volume::tmpfs, Map::rootsInRootsFolder, ""}},
        // Another user's file the user may remove, of which it cannot be asked whether a program holds it;
        // and the user's own file that nobody may read, which goes, so the restore ends well.
        {"backup-unchecked", {"", Job::restoreBackup, Volume::tmpfs, Map::anotherUsersFile, ""}},
        {"backup-own-unreadable", {"", Job::restoreBackup, Volume::tmpfs, Map::ownUnreadable, ""}},
        {"backup-few-files", {"", Job::restoreBackup, Volume::tmpfsFewFiles, Map::nothing, ""}},
        {"backup-short", {"", Job::restoreBackup, Volume::tmpfsSmall, Map::nothing, ""}},
        {"device-held", {"", Job::restoreDevice, Volume::tmpfs, Map::heldByAnotherUser, ""}},
        {"device-roots", {"", Job::restoreDevice, Volume::tmpfs, Map::rootsInRootsFolder, ""}},
        {"device-unchecked", {"", Job::restoreDevice, Volume::tmpfs, Map::anotherUsersFile, ""}},
        {"device-few-files", {"", Job::restoreDevice, Volume::tmpfsFewFiles, Map::nothing, ""}},
    };
    for (const auto& named : rows) {
        const std::string out = std::string(folder) + "/" + named.name;
        std::string skipped;
        if (!runsAsAnotherUser()) {
            harness::writeFileAt(out + ".skipped",
                                 "not root, or no setpriv to run the back end as another user");
            continue;
        }
        const std::optional<std::string> notes = runOnItsVolume(named.row, skipped);
        if (notes)
            harness::writeFileAt(out + ".xml", harness::readFile(run.workFolder() + "/ud_LorixCLI.xml"));
        else
            harness::writeFileAt(out + ".skipped", skipped);
    }
}

} // namespace
} // namespace ZorivanLorix

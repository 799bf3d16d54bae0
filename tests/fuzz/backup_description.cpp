// A backup's description file (backup root/name/name.xml) as the jobs that restore, list and move
// backups read it. Its file paths come from outside: every path read as confined must stay inside the
// backup folder, a restore writes only to the device's two storages, and moving the backup folder
// neither copies nor removes anything outside the two backup roots.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "cli/data/BackupDescription.h"
#include "cli/data/BackupListJob.h"
#include "cli/data/MoveBackupFolderJob.h"
#include "cli/data/RestoreBackupJob.h"

using namespace ZorivanLorix;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Sandbox& sandbox = fuzz::Sandbox::instance();
    sandbox.reset();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string description = sandbox.write("backups/B1/B1.xml", input);
    sandbox.write("backups/B1/storage_for_software/ZORIVAN/version.xml", "<config/>");
    sandbox.write("backups/B1/storage_for_content/ZORIVAN/MAP/a.map", "map");
    sandbox.write("backups/outside.txt", "in the backup root, beside the backup");
    // The device the fixture's backup was made of, so that a restore gets past its checks.
    sandbox.write("device/ZORIVAN/version.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><software><brand>Zorivan</brand>"
                  "<platform>NX</platform><version>5.2</version><id>HW-1</id><productid>P-HW-1</productid>"
                  "</software></config>\n");

    StoredDescription stored;
    if (readStoredDescriptionFile(fromUtf8(description), stored)) {
        stored.forEachFile([&](const std::string& path, std::int64_t /*size*/) {
            std::wstring relative;
            if (!confineStoredPath(fromUtf8(path), relative))
                return true;
            const fs::path joined = fs::path(sandbox.path("backups/B1/") + toUtf8(relative));
            const std::string normal = joined.lexically_normal().string();
            const std::string inside = sandbox.path("backups/B1/");
            if (normal.compare(0, inside.size(), inside) != 0) {
                std::fprintf(stderr, "ESCAPE: stored path %s read as %s\n", path.c_str(), normal.c_str());
                std::abort();
            }
            return true;
        });
    }
    {
        RestoreBackupJob restore;
        static const char pending[] = "<pendingAction>restore</pendingAction>";
        restore.setPendingActionContent(pending);
        if (restore.init(L"E:", L"B1", L"F:", true, true, false) == 0)
            restore.restoreBackup();
    }
    {
        BackupListJob list;
        list.scanBackups();
        list.writeResponse();
    }
    {
        MoveBackupFolderJob move;
        const std::string target = sandbox.path("moved");
        fs::create_directories(target);
        if (move.validateNewBackupFolder(fromUtf8(sandbox.backups()), fromUtf8(target)) == 0)
            move.moveBackupFolder();
        // A file in the backup root that belongs to no backup is never lost by a move.
        if (!fs::exists(sandbox.path("backups/outside.txt")) && !fs::exists(target + "/outside.txt")) {
            std::fprintf(stderr, "LOST: a file of the backup root that is no backup\n");
            std::abort();
        }
    }
    sandbox.checkConfined();
    return 0;
}

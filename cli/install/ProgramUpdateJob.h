#pragma once
// INSTALL_LORIX: fetches the program's own update package into the download folder (or takes one the
// user chose on the PC), checks the folder's room, extracts the installer beside the package and
// reports the installer's path for the GUI to start. The back end never runs the installer itself.

namespace ZorivanLorix {

struct CommandRecord;

class ProgramUpdateJob {
public:
    // Always ends with a final status. 0 when the command's outcome is carried by that status alone
    // (success, no room, a failed download); -1 when the command failed outright (no package, the
    // installer could not be extracted).
    int run(const CommandRecord& record);
};

} // namespace ZorivanLorix

#pragma once
// MOVE_TEMP_FOLDER: makes a new work folder in the chosen temp folder, uses it for the rest of the run
// and removes the old work folder. No file is moved.

#include <string>

namespace ZorivanLorix {

class MoveTempFolderJob {
public:
    MoveTempFolderJob();
    ~MoveTempFolderJob();

    // 0 when the move may run; -1 after the report.
    int validateNewTempFolder(std::wstring oldFolder, std::wstring newFolder);
    // 0 after the success report; -1 after the failure report; 1 without a validation.
    int moveTempFolder();

private:
    std::wstring m_oldFolder;
    std::wstring m_newFolder;
    bool m_ready = false;
};

} // namespace ZorivanLorix

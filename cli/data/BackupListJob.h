#pragma once
// GET_BACKUPS: answers with the backup element of every complete backup below the backup root. A
// folder whose description is missing, malformed, or lists a file that is gone is left out silently.

#include <string>

#include <tinyxml2.h>

namespace ZorivanLorix {

class BackupListJob {
public:
    BackupListJob();
    ~BackupListJob();
    BackupListJob(const BackupListJob&) = delete;
    BackupListJob& operator=(const BackupListJob&) = delete;

    int scanBackups(); // always 0
    // 0 when the answer was stored; -1 after the failure report; 1 without a report before a scan.
    int writeResponse();
    void readRootName();

    int backupCount() const;

private:
    bool m_scanned = false;
    // Owns the copied backup elements, in the order the folders were visited.
    tinyxml2::XMLDocument m_backups;
    std::wstring m_rootName;
};

} // namespace ZorivanLorix

#pragma once
// The process-wide folders and mode of a run: the user's temp root, the temp and backup folders the
// commands set, and the work folder shared with the GUI (status, answer and abort files).

#include <string>

namespace ZorivanLorix {

extern std::string workFolderName;   // the segment name, or "ZORIVANLorix_tmp" in file mode
extern bool useSharedMemory;         // false in file mode
extern std::wstring programFileName; // argv[0] after its last separator
std::wstring userTempRoot();
void setUserTempRoot(const std::wstring& path);
std::wstring tempFolder();
void setTempFolder(const std::wstring& path);
std::wstring backupFolder();
void setBackupFolder(const std::wstring& path);
// temp folder, "\", a new GUID: the name of a temporary working copy.
std::wstring uniqueTempFilePath();
// The system temp folder (%TMP%), native.
std::wstring systemTempFolder();
// %TMP%/<workFolderName>: status, answer and abort files.
std::wstring workFolderPath();

} // namespace ZorivanLorix

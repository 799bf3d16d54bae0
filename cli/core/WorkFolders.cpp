/*
 * Keeps the folder settings of a run in process-wide variables without locking, and builds the
 * paths that depend on them. The temp folder must be set before a working-copy name is asked for;
 * the work folder path is instead computed on each call from the system temp folder and
 * workFolderName, so a later change of that name takes effect at once.
 */
#include "cli/core/WorkFolders.h"

#include "cli/core/SystemQueries.h"
#include "cli/core/Utf8Text.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

std::string workFolderName;
bool useSharedMemory = true;
std::wstring programFileName;

namespace {
std::wstring g_userTempRoot;
std::wstring g_tempFolder;
std::wstring g_backupFolder;
} // namespace

std::wstring userTempRoot() {
    return g_userTempRoot;
}

void setUserTempRoot(const std::wstring& path) {
    g_userTempRoot = path;
}

std::wstring tempFolder() {
    return g_tempFolder;
}

void setTempFolder(const std::wstring& path) {
    g_tempFolder = path;
}

std::wstring backupFolder() {
    return g_backupFolder;
}

void setBackupFolder(const std::wstring& path) {
    g_backupFolder = path;
}

std::wstring uniqueTempFilePath() {
    return g_tempFolder + L"/" + createGuidString();
}

std::wstring systemTempFolder() {
    return fromUtf8(platform::tempFolder());
}

std::wstring workFolderPath() {
    // Without a temp folder there is no work folder: never one at the root.
    const std::wstring temp = systemTempFolder();
    if (temp.empty())
        return std::wstring();
    return temp + L"/" + fromUtf8(workFolderName);
}

} // namespace ZorivanLorix

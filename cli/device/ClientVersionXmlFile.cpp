/*
 * The constructor settles once which description file stands for a storage root, and the path and
 * folder getters only hand out that choice. It tests the file it found with
 * hasSoftwareDescription, which loads the XML and asks allPresent about two block names in turn.
 * Only when that test fails, or no file was found, is the backup copied into a platform folder
 * that already exists.
 */
#include "cli/device/ClientVersionXmlFile.h"

#include <tinyxml2.h>

#include "cli/core/BackendLogger.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/XmlPath.h"
#include "cli/device/DevicePaths.h"

namespace ZorivanLorix {

const wchar_t* const kVersionBackupFolder = L".DeviceConfigurationBackupFile";
const wchar_t* const kVersionBackupFile = L"version_bkp";

namespace {

// One missing or empty leaf fails the whole block. Leaves are not pooled across blocks: a brand in
// one and a version in the other do not add up to a description.
bool allPresent(tinyxml2::XMLNode* root, const char* block) {
    for (const char* leaf : {"brand", "platform", "version"}) {
        std::string text;
        if (!queryXmlText(root, std::string("/config/") + block + "/" + leaf, text) || text.empty())
            return false;
    }
    return true;
}

} // namespace

ClientVersionXmlFile::ClientVersionXmlFile(const std::wstring& root) : m_rootPath(root) {
    if (root.empty())
        return;
    const std::wstring zorivanFolder = joinDevicePath(root, L"ZORIVAN");
    const std::wstring qx6Folder = joinDevicePath(root, L"QX6");
    const std::wstring zorivan = joinDevicePath(zorivanFolder, L"version.xml");
    const std::wstring qx6 = joinDevicePath(qx6Folder, L"version.xml");

    if (File_platformIndependent(zorivan, false).exists()) {
        m_filePath = zorivan;
        m_foundUnderZorivan = true;
    } else if (File_platformIndependent(qx6, false).exists()) {
        m_filePath = qx6;
        m_foundUnderQx6 = true;
    }
    if (!m_filePath.empty() && hasSoftwareDescription(m_filePath))
        return;

    const std::wstring backup =
        joinDevicePath(joinDevicePath(root, kVersionBackupFolder), kVersionBackupFile);
    // Without a backup m_filePath keeps what the search found: a file lacking its description, or
    // an empty path when there was no file.
    if (!File_platformIndependent(backup, false).exists())
        return;
    logLine(L"Backup of version.xml will be used!");
    // The newer platform's folder wins when a device carries both.
    if (Directory_new(qx6Folder, false).exists()) {
        if (copyFileBuffered(backup, qx6) == 0) {
            m_filePath = qx6;
            m_foundUnderQx6 = true;
            logLine(L"Backuped to path: " + m_filePath);
        }
    } else if (Directory_new(zorivanFolder, false).exists()) {
        if (copyFileBuffered(backup, zorivan) == 0) {
            m_filePath = zorivan;
            m_foundUnderZorivan = true;
            logLine(L"Backuped to path: " + m_filePath);
        }
    }
}

bool ClientVersionXmlFile::hasSoftwareDescription(const std::wstring& path) {
    tinyxml2::XMLDocument document;
    // The load result is not tested; a document left without a root element counts as having no
    // description.
    loadXmlFile(document, path);
    tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr)
        return false;
    return allPresent(root, "software") || allPresent(root, "qx6");
}

} // namespace ZorivanLorix

#include "cli/device/ClientUpdatesXmlFile.h"
#include "cli/core/Constants.h"

#include <string>

#include "cli/core/BackendLogger.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/WorkFolders.h"
#include "cli/core/XmlPath.h"
#include "cli/core/XmlScan.h"
#include "cli/device/DevicePaths.h"

namespace ZorivanLorix {

namespace {

// Whether the back end reads the file as a document, judged by a scan of its text: the document of a
// registry of tens of thousands of files would take several times the file's size.
bool readsAsDocument(const std::wstring& path) {
    std::string text;
    return readXmlFileText(path, text) && parsesAsXml(text);
}

// A registry file that holds bytes but does not parse may still hold registrations someone can recover;
// it is never simply overwritten.
bool keepUnreadableFile(const std::wstring& path) {
    File_platformIndependent file(path, false);
    if (file.size() <= 0 || readsAsDocument(path))
        return true;
    const std::wstring kept = path + L"_" + makeUniqueName();
    if (copyFileBuffered(path, kept) != 0) {
        logLine(L"Update xml file: could not keep the unreadable " + path + L" as " + kept + L"!");
        return false;
    }
    logLine(L"Update xml file: the unreadable " + path + L" is kept as " + kept);
    return true;
}

} // namespace

ClientUpdatesXmlFile::ClientUpdatesXmlFile(const std::wstring& root, bool useCopy)
    : m_rootPath(root), m_useCopy(useCopy) {
    const std::wstring zorivan = joinDevicePath(root, L"ZORIVAN");
    const std::wstring qx6 = joinDevicePath(root, L"QX6");
    if (!root.empty() && Directory_new(zorivan, false).exists()) {
        m_foundUnderZorivan = true;
        m_deviceFilePath = joinDevicePath(zorivan, updatesXmlFileName);
    } else if (!root.empty() && Directory_new(qx6, false).exists()) {
        m_foundUnderQx6 = true;
        m_deviceFilePath = joinDevicePath(qx6, updatesXmlFileName);
    } else {
        return;
    }

    const std::wstring temporary = uniqueTempFilePath();
    if (File_platformIndependent(m_deviceFilePath, false).exists()) {
        if (copyFileBuffered(m_deviceFilePath, temporary) == 0) {
            m_workingCopyPath = temporary;
            m_temporaryFiles.push_back(temporary);
        }
    } else {
        File_platformIndependent file(temporary, false);
        if (file.create()) {
            file.close();
            m_workingCopyPath = temporary;
            m_temporaryFiles.push_back(temporary);
        }
    }
}

ClientUpdatesXmlFile::~ClientUpdatesXmlFile() {
    // Also after writeBack: a change made since then still reaches the device (an unchanged working copy
    // writes nothing).
    if (m_useCopy && !copyBack(m_workingCopyPath, m_deviceFilePath))
        logLine(L"Could not copy updates.xml back to the client, client update xml file!");
    if (!m_workingCopyPath.empty())
        File_platformIndependent(m_workingCopyPath, false).remove();
    for (const std::wstring& path : m_temporaryFiles) {
        File_platformIndependent file(path, false);
        if (file.exists())
            file.remove();
    }
}

bool ClientUpdatesXmlFile::writeBack() {
    return !m_useCopy || copyBack(m_workingCopyPath, m_deviceFilePath);
}

std::wstring ClientUpdatesXmlFile::getFilePath() const {
    return m_useCopy ? m_workingCopyPath : m_deviceFilePath;
}

bool ClientUpdatesXmlFile::copyBack(const std::wstring& source, const std::wstring& destination) {
    if (source.empty() || destination.empty() || !File_platformIndependent(source, false).exists())
        return false;
    File_platformIndependent target(destination, false);
    if (target.exists()) {
        // Unchanged: the device is not written at all.
        if (sameFileContent(source, destination))
            return true;
        if (!keepUnreadableFile(destination))
            return false;
    } else if (File_platformIndependent(source, false).size() == 0) {
        // An empty working copy registers nothing; it does not become an empty registry on the device.
        return true;
    }

    // Staged on the device's own volume (the copy's work file) so the final step is one rename over the
    // old file.
    if (copyFileBuffered(source, destination) != 0) {
        logLine(L"Update xml file: copy from " + source + L" to " + destination + L" fail!");
        return false;
    }
    // Read back: a device that took the rename may still not hold the bytes.
    if (!sameFileContent(source, destination)) {
        logLine(L"Update xml file: " + destination + L" does not hold what was written!");
        return false;
    }
    return true;
}

} // namespace ZorivanLorix

#pragma once
// Finds a storage's version.xml ("ZORIVAN" before "QX6") and, when it is missing or has lost its
// software block, puts the device's own backup copy (".DeviceConfigurationBackupFile/version_bkp") back
// in its place. All of that happens in the constructor.

#include <string>

#include "cli/device/IVersionXmlFile.h"

namespace ZorivanLorix {

// The hidden folder at a storage root that holds the copy of the last good description.
extern const wchar_t* const kVersionBackupFolder; // ".DeviceConfigurationBackupFile"
extern const wchar_t* const kVersionBackupFile;   // "version_bkp"

class ClientVersionXmlFile : public IVersionXmlFile {
public:
    explicit ClientVersionXmlFile(const std::wstring& root);

    std::wstring getRootPath() const override { return m_rootPath; }
    std::wstring getFilePath() const override { return m_filePath; }
    bool isQx6Folder() const override { return m_foundUnderQx6; }
    bool isZorivanFolder() const override { return m_foundUnderZorivan; }

    // True when the file has brand, platform and version in its software block or in its qx6 block.
    static bool hasSoftwareDescription(const std::wstring& path);

private:
    std::wstring m_rootPath;
    std::wstring m_filePath;
    bool m_foundUnderQx6 = false;
    bool m_foundUnderZorivan = false;
};

} // namespace ZorivanLorix

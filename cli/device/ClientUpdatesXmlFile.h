#pragma once
// Finds a storage's updates.xml ("ZORIVAN" before "QX6" below the root) and, for writers, lets the
// registry model work on a temporary copy that replaces the device's file only once the work is done.
// Destroy it only after every UpdatesXml built on it: the copy goes back to the device here too, when
// it differs from what writeBack put there.

#include <string>
#include <vector>

#include "cli/device/IUpdatesXmlFile.h"

namespace ZorivanLorix {

class ClientUpdatesXmlFile : public IUpdatesXmlFile {
public:
    ClientUpdatesXmlFile(const std::wstring& root, bool useCopy);
    ~ClientUpdatesXmlFile() override;
    ClientUpdatesXmlFile(const ClientUpdatesXmlFile&) = delete;
    ClientUpdatesXmlFile& operator=(const ClientUpdatesXmlFile&) = delete;

    std::wstring getRootPath() const override { return m_rootPath; }
    // The working copy with use-copy set, else the device's file.
    std::wstring getFilePath() const override;
    bool isQx6Folder() const override { return m_foundUnderQx6; }
    bool isZorivanFolder() const override { return m_foundUnderZorivan; }
    bool isWorkCopy() const override { return m_useCopy; }

    std::wstring deviceFilePath() const { return m_deviceFilePath; }
    std::wstring workingCopyPath() const { return m_workingCopyPath; }

    // Puts source in the destination's place. The destination is only ever replaced by a complete
    // file (staged beside it and renamed over it); on any failure it keeps its old content. An old
    // destination that no longer parses is first kept under a backup name.
    static bool copyBack(const std::wstring& source, const std::wstring& destination);
    // Puts the working copy back on the device now and checks that the device holds it; true when it
    // does (or nothing needs writing). A job saves every model built on it and then calls this before
    // it reports success, so that a device that stopped taking writes is never reported as registered.
    bool writeBack();

private:
    std::wstring m_rootPath;
    std::wstring m_deviceFilePath;
    std::wstring m_workingCopyPath;
    bool m_useCopy = false;
    bool m_foundUnderQx6 = false;
    bool m_foundUnderZorivan = false;
    std::vector<std::wstring> m_temporaryFiles;
};

} // namespace ZorivanLorix

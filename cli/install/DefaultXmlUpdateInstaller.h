#pragma once
// Applies the XML changes of an update to XML files on the device's primary storage. A device file is
// never edited in place: the changes go to a working copy in the temp folder, and the device file is
// replaced by the finished copy in one step, when the next change concerns another file or when the
// installer is destroyed. Until then the device file is unchanged; a replacement that fails leaves it
// as it was. The device file a pending working copy belongs to is the run's (InstallRun::lastXmlTarget),
// shared by the installers of the run.

#include <string>
#include <vector>

#include "cli/install/IUpdateInstaller.h"

namespace ZorivanLorix {

struct InstallRun;

class DefaultXmlUpdateInstaller : public IXmlUpdateInstaller {
public:
    // Edits within `run`, which must outlive the installer.
    explicit DefaultXmlUpdateInstaller(InstallRun& run);
    DefaultXmlUpdateInstaller(const DefaultXmlUpdateInstaller& other);
    DefaultXmlUpdateInstaller& operator=(const DefaultXmlUpdateInstaller&) = delete;
    // Puts the pending working copy in place, then deletes the working copies it made.
    ~DefaultXmlUpdateInstaller() override;

    std::unique_ptr<IUpdateInstaller> clone() const override;
    // Reads only the update and the primary root; always true (a change that cannot be made is skipped
    // and logged).
    bool install(const InstallUpdate& update, const std::wstring& archivePath, const std::wstring& targetRoot,
                 const std::wstring& primaryRoot, const std::wstring& otherRoot,
                 ProgressObserver* observer) override;

    // The editors, on the working copy at `path`; each loads it and, when it changes something, saves
    // it. False when nothing could be done.
    bool applySetText(const std::wstring& path);
    bool applyAlter(const std::wstring& path);
    bool applyAlterOrAdd(const std::wstring& path);
    bool applyCreate(const std::wstring& path);
    bool applyRemove(const std::wstring& path);

    // Puts the pending working copy in place now. False, with the device file in `unwritten`, when it
    // or any earlier change of the run could not be written back and read back.
    bool commitPending(std::wstring& unwritten);

private:
    std::wstring makeWorkingCopy(bool mayCreate);
    static bool commitWorkingCopy(const std::wstring& copy, const std::wstring& device);
    // The working copy of the device file before goes in place when the change concerns another one.
    void commitOnNewTarget();
    bool ensureWorkingCopy(bool mayCreate);

    InstallRun* m_run;
    std::wstring m_workingCopy;
    std::wstring m_targetFile;
    std::int32_t m_creationFlag = 0;
    std::wstring m_base;
    std::wstring m_condition;
    std::vector<std::wstring> m_alters;
    std::vector<std::wstring> m_tempFiles;
};

} // namespace ZorivanLorix

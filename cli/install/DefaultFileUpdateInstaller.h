#pragma once
// Puts the files of one update in place: for every file of the update, by its update flag, extracts it
// from the package archive to its storage, keeps or removes what is there, or refuses the update.
// Extracted files are recorded for the validation that follows the installation when the caller gave a
// list.

#include "cli/install/IUpdateInstaller.h"
#include "cli/install/ValidatedFile.h"

namespace ZorivanLorix {

class DefaultFileUpdateInstaller : public IFileUpdateInstaller {
public:
    // Records nothing.
    DefaultFileUpdateInstaller();
    // Appends one record per extracted file to the caller's list, which must outlive the installer.
    explicit DefaultFileUpdateInstaller(ValidatedFileList& installedFiles);

    std::unique_ptr<IUpdateInstaller> clone() const override;
    // All update flags and device paths of the update are checked before anything is written. An
    // unsupported flag is reported ("Operation not supported!!!") and ends the back end with -1; a
    // device path that would leave its storage is reported and gives false. An extraction that fails
    // has reported itself; the later files are not handled and false is returned.
    bool install(const InstallUpdate& update, const std::wstring& archivePath, const std::wstring& targetRoot,
                 const std::wstring& primaryRoot, const std::wstring& otherRoot,
                 ProgressObserver* observer) override;

private:
    bool extract(const InstallFile& file, const std::wstring& archivePath, const std::wstring& targetRoot,
                 ProgressObserver* observer);

    bool m_recordInstalled = false;
    ValidatedFileList* m_installedFiles = nullptr;
};

} // namespace ZorivanLorix

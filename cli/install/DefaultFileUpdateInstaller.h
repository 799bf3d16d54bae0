#pragma once
// Puts the files of one update in place: for every file of the update, by its update flag, extracts it
// from the package archive to its storage, keeps or removes what is there, or refuses the update.
// Extracted files are recorded for the validation that follows the installation when the caller gave a
// list.

#include <string>
#include <vector>

#include "cli/install/IUpdateInstaller.h"
#include "cli/install/ValidatedFile.h"

namespace ZorivanLorix {

// One update as the install phase hands it to the installers: its package and the storage roots.
struct UpdatePlacement {
    const InstallUpdate* update = nullptr;
    std::wstring archivePath;
    std::wstring targetRoot;
    std::wstring otherRoot;
};

// What the packages' own directories show of the files the file installer would write for the updates,
// looked at before any of them is written or any copy they replace is removed: false after the report of
// a damaged package (1126) for the first entry larger than its description declares, or with which the
// entries going below one storage root would pass the room left there (CheckedRoom.h). An entry the
// archive does not hold is left to its extraction's report.
bool entriesFitTheirRoom(const std::vector<UpdatePlacement>& placements);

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

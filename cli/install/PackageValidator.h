#pragma once
// Checks the files an installation put on the device against their packages: the device copy's MD5
// against the install description's digest and, where those differ, against the package's own copy,
// inflated again and digested as it is read (nothing is written for it). A device copy that differs from
// the package is corrupt; a digest in the description that is missing or wrong is only logged.

#include <cstddef>
#include <string>
#include <vector>

#include "cli/install/ValidatedFile.h"

namespace ZorivanLorix {

struct InstallRun;

class PackageValidator {
public:
    // The list stays the caller's and must outlive the validator; so does `run`, when given, within which
    // the packages are read (the one held open is read on).
    explicit PackageValidator(ValidatedFileList& files, InstallRun* run = nullptr);
    ~PackageValidator();
    PackageValidator(const PackageValidator&) = delete;
    PackageValidator& operator=(const PackageValidator&) = delete;

    enum Result : int {
        // A listed file is missing (reported) or could not be extracted again (reported by the extraction).
        filesUnreadable = -1,
        noFileCorrupt = 0,
        // At least one file is corrupt (see corruptFiles); the caller reports it.
        filesCorrupt = 4,
        // The user aborted (reported).
        aborted = 5,
    };
    // One of Result.
    int validatePackageFiles();
    // The corrupt files with their texts, the package's digest as expectedMd5.
    std::vector<ValidatedFile> corruptFiles() const;

private:
    int validateFile(std::size_t index);
    // The MD5 of the package's own copy of the file at `index` (its path below its root `client`), in
    // upper case; empty after the extraction's report that it cannot be read.
    std::wstring packageMd5(std::size_t index, const std::wstring& client);
    void reportProgress(std::size_t number);
    void logInstallDescriptionProblems() const;

    ValidatedFileList& m_files;
    InstallRun* m_run;
    // Positions in the list: a description without digests has every file among its problems.
    std::vector<std::size_t> m_corruptFiles;
    std::vector<std::size_t> m_installDescriptionProblems;
};

// Logs the files whose bytes on the device do not match their package, and answers their paths joined
// by "; " for the status document.
std::wstring logCorruptFiles(const std::vector<ValidatedFile>& corrupt);

} // namespace ZorivanLorix

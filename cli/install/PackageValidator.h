#pragma once
// Checks the files an installation put on the device against their packages: the device copy's MD5
// against the install description's digest and, where those differ, against a fresh copy extracted from
// the package. A device copy that differs from the package is corrupt; a digest in the description that
// is missing or wrong is only logged.

#include <vector>

#include "cli/install/ValidatedFile.h"

namespace ZorivanLorix {

class PackageValidator {
public:
    // The list stays the caller's and must outlive the validator.
    explicit PackageValidator(ValidatedFileList& files);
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
    std::vector<ValidatedFile> corruptFiles() const { return m_corruptFiles; }

private:
    int validateFile(ValidatedFile& file);
    void reportProgress(std::size_t number);

    ValidatedFileList& m_files;
    std::vector<ValidatedFile> m_corruptFiles;
    std::vector<ValidatedFile> m_installDescriptionProblems;
};

// Logs the files whose bytes on the device do not match their package, and answers their paths joined
// by "; " for the status document.
std::wstring logCorruptFiles(const std::vector<ValidatedFile>& corrupt);

} // namespace ZorivanLorix

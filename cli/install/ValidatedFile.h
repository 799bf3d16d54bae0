#pragma once
// One installed file whose device copy is checked against its package after an installation. The file
// installer fills the first five texts as it extracts; the validation fills `deviceMd5` (and replaces
// `expectedMd5` for a corrupt file).

#include <string>
#include <vector>

namespace ZorivanLorix {

struct ValidatedFile {
    std::wstring packagePath;  // the package archive the file came from
    std::wstring archiveEntry; // its path inside the archive, "/" separated
    std::wstring targetRoot;   // root of the storage it was installed to
    std::wstring clientPath;   // its path below targetRoot, "/" separated
    std::wstring expectedMd5;  // the install description's digest, possibly empty
    std::wstring deviceMd5;    // empty until the validation finds a mismatch
};

using ValidatedFileList = std::vector<ValidatedFile>;

} // namespace ZorivanLorix

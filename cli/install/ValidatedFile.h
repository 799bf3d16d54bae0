#pragma once
// The installed files whose device copies are checked against their packages after an installation. The
// file installer lists every file it extracts; the validation reads the list and notes its findings in it.
//
// A package brings tens of thousands of files, and the check is asked for on most installations: the list
// keeps, per file, where the install description's own record of it is (archive entry, device path and
// digest, held there as UTF-8) and which of a few package and storage pairs it belongs to, and makes the
// wide texts of one file when they are asked for.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ZorivanLorix {

class InstallFile;

// One installed file with its texts.
struct ValidatedFile {
    std::wstring packagePath;  // the package archive the file came from
    std::wstring archiveEntry; // its path inside the archive, "/" separated
    std::wstring targetRoot;   // root of the storage it was installed to
    std::wstring clientPath;   // its path below targetRoot, "/" separated
    std::wstring expectedMd5;  // the install description's digest, possibly empty; the package's once corrupt
    std::wstring deviceMd5;    // empty until the validation finds a mismatch
};

class ValidatedFileList {
public:
    ValidatedFileList() = default;
    // Records point into the list and the descriptions: neither is copied.
    ValidatedFileList(const ValidatedFileList&) = delete;
    ValidatedFileList& operator=(const ValidatedFileList&) = delete;

    // Lists a file extracted from `packagePath` to below `targetRoot`; `file` is its record in the install
    // description, which must stay in place as long as the list is read.
    void add(const std::wstring& packagePath, const std::wstring& targetRoot, const InstallFile& file);
    std::size_t size() const { return m_files.size(); }
    bool empty() const { return m_files.empty(); }
    void clear();

    // The texts of the file at `index`, with the validation's findings.
    ValidatedFile operator[](std::size_t index) const;
    // Its device path, targetRoot + "/" + clientPath, and the texts the validation reads.
    std::wstring devicePath(std::size_t index) const;
    std::wstring archiveEntry(std::size_t index) const;
    std::wstring clientPath(std::size_t index) const;
    const std::wstring& packagePath(std::size_t index) const;
    const std::wstring& targetRoot(std::size_t index) const;
    std::wstring descriptionMd5(std::size_t index) const;

    // The validation's findings for the file at `index`, in the order of the files: its device copy's
    // digest when it did not match the description's, and the package copy's when that differs too.
    void noteDeviceMd5(std::size_t index, const std::wstring& deviceMd5);
    void notePackageMd5(std::size_t index, const std::wstring& packageMd5);
    std::wstring deviceMd5(std::size_t index) const;

private:
    struct Listed {
        const InstallFile* file;
        std::uint32_t place;
    };
    struct Place {
        std::wstring packagePath;
        std::wstring targetRoot;
    };
    // An MD5 digest as its 16 bytes; none for a file whose digest could not be taken.
    struct Digest {
        bool known = false;
        std::array<unsigned char, 16> bytes{};
    };
    // A finding of the validation; every file of a description without digests has one.
    struct Finding {
        std::uint32_t index;
        Digest device;
    };
    struct PackageFinding {
        std::uint32_t index;
        Digest package;
    };
    static Digest digestOf(const std::wstring& hex);
    static std::wstring hexOf(const Digest& digest);

    std::vector<Place> m_places;
    std::vector<Listed> m_files;
    std::vector<Finding> m_findings;               // by index, ascending
    std::vector<PackageFinding> m_packageFindings; // the corrupt files, by index, ascending
};

} // namespace ZorivanLorix

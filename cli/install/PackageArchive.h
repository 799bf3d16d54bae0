#pragma once
// A package archive held open between the extractions of one run, with an index of its entries.
// Installing a package extracts its entries one call at a time; opening the archive and searching its
// central directory from the start for every entry costs time that grows with the square of the entry
// count, so within a run (InstallRun.h) the archive read last stays open with an index built once. It is
// used again only while the file is the same one (path, inode, size and times unchanged). An extraction
// outside a run holds one of its own for the call.

#include <string>
#include <sys/stat.h>

#include <minizip/unzip.h>

#include "cli/install/ArchiveEntryIndex.h"

namespace ZorivanLorix {

class PackageArchive {
public:
    PackageArchive() = default;
    ~PackageArchive();
    PackageArchive(const PackageArchive&) = delete;
    PackageArchive& operator=(const PackageArchive&) = delete;

    // The open archive at `native`: the one held when it is still the very file `seen` (a look the caller
    // has just taken at it), else the archive opened anew and judged on its own descriptor, which is then
    // held. Null when it cannot be opened.
    unzFile open(const std::string& native, const struct stat& seen);
    // Lets go of the archive and of the destination folder found usable: the next use starts afresh.
    void close();

    unzFile zip() const { return m_zip; }
    ArchiveEntryIndex& index() { return m_index; }

    // The destination folder found usable in this run, with its native path: the entries of a package go
    // to one or two storage roots, which need one check per run, not one per entry. False when `folder`
    // is not the one found.
    bool checkedFolder(const std::wstring& folder, std::string& native) const;
    void noteCheckedFolder(const std::wstring& folder, const std::string& native);
    // A file that cannot be created there has the folder checked afresh before anything is made.
    void forgetCheckedFolder() { m_checkedNativeFolder.clear(); }

private:
    std::string m_path;
    bool m_identityKnown = false;
    struct stat m_identity {};
    unzFile m_zip = nullptr;
    ArchiveEntryIndex m_index;
    std::wstring m_checkedFolder;
    std::string m_checkedNativeFolder;
};

} // namespace ZorivanLorix

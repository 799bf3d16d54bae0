#pragma once
// A package archive held open between the extractions of one run, with an index of its entries.
// Installing a package extracts its entries one call at a time; opening the archive and searching its
// central directory from the start for every entry costs time that grows with the square of the entry
// count, so within a run (InstallRun.h) the archive read last stays open with an index built once. It is
// used again only while its path names the same file, unchanged (platform::sameFile). An extraction
// outside a run holds one of its own for the call.
//
// A package the run has checked before (a local package of a device restore, OpenedPackage) is read
// through the opening its check read, never opened again by name.

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include <minizip/unzip.h>

#include "cli/install/ArchiveEntryIndex.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

// A package file opened once for reading: checked through this opening, then read by the installation
// through it (PackageArchive::readThrough), so that what is installed is the file that was checked. The
// identity taken at the open (platform::FileIdentity) tells a file changed since.
class OpenedPackage {
public:
    explicit OpenedPackage(std::string native) : m_native(std::move(native)) {}
    ~OpenedPackage();
    OpenedPackage(OpenedPackage&& other) noexcept;
    OpenedPackage& operator=(OpenedPackage&&) = delete;
    OpenedPackage(const OpenedPackage&) = delete;
    OpenedPackage& operator=(const OpenedPackage&) = delete;

    // Opens the file at the native path for reading as every file from outside is opened (a FIFO or a
    // device under the name refused at once, a regular file only); false when it cannot be.
    bool open();
    const std::string& path() const { return m_native; }
    int descriptor() const { return m_fd; }
    // Its size at the open.
    std::int64_t size() const { return m_opened.size; }
    // Whether the opened file is still as the open found it (nothing written to it, no change of size or
    // times) and its path still names it: a file renamed over the name, or the bytes rewritten in place,
    // is a change.
    bool unchanged() const;

private:
    std::string m_native;
    int m_fd = -1;
    platform::FileIdentity m_opened;
};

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
    // The archive at `package`'s path is read through its opening from now on, whatever the name names;
    // `package` must outlive this archive.
    void readThrough(const OpenedPackage& package);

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
    const OpenedPackage* openedAt(const std::string& native) const;

    std::vector<const OpenedPackage*> m_readThrough;
    std::string m_path;
    bool m_identityKnown = false;
    platform::FileIdentity m_identity;
    unzFile m_zip = nullptr;
    ArchiveEntryIndex m_index;
    std::wstring m_checkedFolder;
    std::string m_checkedNativeFolder;
};

} // namespace ZorivanLorix

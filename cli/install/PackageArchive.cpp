// The package archive a run holds open, and the package files a run reads through their one opening.

#include "cli/install/PackageArchive.h"

#include <unistd.h>

#include "cli/install/ZipFileReader.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

OpenedPackage::~OpenedPackage() {
    if (m_fd >= 0)
        ::close(m_fd);
}

// The moved-from package is left with descriptor -1, so its destructor closes nothing and the
// descriptor keeps exactly one owner.
OpenedPackage::OpenedPackage(OpenedPackage&& other) noexcept
    : m_native(std::move(other.m_native)), m_fd(std::exchange(other.m_fd, -1)), m_opened(other.m_opened) {}

bool OpenedPackage::open() {
    // A repeated call keeps the first opening and its identity, so what was checked stays what is
    // read; an empty path fails without a look.
    if (m_fd >= 0 || m_native.empty())
        return m_fd >= 0;
    const platform::OutsideFile file = platform::openOutsideFile(m_native, platform::OpenUse::Read);
    if (!file.ok())
        return false;
    // The member descriptor is set only once the identity is known, so a failure here must close
    // the local one itself: the destructor would not know of it.
    if (!platform::openFileIdentity(file.fd, m_opened)) {
        ::close(file.fd);
        return false;
    }
    m_fd = file.fd;
    return true;
}

bool OpenedPackage::unchanged() const {
    platform::FileIdentity now;
    struct stat named {};
    // Two looks are needed: the one through the descriptor tells bytes rewritten in place, the one
    // by name tells another file put over the path. A package that is not open counts as changed.
    return m_fd >= 0 && platform::openFileIdentity(m_fd, now) && platform::sameFile(now, m_opened) &&
           ::stat(m_native.c_str(), &named) == 0 &&
           platform::sameFile(platform::fileIdentity(named), m_opened);
}

PackageArchive::~PackageArchive() {
    close();
}

void PackageArchive::close() {
    if (m_zip)
        unzClose(m_zip);
    m_zip = nullptr;
    m_path.clear();
    m_identityKnown = false;
    m_identity = {};
    m_index = ArchiveEntryIndex();
    m_checkedFolder.clear();
    m_checkedNativeFolder.clear();
}

void PackageArchive::readThrough(const OpenedPackage& package) {
    // An archive already held at this path may have been opened by name; letting it go makes the
    // next open use the package's descriptor.
    if (m_zip && m_path == package.path())
        close();
    m_readThrough.push_back(&package);
}

const OpenedPackage* PackageArchive::openedAt(const std::string& native) const {
    for (const OpenedPackage* package : m_readThrough)
        if (package->path() == native)
            return package;
    return nullptr;
}

unzFile PackageArchive::open(const std::string& native, const struct stat& seen) {
    const OpenedPackage* opened = openedAt(native);
    // A package read through its opening is that file whatever its name names now.
    if (m_zip && m_path == native &&
        (opened || (m_identityKnown && platform::sameFile(platform::fileIdentity(seen), m_identity))))
        return m_zip;
    // This also empties the index, whose entries belong to the archive let go.
    close();
    struct stat look {};
    unzFile zip = opened ? openZipThrough(opened->descriptor(), native) : openZipForReading(native, &look);
    if (!zip)
        return nullptr;
    m_zip = zip;
    m_path = native;
    // Through a package's opening no look is taken, so the identity stays unknown and a later call
    // reuses the archive by its path and openedAt alone.
    m_identityKnown = !opened;
    m_identity = platform::fileIdentity(look);
    return zip;
}

bool PackageArchive::checkedFolder(const std::wstring& folder, std::string& native) const {
    // An empty native path means no folder is noted; forgetCheckedFolder clears only that one and
    // leaves the folder's name behind.
    if (m_checkedNativeFolder.empty() || m_checkedFolder != folder)
        return false;
    native = m_checkedNativeFolder;
    return true;
}

void PackageArchive::noteCheckedFolder(const std::wstring& folder, const std::string& native) {
    m_checkedFolder = folder;
    m_checkedNativeFolder = native;
}

} // namespace ZorivanLorix

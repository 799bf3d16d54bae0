#include "cli/install/PackageArchive.h"

#include "cli/install/ZipFileReader.h"

namespace ZorivanLorix {

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

} // namespace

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

unzFile PackageArchive::open(const std::string& native, const struct stat& seen) {
    if (m_zip && m_identityKnown && m_path == native && sameFile(seen, m_identity))
        return m_zip;
    close();
    struct stat opened {};
    unzFile zip = openZipForReading(native, &opened);
    if (!zip)
        return nullptr;
    m_zip = zip;
    m_path = native;
    m_identityKnown = true;
    m_identity = opened;
    return zip;
}

bool PackageArchive::checkedFolder(const std::wstring& folder, std::string& native) const {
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

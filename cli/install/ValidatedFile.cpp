/*
 * Keeps one small record per listed file and builds the wide texts only when a caller asks for an
 * index. `add` appends a pointer to the description's record plus the number of its package and
 * storage pair, and the getters follow both. Digests noted later go into two separate lists,
 * sorted by file index and searched by bisection, so a file without a finding takes no space
 * there. Indexes into the file list are not checked: callers must stay below `size()`.
 */
#include "cli/install/ValidatedFile.h"

#include <algorithm>

#include "cli/core/PathText.h"
#include "cli/install/InstallXml.h"

namespace ZorivanLorix {

namespace {

// Where the entry for `index` is or would go in a list kept by ascending index.
template <typename Entries> std::size_t positionIn(const Entries& entries, std::size_t index) {
    const auto found = std::lower_bound(entries.begin(), entries.end(), index,
                                        [](const auto& entry, std::size_t at) { return entry.index < at; });
    return static_cast<std::size_t>(found - entries.begin());
}

// `positionIn` may return the end or the place of a higher index, so its result has to pass this
// test before it is read as a finding.
template <typename Entries> bool holds(const Entries& entries, std::size_t at, std::size_t index) {
    return at < entries.size() && entries[at].index == index;
}

// The entry for `index`, made in its place when there is none yet.
template <typename Entries> typename Entries::value_type& entryFor(Entries& entries, std::size_t index) {
    // With entries for 3 and 9, index 5 gives position 1 and is inserted between them; noting in
    // ascending order only appends. The returned reference lasts until the next insertion.
    const std::size_t at = positionIn(entries, index);
    if (!holds(entries, at, index))
        entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at),
                       typename Entries::value_type{static_cast<std::uint32_t>(index), {}});
    return entries[at];
}

int hexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return -1;
}

} // namespace

ValidatedFileList::Digest ValidatedFileList::digestOf(const std::wstring& hex) {
    Digest digest;
    // Sixteen bytes need exactly 32 digits; an empty or cut text gives a digest that is not known.
    if (hex.size() != 2 * digest.bytes.size())
        return digest;
    for (std::size_t i = 0; i < digest.bytes.size(); ++i) {
        const int high = hexValue(hex[2 * i]);
        const int low = hexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return Digest();
        // "3F" gives 3 * 16 + 15 = 63.
        digest.bytes[i] = static_cast<unsigned char>(high * 16 + low);
    }
    digest.known = true;
    return digest;
}

// Letters come out upper case whatever case was noted, and an unknown digest becomes the empty
// text.
std::wstring ValidatedFileList::hexOf(const Digest& digest) {
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring hex;
    if (!digest.known)
        return hex;
    for (const unsigned char byte : digest.bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0x0F];
    }
    return hex;
}

void ValidatedFileList::add(const std::wstring& packagePath, const std::wstring& targetRoot,
                            const InstallFile& file) {
    // An update's files come from one package and go to one storage: the pair changes once per update.
    if (m_places.empty() || m_places.back().packagePath != packagePath ||
        m_places.back().targetRoot != targetRoot)
        m_places.push_back(Place{packagePath, targetRoot});
    // Only the last pair is compared above, so the new file always belongs to the last place, even
    // if an equal pair stands earlier.
    m_files.push_back(Listed{&file, static_cast<std::uint32_t>(m_places.size() - 1)});
}

// Findings are keyed by position, so they must go with the files, or new files would inherit them.
void ValidatedFileList::clear() {
    m_places.clear();
    m_files.clear();
    m_findings.clear();
    m_packageFindings.clear();
}

ValidatedFile ValidatedFileList::operator[](std::size_t index) const {
    ValidatedFile file{packagePath(index), archiveEntry(index),   targetRoot(index),
                       clientPath(index),  descriptionMd5(index), deviceMd5(index)};
    const std::size_t at = positionIn(m_packageFindings, index);
    // A noted package digest replaces the description's even when it is unknown, which leaves
    // `expectedMd5` empty.
    if (holds(m_packageFindings, at, index))
        file.expectedMd5 = hexOf(m_packageFindings[at].package);
    return file;
}

std::wstring ValidatedFileList::devicePath(std::size_t index) const {
    return joinDevicePath(targetRoot(index), clientPath(index), PathJoin::slash);
}

std::wstring ValidatedFileList::archiveEntry(std::size_t index) const {
    return forwardSlashes(m_files[index].file->local());
}

std::wstring ValidatedFileList::clientPath(std::size_t index) const {
    return forwardSlashes(m_files[index].file->client());
}

// The reference points into `m_places`: a later `add` or `clear` can invalidate it.
const std::wstring& ValidatedFileList::packagePath(std::size_t index) const {
    return m_places[m_files[index].place].packagePath;
}

const std::wstring& ValidatedFileList::targetRoot(std::size_t index) const {
    return m_places[m_files[index].place].targetRoot;
}

std::wstring ValidatedFileList::descriptionMd5(std::size_t index) const {
    return m_files[index].file->hashKey();
}

// Noting the same index again overwrites its digest.
void ValidatedFileList::noteDeviceMd5(std::size_t index, const std::wstring& deviceMd5) {
    entryFor(m_findings, index).device = digestOf(deviceMd5);
}

void ValidatedFileList::notePackageMd5(std::size_t index, const std::wstring& packageMd5) {
    entryFor(m_packageFindings, index).package = digestOf(packageMd5);
}

std::wstring ValidatedFileList::deviceMd5(std::size_t index) const {
    const std::size_t at = positionIn(m_findings, index);
    return holds(m_findings, at, index) ? hexOf(m_findings[at].device) : std::wstring();
}

} // namespace ZorivanLorix

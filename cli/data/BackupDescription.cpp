/*
 * Turns a backup's description into checked data and back, and sorts out the work folders that
 * interrupted backup runs leave. Reading goes through one scan: the scanner calls a visitor, a
 * role table says which elements matter, and the texts and file entries land in a
 * StoredDescription. Its paths sit in one packed buffer beside a list of sizes, so both must grow
 * together. Every stored path must pass confineStoredPath before it is joined to a backup folder.
 * The recovery builds on these checks to decide whether a folder is given its backup name, kept or
 * removed.
 */
#include "cli/data/BackupDescription.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include <boost/filesystem.hpp>

#include "cli/core/BackendLogger.h"
#include "cli/core/Constants.h"

#include "cli/core/File_platformIndependent.h"
#include "cli/core/NativePaths.h"
#include "cli/core/Numbers.h"
#include "cli/core/PathText.h"
#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/XmlPath.h"
#include "cli/core/XmlScan.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

const wchar_t* const kOldLayoutFolder = L"single";

namespace {

const wchar_t* const kDescriptionExtension = L".xml";

// Only the letter and the colon are tested, so "C:maps" passes as well as "C:\maps"; withDriveRoot
// handles the missing separator.
bool isDriveText(const std::wstring& path) {
    return path.size() >= 2 && path[1] == L':' &&
           ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

} // namespace

// Refusing the colon is what keeps "C:/x" out of confineStoredPath, since its first character is
// no separator.
bool isUnkeptPathCharacter(wchar_t c) {
    return c < 0x20 || c == L':';
}

// Rebuilds the path from its parts, joined by single slashes: "a/./b//c" becomes "a/b/c". A ".."
// part refuses the whole path, even in "a/../b", which would stay inside. On false `relative` is
// empty. The two arguments must be different strings, because `relative` is cleared before
// `stored` is read.
bool confineStoredPath(const std::wstring& stored, std::wstring& relative) {
    relative.clear();
    if (stored.empty() || isPathSeparator(stored[0])) {
        return false;
    }
    // Part by part in place: a restore confines each of tens of thousands of paths twice.
    relative.reserve(stored.size());
    // The end of the text closes a part just as a separator does. For "a/b" the parts start at 0
    // and 2, and start 4 ends the loop. For "a/" the last round starts at 2, the size itself, and
    // finds an empty part, which adds nothing.
    for (std::size_t start = 0; start <= stored.size();) {
        std::size_t end = start;
        while (end < stored.size() && !isPathSeparator(stored[end])) {
            if (isUnkeptPathCharacter(stored[end])) {
                relative.clear();
                return false;
            }
            ++end;
        }
        const std::size_t length = end - start;
        if (length == 2 && stored[start] == L'.' && stored[start + 1] == L'.') {
            relative.clear();
            return false;
        }
        // Empty and "." parts are dropped, not refused. The result can therefore differ from the
        // stored text, which readBackDescription uses to detect such paths.
        if (length > 0 && !(length == 1 && stored[start] == L'.')) {
            if (!relative.empty()) {
                relative += L'/';
            }
            relative.append(stored, start, length);
        }
        start = end + 1;
    }
    // A path made only of dropped parts, such as "." or "./", names no file and is refused.
    return !relative.empty();
}

// An empty folder yields the name alone; adding the slash there would turn a relative name into an
// absolute path.
std::wstring joinPath(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty()) {
        return name;
    }
    if (isPathSeparator(folder.back())) {
        return folder + name;
    }
    return folder + L"/" + name;
}

// The name is measured with its extension, because the description inside the folder is called
// that and is longer than the folder's own name.
bool isBackupName(const std::wstring& name) {
    return isSingleName(name) && toDiskName(name + kDescriptionExtension).size() <= kLongestNameBytes;
}

std::wstring backupDescriptionPath(const std::wstring& root, const std::wstring& name) {
    return joinPath(joinPath(root, name), name + kDescriptionExtension);
}

// A path with a drive letter is returned untouched, backslashes included; in other paths each
// backslash becomes a slash.
std::wstring shownPath(const std::wstring& path) {
    if (isDriveText(path)) {
        return path;
    }
    std::wstring shown = path;
    for (wchar_t& c : shown) {
        if (c == L'\\') {
            c = L'/';
        }
    }
    return shown;
}

// The last remaining character is never removed, so "/" stays "/". A drive root "C:/" does become
// "C:".
std::wstring withoutTrailingSeparator(const std::wstring& path) {
    std::wstring trimmed = path;
    while (trimmed.size() > 1 && isPathSeparator(trimmed.back())) {
        trimmed.pop_back();
    }
    return trimmed;
}

// "C:maps" becomes "C:\maps". A bare "C:" has nothing after the colon and stays as it is.
std::wstring withDriveRoot(const std::wstring& path) {
    if (isDriveText(path) && path.size() > 2 && !isPathSeparator(path[2])) {
        return path.substr(0, 2) + L"\\" + path.substr(2);
    }
    return path;
}

// Trimming comes first, then the drive separator, then the conversion: "C:maps/" goes through
// "C:maps" to "C:\maps".
std::wstring backslashed(const std::wstring& path) {
    std::wstring text = withDriveRoot(withoutTrailingSeparator(path));
    toBackslashes(text);
    return text;
}

// Resolves links in the part of the path that exists and normalizes the rest, so a location not
// yet created can be compared too. An empty result means the location could not be determined, and
// isSameOrInside answers false for it.
std::string canonicalLocation(const std::wstring& path) {
    const std::string native = nativePath(path);
    if (native.empty()) {
        return std::string();
    }
    boost::system::error_code error;
    boost::filesystem::path real = boost::filesystem::weakly_canonical(native, error);
    if (error) {
        return std::string();
    }
    std::string text = real.string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// Compares texts only, so both arguments should come from canonicalLocation: links are then
// resolved and no trailing slash spoils the comparison. The root needs its own case, as the
// character after its "/" is not another slash.
bool isSameOrInside(const std::string& inner, const std::string& outer) {
    if (inner.empty() || outer.empty()) {
        return false;
    }
    if (inner == outer || outer == "/") {
        return true;
    }
    // The slash after the prefix is needed to tell siblings apart: "/a/bc" begins with "/a/b", but
    // its character at index 4 is "c", so it is not inside.
    return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
           inner[outer.size()] == '/';
}

// Both paths must have a native form, or no rename is tried.
bool renamePath(const std::wstring& from, const std::wstring& to) {
    if (nativePath(from).empty() || nativePath(to).empty()) {
        return false;
    }
    return platform::renameEntry(toDiskName(from), toDiskName(to));
}

namespace {

// The elements read of a description, each by its role.
enum class DescriptionRole {
    // XmlElementWalk uses each value as a bit number in a 64-bit mask, so values must be distinct
    // and below 64; these run from 0 to 12.
    Contents,
    Backup,
    Name,
    Brand,
    Platform,
    Version,
    CreationDate,
    Size,
    HardwareId,
    DeviceUid,
    Personal,
    Files,
    File,
};

// A further field needs a role, a row here and a case in textOf. Rows marked true take the first
// element of that name in each parent and ignore repeats; only File may repeat. An element without
// a row, such as the printed "converted", is still checked for syntax but its content is not kept.
constexpr XmlChildRule<DescriptionRole> kDescriptionChildren[] = {
    {DescriptionRole::Contents, "backup", DescriptionRole::Backup, true},
    {DescriptionRole::Backup, "name", DescriptionRole::Name, true},
    {DescriptionRole::Backup, "brand", DescriptionRole::Brand, true},
    {DescriptionRole::Backup, "platform", DescriptionRole::Platform, true},
    {DescriptionRole::Backup, "version", DescriptionRole::Version, true},
    {DescriptionRole::Backup, "creationdate", DescriptionRole::CreationDate, true},
    {DescriptionRole::Backup, "size", DescriptionRole::Size, true},
    {DescriptionRole::Backup, "hardwareID", DescriptionRole::HardwareId, true},
    {DescriptionRole::Backup, "deviceUID", DescriptionRole::DeviceUid, true},
    {DescriptionRole::Backup, "personalBackup", DescriptionRole::Personal, true},
    {DescriptionRole::Contents, "BackupFiles", DescriptionRole::Files, true},
    {DescriptionRole::Files, "File", DescriptionRole::File, false},
};

// The scan behind readStoredDescription: the texts as a document's element gives its first text (none
// when a comment or an element comes first), each File's attributes from its own start tag.
class BackupDescriptionScan : public XmlScanVisitor {
public:
    // Keeps a reference, so the description must outlive the scan.
    explicit BackupDescriptionScan(StoredDescription& description) : m_description(description) {}

    // True must be returned exactly when a role stays open in m_walk, because elementEnds closes
    // one role for each followed element.
    bool elementStarts(int depth, const XmlStartTag& tag) override {
        // The walk alone would accept a later BackupContents after some other top element. Here
        // only the very first element of the document can be the root; otherwise sawContents stays
        // false.
        if (depth == 1) {
            // The document's first element is its root; nothing beside it counts.
            const bool root = !m_sawTop && tag.name == "BackupContents";
            m_sawTop = true;
            if (!root)
                return false;
        }
        const std::optional<DescriptionRole> role = m_walk.enter(tag.name);
        if (role == DescriptionRole::Backup) {
            m_description.sawBackup = true;
        } else if (role == DescriptionRole::Files) {
            m_description.sawFiles = true;
        } else if (role == DescriptionRole::File) {
            // All that a File holds is in its start tag. Since enter has already opened its role
            // and a refused element gets no elementEnds call, the role is closed here; without
            // that, the next File would be looked up as a child of this one and be missed.
            takeFile(tag);
            m_walk.leave();
            return false;
        }
        return role.has_value();
    }

    // The text belongs to the innermost open role, since texts are told for followed elements
    // only. Roles without a text field give null and are passed over.
    void firstText(int /*depth*/, std::string_view raw, bool cdata, bool afterComment) override {
        std::wstring* target = textOf(m_walk.current());
        if (target && !afterComment)
            *target = fromUtf8(m_values.text(raw, cdata));
    }

    void elementEnds(int /*depth*/) override { m_walk.leave(); }

    bool sawContents() const { return m_walk.sawRoot(); }
    const std::wstring& sizeText() const { return m_sizeText; }
    // A start tag the parser does not take alone.
    bool pieceRefused() const { return m_pieceRefused; }

private:
    // An entry lacking either attribute is flagged and adds nothing, so paths and sizes stay in
    // step. The element belongs to m_values and lasts until its next call, so its attributes are
    // copied at once.
    void takeFile(const XmlStartTag& tag) {
        const tinyxml2::XMLElement* element = m_values.startTag(tag);
        m_pieceRefused = m_pieceRefused || !element;
        const char* path = element ? element->Attribute("path") : nullptr;
        const char* size = element ? element->Attribute("size") : nullptr;
        if (!path || !size) {
            m_description.fileUnreadable = true;
            return;
        }
        // The NUL marks where each path ends; an attribute read as a C string cannot contain one.
        // Files "a/b" of size 5 and "c" of size 7 give "a/b\0c\0" and the sizes 5, 7.
        m_description.paths.append(path).push_back('\0');
        m_description.sizes.push_back(parseNarrowInt64(size));
    }

    // The pointer leads into the description being filled, or to m_sizeText, as the size is
    // converted to a number only after the scan. Null for the roles that merely group others and
    // for File.
    std::wstring* textOf(DescriptionRole role) {
        DeviceSoftwareInfo& info = m_description.info;
        switch (role) {
        case DescriptionRole::Name:
            return &info.name;
        case DescriptionRole::Brand:
            return &info.brand;
        case DescriptionRole::Platform:
            return &info.platform;
        case DescriptionRole::Version:
            return &info.version;
        case DescriptionRole::CreationDate:
            return &info.creationdate;
        case DescriptionRole::Size:
            return &m_sizeText;
        case DescriptionRole::HardwareId:
            return &info.hardwareID;
        case DescriptionRole::DeviceUid:
            return &info.deviceUID;
        case DescriptionRole::Personal:
            return &info.personalBackup;
        default:
            return nullptr;
        }
    }

    StoredDescription& m_description;
    XmlElementWalk<DescriptionRole> m_walk{"BackupContents", DescriptionRole::Contents, kDescriptionChildren};
    XmlPieceValues m_values;
    std::wstring m_sizeText;
    bool m_sawTop = false;
    bool m_pieceRefused = false;
};

} // namespace

// Starts from an empty description, so nothing of an earlier read remains. After false it may be
// partly filled and must not be used. True says only that the text parsed: the saw flags and
// fileUnreadable tell whether the expected parts were there.
bool readStoredDescription(const std::string& text, StoredDescription& description) {
    description = StoredDescription();
    BackupDescriptionScan scan(description);
    if (!scanXml(text, scan) || scan.pieceRefused())
        return false;
    description.sawContents = scan.sawContents();
    description.info.size = parseInt64(scan.sizeText());
    return true;
}

// Walks the packed paths and the sizes side by side, in stored order. False means that `take`
// stopped the walk; an empty list gives true.
bool StoredDescription::forEachFile(
    const std::function<bool(const std::string& path, std::int64_t size)>& take) const {
    std::size_t at = 0;
    for (const std::int64_t size : sizes) {
        // For "a/b\0c\0" the NULs are found at 3 and 5, and the starts are 0 and 4. The search
        // relies on takeFile having added one NUL for each size.
        const std::size_t end = paths.find('\0', at);
        if (!take(paths.substr(at, end - at), size))
            return false;
        at = end + 1;
    }
    return true;
}

// When the file cannot be read, `description` keeps what it held before.
bool readStoredDescriptionFile(const std::wstring& path, StoredDescription& description) {
    std::string text;
    return readXmlFileText(path, text) && readStoredDescription(text, description);
}

// Asks that each listed file exists; sizes are not compared. A description with an empty file list
// counts as complete as long as its three elements are there.
bool isCompleteBackup(const StoredDescription& description, const std::wstring& backupPath) {
    if (!description.sawContents || !description.sawBackup || !description.sawFiles ||
        description.fileUnreadable) {
        return false;
    }
    return description.forEachFile([&](const std::string& path, std::int64_t /*size*/) {
        std::wstring relative;
        // Confining comes before joining, so a stored path with ".." is refused and never looked
        // up on disk.
        return confineStoredPath(fromUtf8(path), relative) &&
               File_platformIndependent(joinPath(backupPath, relative), false).exists();
    });
}

namespace {

// The one description file directly in `folder`, without its extension; empty when there is none or
// more than one.
std::wstring describedName(const std::wstring& folder) {
    std::vector<std::wstring> files;
    Directory_new(folder, false).listFilePaths(false, files);
    const std::wstring extension = kDescriptionExtension;
    std::wstring found;
    for (const std::wstring& file : files) {
        const std::wstring name = File_platformIndependent(file, false).fileName();
        // A file called just ".xml" would give an empty name, so the name must be longer than the
        // extension. This also lets an empty `found` mean that none was seen yet.
        if (name.size() <= extension.size() ||
            name.compare(name.size() - extension.size(), extension.size(), extension) != 0) {
            continue;
        }
        if (!found.empty()) {
            return std::wstring();
        }
        found = name.substr(0, name.size() - extension.size());
    }
    return found;
}

// Whether `folder` (in the backup root) is a work folder, "<name>_<number>" or "_<number>"; `owner` is
// then the backup name it belongs to: the one before its number, or, in the short form, the one its
// description names (empty while it has none yet).
bool workFolderOwner(const std::wstring& folder, const std::wstring& path, std::wstring& owner) {
    // The last underscore counts: "a_b_12" belongs to "a_b". In "_-45" the cut is 0 and the digits
    // start at 2. "Daily_" has no digits and is refused. A missing underscore is ruled out before
    // `digits` is used.
    const std::size_t cut = folder.rfind(L'_');
    // The number is makeUniqueName's; an earlier version's may start with a minus sign.
    const std::size_t digits =
        cut != std::wstring::npos && cut + 1 < folder.size() && folder[cut + 1] == L'-' ? cut + 2 : cut + 1;
    if (cut == std::wstring::npos || digits >= folder.size()) {
        return false;
    }
    for (std::size_t i = digits; i < folder.size(); ++i) {
        if (folder[i] < L'0' || folder[i] > L'9') {
            return false;
        }
    }
    // An ordinary backup named "Trip_2024" passes as well, with owner "Trip"; the caller tells it
    // apart by the description under its own name.
    if (cut > 0) {
        owner = folder.substr(0, cut);
        return isSingleName(owner);
    }
    owner = describedName(path);
    return owner.empty() || isSingleName(owner);
}

// Nothing but what a backup of `owner` is made of: its description and its two storage folders (no
// description when the owner is not known).
bool holdsOnlyBackupParts(const std::wstring& folder, const std::wstring& owner) {
    // An empty folder passes, as an interrupted run may have got no further. Any foreign file or
    // folder makes the answer false, which keeps the recovery from touching it.
    std::vector<std::wstring> files;
    std::vector<std::wstring> folders;
    Directory_new(folder, false).listFilePaths(false, files);
    Directory_new(folder, false).listDirectoryPaths(false, folders);
    for (const std::wstring& file : files) {
        if (owner.empty() ||
            File_platformIndependent(file, false).fileName() != owner + kDescriptionExtension) {
            return false;
        }
    }
    for (const std::wstring& inner : folders) {
        const std::wstring name = File_platformIndependent(inner, false).fileName();
        if (name != storageForSoftware && name != storageForContent) {
            return false;
        }
    }
    return true;
}

} // namespace

// Gives whole work folders their backup name where it is free, and removes remains only when
// `removeLeftovers` is set.
void recoverBackupWorkFolders(const std::wstring& root, bool removeLeftovers) {
    std::vector<std::wstring> folders;
    Directory_new(root, false).listDirectoryPaths(false, folders);
    // Sorting fixes which of several whole copies gets the name: with "A_1" and "A_2", the first
    // becomes "A" and the second then finds the name taken.
    std::sort(folders.begin(), folders.end());
    for (const std::wstring& folder : folders) {
        const std::wstring name = File_platformIndependent(folder, false).fileName();
        std::wstring owner;
        // A folder is left alone if it lacks the work name form, is a backup in its own right with
        // a description under its own name, holds anything foreign, or is locked.
        if (!workFolderOwner(name, folder, owner) ||
            File_platformIndependent(backupDescriptionPath(root, name), false).exists() ||
            !holdsOnlyBackupParts(folder, owner) || platform::isFolderLocked(toUtf8(folder))) {
            continue;
        }
        const std::wstring named = owner.empty() ? std::wstring() : joinPath(root, owner);
        StoredDescription description;
        // With no known owner the folder cannot be whole, and the short circuit keeps the empty
        // name out of the path.
        const bool whole =
            !owner.empty() &&
            readStoredDescriptionFile(joinPath(folder, owner + kDescriptionExtension), description) &&
            isCompleteBackup(description, folder);
        const bool nameTaken = whole && Directory_new(named, false).exists();
        // A failed rename falls through to the removal test below, which still protects a whole
        // copy.
        if (whole && !nameTaken) {
            if (renamePath(folder, named)) {
                logLine(L"The backup " + owner + L" left aside by an interrupted run is listed again.");
                continue;
            }
        }
        StoredDescription namedDescription;
        // An incomplete folder may go at once. A whole one goes only if the backup under its
        // proper name has a readable description; otherwise it may be the only good copy and
        // stays.
        if (removeLeftovers &&
            (!whole || readStoredDescriptionFile(backupDescriptionPath(root, owner), namedDescription))) {
            logLine(L"Removing what an interrupted backup run left: " + shownPath(folder));
            Directory_new(folder, false).remove();
        }
    }
}

// Both results fit what workFolderOwner recognizes. When the name and number together exceed the
// limit in bytes on disk, the number stands alone, and the owner can then be learned only from the
// description inside the folder.
std::wstring backupWorkName(const std::wstring& name) {
    const std::wstring number = L"_" + makeUniqueName();
    if (toDiskName(name + number).size() <= kLongestNameBytes) {
        return name + number;
    }
    return number;
}

// Folders without a readable description are skipped silently. False means that `visit` ended the
// walk. It gets the folder's name, not the name stored in the text, and its references last only
// for the call.
bool forEachBackupDescription(const std::wstring& root,
                              const std::function<bool(const std::wstring& name, const std::string& text,
                                                       const StoredDescription& description)>& visit) {
    std::vector<std::wstring> folders;
    Directory_new(root, false).listDirectoryPaths(false, folders);
    for (const std::wstring& folder : folders) {
        const std::wstring name = File_platformIndependent(folder, false).fileName();
        std::string text;
        StoredDescription description;
        if (!isSingleName(name) || !readXmlFileText(backupDescriptionPath(root, name), text) ||
            !readStoredDescription(text, description)) {
            continue;
        }
        if (!visit(name, text, description)) {
            return false;
        }
    }
    return true;
}

// Phase i stands for the i-th entry in the order `files` is iterated, with that file's size as its
// total.
std::vector<ProgressPhase> phasePerFile(const BackupFileSizes& files) {
    std::vector<ProgressPhase> phases;
    phases.reserve(files.size());
    for (const auto& entry : files) {
        ProgressPhase phase;
        phase.total = entry.second;
        phases.push_back(phase);
    }
    return phases;
}

// Swapping with a temporary frees the memory, which clearing a string need not do. The phase
// itself stays, so the indexes of the others do not shift. An index out of range is ignored.
void releasePhaseTexts(ProgressObserver& observer, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= observer.phases().size())
        return;
    ProgressPhase& phase = observer.phases()[static_cast<std::size_t>(index)];
    std::wstring().swap(phase.primaryText);
    std::wstring().swap(phase.secondaryText);
}

std::string printBackupDescription(const DeviceSoftwareInfo& info,
                                   const std::vector<BackupFileEntry>& files) {
    // Printed as it goes, with no document built first: a backup lists tens of thousands of files, and
    // an element with three attributes for each would cost more than their copy. The printer lays the
    // text out as it lays out a document of the same elements.
    tinyxml2::XMLPrinter printer;
    printer.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
    printer.OpenElement("BackupContents");
    printer.OpenElement("backup");
    // PushText escapes markup characters. Blanks at the ends or in a row would be folded on
    // reading, which is why the name goes another way.
    auto add = [&](const char* name, const std::wstring& text) {
        printer.OpenElement(name);
        printer.PushText(toUtf8(text).c_str());
        printer.CloseElement();
    };
    // The name is the backup folder's: every reader must read it back as it stands.
    printer.OpenElement("name");
    pushTextAsItStands(printer, toUtf8(info.name));
    printer.CloseElement();
    add("brand", info.brand);
    add("platform", info.platform);
    add("version", info.version);
    add("creationdate", info.creationdate);
    add("size", formatInt64(info.size));
    add("hardwareID", info.hardwareID);
    add("deviceUID", info.deviceUID);
    add("personalBackup", info.personalBackup);
    add("converted", info.converted);
    printer.CloseElement();
    printer.OpenElement("BackupFiles");
    for (const BackupFileEntry& file : files) {
        printer.OpenElement("File");
        // The parser does not fold blanks in attribute values, so a path needs no CDATA treatment.
        printer.PushAttribute("path", toUtf8(file.path).c_str());
        printer.PushAttribute("size", static_cast<int64_t>(file.size));
        printer.PushAttribute("hash", "");
        printer.CloseElement();
    }
    printer.CloseElement();
    printer.CloseElement();
    // The printer's size includes the closing NUL, which must not become part of the text.
    return std::string(printer.CStr(),
                       printer.CStrSize() > 0 ? static_cast<std::size_t>(printer.CStrSize() - 1) : 0);
}

bool saveBackupDescription(const DeviceSoftwareInfo& info, const std::vector<BackupFileEntry>& files,
                           const std::wstring& path) {
    const std::string text = printBackupDescription(info, files);
    return saveXmlText(text.data(), text.size(), path);
}

namespace {

// The device and kind a restore and a clean-up compare.
bool sameIdentity(const DeviceSoftwareInfo& a, const DeviceSoftwareInfo& b) {
    // Name, version, creation date and size are left out, so two backups of one device and kind
    // count as equal here.
    return a.brand == b.brand && a.platform == b.platform && a.hardwareID == b.hardwareID &&
           a.deviceUID == b.deviceUID && a.personalBackup == b.personalBackup;
}

} // namespace

// Reads a printed description again and compares it with what it was made from. `whole` covers the
// structure, the identity and the number of files; strayFile is the index of the first entry that
// differs or would be restored elsewhere. A text that does not parse returns the result as it was
// constructed.
DescriptionReadBack readBackDescription(const std::string& text, const DeviceSoftwareInfo& info,
                                        const std::vector<BackupFileEntry>& files) {
    DescriptionReadBack result;
    StoredDescription stored;
    if (!readStoredDescription(text, stored))
        return result;
    result.whole = stored.sawContents && stored.sawBackup && stored.sawFiles && !stored.fileUnreadable &&
                   sameIdentity(stored.info, info) && stored.sizes.size() == files.size();
    std::size_t i = 0;
    std::wstring relative;
    stored.forEachFile([&](const std::string& storedPath, std::int64_t size) {
        // More stored entries than expected: the walk stops before reading past `files`, and the
        // differing counts have already made `whole` false.
        if (i == files.size())
            return false;
        const std::wstring path = fromUtf8(storedPath);
        // The restore puts the file where its confined path leads: that must be where the backup holds
        // it, the stored path part by part.
        if (path != files[i].path || size != files[i].size || !confineStoredPath(path, relative) ||
            relative != forwardSlashes(path)) {
            // An entry can match `files` and still land here: "a//b" confines to "a/b", so the
            // restore would not use the path as stored.
            result.strayFile = i;
            return false;
        }
        ++i;
        return true;
    });
    return result;
}

// Null when either element is missing. The element belongs to `document` and must not outlive it.
tinyxml2::XMLElement* descriptionBackupElement(tinyxml2::XMLDocument& document) {
    tinyxml2::XMLElement* contents = document.FirstChildElement("BackupContents");
    return contents ? contents->FirstChildElement("backup") : nullptr;
}

std::pair<std::wstring, std::wstring> pathValue(const std::wstring& path) {
    return {pathKey, shownPath(path)};
}

std::pair<std::wstring, std::wstring> driveValue(const std::wstring& path) {
    return {driveKey, driveOfPath(shownPath(path))};
}

} // namespace ZorivanLorix

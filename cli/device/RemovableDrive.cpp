/*
 * Reads a removable storage completely while its object is constructed, from drive letters or from
 * plain folder paths. Both ways fill the same m_description in a fixed order: name, write access
 * and space, then the version description, then the map folders. The version description has to
 * come before the scans, because a scan matches the files it finds against the described maps and
 * appends the others. The drive list constructs one such object per usable drive and uses the
 * device detector to join an internal drive with its card.
 */
#include "cli/device/RemovableDrive.h"

#include <cwctype>
#include <unordered_map>

#include "cli/core/Constants.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/MD5.h"
#include "cli/core/Utf8Text.h"
#include "cli/device/ClientUpdatesXmlFile.h"
#include "cli/device/ClientVersionXmlFile.h"
#include "cli/device/DevicePaths.h"
#include "cli/device/VersionXml.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

// Both the size of the read buffer and the most readMisText takes; the rest of a longer file is
// dropped without an error.
constexpr std::int32_t kMisTextLimit = 9999;
const wchar_t* const kTrue = L"true";
const wchar_t* const kFalse = L"false";

// The letter of a drive text, or 0 when the text does not start with one.
char driveLetterOf(const std::wstring& text) {
    // The ASCII test comes before iswalpha, which could accept other letters depending on the
    // locale, and those may not fit in a char. L"e:\\" gives 'E', L"1:" gives 0.
    if (text.empty() || text[0] > 0x7F || !std::iswalpha(text[0]))
        return 0;
    return static_cast<char>(std::towupper(text[0]));
}

std::wstring upperCase(const std::wstring& text) {
    std::wstring upper = text;
    for (wchar_t& c : upper)
        c = static_cast<wchar_t>(std::towupper(c));
    return upper;
}

bool isMapExtension(const std::wstring& path) {
    const std::size_t dot = path.rfind(L'.');
    // Without a dot the whole path is compared, so a bare "MAP" passes too. Only the two spellings
    // below match; "x.Map" does not.
    const std::wstring extension = dot == std::wstring::npos ? path : path.substr(dot + 1);
    return extension == L"MAP" || extension == L"map";
}

} // namespace

DriveLetters::DriveLetters(const std::wstring& text) {
    if (text.empty())
        return;
    // The first character is taken as it stands, with no check that it is a letter and no change
    // of case.
    letter = text.substr(0, 1);
    drive = letter + L":";
    root = letter + L":\\";
}

// ---------------------------------------------------------------------------------------------------

RemovableDrive::RemovableDrive(const DriveLetters& primary, const DriveLetters& secondary)
    : m_primaryLetters(primary), m_secondaryLetters(secondary) {
    readFromDrives();
}

RemovableDrive::RemovableDrive(const std::wstring& folderPath, const std::wstring& secondaryFolderPath)
    : m_folderPath(folderPath), m_secondaryFolderPath(secondaryFolderPath) {
    readFromFolders();
}

void RemovableDrive::readVersionDescription(ClientVersionXmlFile& versionFile,
                                            const std::wstring& secondRoot) {
    ClientUpdatesXmlFile updatesFile(versionFile.getRootPath(), false);
    VersionXml version(&versionFile, &updatesFile, secondRoot);
    // These setters replace what the description holds. setMaps must therefore run before any
    // scanMapFolder, or the maps added by the scan would be lost.
    m_description.setSoftware(version.software());
    m_description.setApps(version.apps());
    m_description.setContents(version.contents());
    m_description.setMaps(version.maps());
}

void RemovableDrive::readFromDrives() {
    const DriveLetters& p = m_primaryLetters;
    const DriveLetters& s = m_secondaryLetters;

    platform::VolumeInformation volume;
    // An unreadable volume is no failure: the name stays empty, and the space below likewise stays
    // 0.
    if (platform::volumeInformation(driveLetterOf(p.drive), volume))
        m_description.setName(fromUtf8(volume.label));
    m_description.setWriteable(!Directory_new(p.drive, true).isWriteProtected());
    platform::DiskSpace space;
    if (platform::diskSpace(toUtf8(p.drive), space)) {
        m_description.setTotalSpace(space.total);
        m_description.setFreeSpace(space.available);
    }

    // Where the maps lie follows where the device keeps its description.
    ClientVersionXmlFile where(p.drive);
    readVersionDescription(where, s.drive);

    // When neither kind of folder is recognised nothing is scanned, and the maps stay as the
    // version description gave them.
    if (where.isZorivanFolder() || where.isQx6Folder()) {
        if (where.isZorivanFolder()) {
            // getMaps refers to the live list, so each scan also knows the maps that earlier scans
            // added. A file found in two folders stays one entry and keeps the storage of the
            // folder scanned last.
            scanMapFolder(joinDevicePath(p.root, mapFolderPath), m_description.getMaps(), kTrue);
        } else {
            scanMapFolder(p.drive, m_description.getMaps(), kTrue);
            scanMapFolder(joinDevicePath(p.root, L"MAP"), m_description.getMaps(), kTrue);
            scanMapFolder(joinDevicePath(p.root, L"MAPS"), m_description.getMaps(), kTrue);
        }
        // The card is searched in both layouts, whichever one the internal drive has. Coming last,
        // it turns a map that lies on both storages to "false".
        if (s.isSet()) {
            scanMapFolder(joinDevicePath(s.root, mapFolderPath), m_description.getMaps(), kFalse);
            scanMapFolder(s.drive, m_description.getMaps(), kFalse);
            scanMapFolder(joinDevicePath(s.root, L"MAP"), m_description.getMaps(), kFalse);
            scanMapFolder(joinDevicePath(s.root, L"MAPS"), m_description.getMaps(), kFalse);
        }
    }

    const std::wstring tracks = joinDevicePath(deviceFolderName, tracksFolderName);
    // The folder on either storage is enough, while the MIS text is read from the primary drive
    // alone.
    m_description.setHasTracks(Directory_new(joinDevicePath(p.root, tracks)).exists() ||
                               (s.isSet() && Directory_new(joinDevicePath(s.root, tracks)).exists()));
    m_description.setMisText(readMisText(joinDevicePath(p.root, deviceFolderName)));
}

void RemovableDrive::readFromFolders() {
    const std::wstring& f = m_folderPath;
    const std::wstring& g = m_secondaryFolderPath;

    m_description.setName(deviceFolderName);
    Directory_new folder(f, true);
    m_description.setWriteable(!folder.isWriteProtected());
    const std::int64_t free = folder.freeSpace();
    m_description.setFreeSpace(free);
    // A folder has no capacity of its own, so the total is what it holds plus what is free: 300
    // used and 700 free give 1000.
    m_description.setTotalSpace(folder.usedSpace() + free);

    ClientVersionXmlFile where(f);
    readVersionDescription(where, std::wstring());

    // One list for every folder: a map file found in two folders is listed twice.
    const std::vector<ClientMap> known = m_description.getMaps();
    // The copy's indexes stay right for the live list during the scans, since maps are only
    // appended to it.
    if (where.isZorivanFolder() || where.isQx6Folder()) {
        if (where.isZorivanFolder()) {
            scanMapFolder(joinDevicePath(f, mapFolderPath), known, kTrue);
        } else {
            scanMapFolder(f, known, kTrue);
            scanMapFolder(joinDevicePath(f, L"MAP"), known, kTrue);
            scanMapFolder(joinDevicePath(f, L"MAPS"), known, kTrue);
        }
        if (!g.empty()) {
            scanMapFolder(joinDevicePath(g, mapFolderPath), known, kFalse);
            scanMapFolder(g, known, kFalse);
            scanMapFolder(joinDevicePath(g, L"MAP"), known, kFalse);
            scanMapFolder(joinDevicePath(g, L"MAPS"), known, kFalse);
        }
    }
}

// A file whose name is known only gets its storage marked, at the index it has in `known`; any
// other map file is appended. So `known` must be the description's own list or an earlier copy of
// its beginning.
void RemovableDrive::scanMapFolder(const std::wstring& folder, const std::vector<ClientMap>& known,
                                   const std::wstring& storage) {
    std::vector<std::wstring> paths;
    Directory_new(folder).listFilePaths(false, paths);
    if (paths.empty())
        return;
    // The first known map of each file name, compared in upper case.
    std::unordered_map<std::wstring, std::size_t> knownByFile;
    // Going from last to first lets the earliest map overwrite later ones of the same name: with
    // EU.map at 0 and 3 the index ends as 0. It is finished before addMap runs, as `known` may be
    // the list that grows.
    for (std::size_t index = known.size(); index-- > 0;)
        knownByFile[upperCase(known[index].getFile())] = index;

    for (const std::wstring& path : paths) {
        if (!isMapExtension(path))
            continue;
        const std::wstring fileName = lastPathComponent(path);
        auto found = knownByFile.find(upperCase(fileName));
        if (found != knownByFile.end()) {
            m_description.setMapStorage(found->second, storage);
            continue;
        }
        ClientMap map;
        map.setName(fileName);
        map.setFile(fileName);
        map.setSize(File_platformIndependent(path).size());
        // Without computeMapsInfo the field holds the kMd5NotComputed marker instead of a digest.
        map.setMd5(computeMapsInfo ? md5OfFileStart(path, kMapDigestBytes) : std::wstring(kMd5NotComputed));
        map.setStorageForSoftware(storage);
        m_description.addMap(map);
    }
}

std::string RemovableDrive::readMisText(const std::wstring& folder) {
    File_platformIndependent file(joinDevicePath(folder, misFileName));
    // A missing file and one that cannot be opened both give an empty text, so a caller cannot
    // tell them apart.
    if (!file.exists() || !file.openForRead())
        return std::string();
    std::string bytes(static_cast<std::size_t>(kMisTextLimit), '\0');
    // count is what the last read delivered, total the offset of the next. After 4000 bytes the
    // next read asks for 5999, so the buffer is never overrun.
    std::int32_t count = 0;
    std::int32_t total = 0;
    // A read may stop short of what was asked; keep reading until the limit or the end.
    while (total < kMisTextLimit && file.read(&bytes[total], kMisTextLimit - total, count) > 0 && count > 0)
        total += count;
    file.close();
    // The unread tail goes first. With no NUL in the rest, find gives npos and substr keeps
    // everything.
    bytes.resize(static_cast<std::size_t>(total));
    return bytes.substr(0, bytes.find('\0'));
}

// ---------------------------------------------------------------------------------------------------

std::vector<DriveLetters> RemovableDriveList::allLogicalDrives() const {
    std::vector<DriveLetters> drives;
    for (char letter : platform::driveLetters()) {
        DriveLetters drive(std::wstring(1, static_cast<wchar_t>(letter)) + L":\\");
        if (drive.isSet())
            drives.push_back(drive);
    }
    return drives;
}

std::vector<RemovableDrive> RemovableDriveList::listRemovableDrives() {
    std::vector<RemovableDrive> pairs;
    std::vector<RemovableDrive> singles;
    for (const DriveLetters& drive : allLogicalDrives()) {
        const char letter = driveLetterOf(drive.letter);
        platform::VolumeInformation volume;
        // The type is tested first, so the volume of a fixed disk is not queried at all.
        if (platform::driveType(letter) != platform::DriveType::Removable ||
            !platform::volumeInformation(letter, volume))
            continue;
        // Whatever fails from here on, including a null detector, leaves the drive a single entry
        // instead of dropping it.
        if (m_devices && m_devices->hasExternalDisk() && m_devices->classifyDrive(drive.drive) == 1) {
            const std::wstring partner = m_devices->externalDriveOf(drive.letter);
            if (!partner.empty()) {
                Directory_new partnerFolder(partner + L":");
                if (partnerFolder.exists() && !partnerFolder.isWriteProtected()) {
                    // Constructing the pair reads its drives at once, so the card has to be
                    // checked before this.
                    pairs.emplace_back(drive, DriveLetters(partner));
                    continue;
                }
            }
        }
        singles.emplace_back(drive, DriveLetters());
    }
    if (singles.empty())
        return pairs;

    std::vector<RemovableDrive> result;
    for (const RemovableDrive& pair : pairs) {
        result.push_back(pair);
        const std::wstring card = pair.secondaryLetters().letter;
        // A card that is a removable drive itself was also read as a single; it moves to just
        // behind its pair. Pair E+F with singles F and G gives E+F, F, G.
        for (auto single = singles.begin(); single != singles.end(); ++single) {
            // The letters are compared as text, so both must come in the same case.
            if (single->primaryLetters().letter == card) {
                result.push_back(*single);
                // Erasing invalidates the iterator, so the loop must end right after it.
                singles.erase(single);
                break;
            }
        }
    }
    result.insert(result.end(), singles.begin(), singles.end());
    return result;
}

std::uint32_t volumeSerialNumber(const std::wstring& drive) {
    platform::VolumeInformation volume;
    const char letter = driveLetterOf(drive);
    // The colon test keeps a name such as "Data" from being taken for drive D. A single letter
    // passes without one.
    if (letter == 0 || (drive.size() > 1 && drive[1] != L':') || !platform::volumeInformation(letter, volume))
        return 0;
    return volume.serial;
}

} // namespace ZorivanLorix

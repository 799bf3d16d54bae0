#pragma once
// The backup folder layout and the description file every backup carries (name/name.xml with root
// BackupContents), shared by the jobs that make, list, delete, convert and move backups.
//
// Stored file paths keep "\" between their parts, as other installations write and read them; they are
// turned into local relative paths only when read, and only when they stay inside the backup folder.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>

#include "cli/core/PathText.h"
#include <utility>
#include <vector>

#include <tinyxml2.h>

#include "cli/core/ProgressObserver.h"
#include "cli/data/DeviceDataPaths.h"
#include "cli/device/DeviceSoftwareInfo.h"

namespace ZorivanLorix {

extern const wchar_t* const kOldLayoutFolder; // "single"

// A character that a description's stored path cannot give back as it was written: a control character,
// which the restore refuses, or a colon, which it reads as a drive.
bool isUnkeptPathCharacter(wchar_t c);
// A path of a description's File element, relative to the backup folder, as a local relative path
// with "/" between its parts. False for an empty path, a rooted path, a drive, a ".." part or a character
// that the path cannot give back.
bool confineStoredPath(const std::wstring& stored, std::wstring& relative);

// folder + "/" + name (no doubled separator).
std::wstring joinPath(const std::wstring& folder, const std::wstring& name);
// Whether a backup of this name can be made: one name, short enough that its folder holds "<name>.xml"
// (251 bytes at most).
bool isBackupName(const std::wstring& name);
// backup root/name/name.xml
std::wstring backupDescriptionPath(const std::wstring& root, const std::wstring& name);
// A description as every job reads it, and the restore first: the first BackupContents, in it the first
// backup with the first of each of its identity's elements, and each File of the first BackupFiles. A
// text is taken as a document's element gives its first text, a missing one read as empty. Each job asks
// of it what it needs; none reads the file another way.
struct StoredDescription {
    bool sawContents = false;
    bool sawBackup = false;
    bool sawFiles = false;
    // A File without its path or size.
    bool fileUnreadable = false;
    // The identity, its size read from its text.
    DeviceSoftwareInfo info;
    // The files' stored paths (UTF-8) one after another, each ended by a NUL, and their sizes.
    std::string paths;
    std::vector<std::int64_t> sizes;

    // Calls `take` with each file's stored path and size, in the description's order, until it answers
    // false; then answers false.
    bool forEachFile(const std::function<bool(const std::string& path, std::int64_t size)>& take) const;
};
// Reads a description's text, without building its document: a backup of many thousand files would
// build a tree several times the size of what the restore keeps. False when the parser does not take it.
bool readStoredDescription(const std::string& text, StoredDescription& description);
// The same for the description file at `path`; false also when it cannot be read (loadXmlFile's checks).
bool readStoredDescriptionFile(const std::wstring& path, StoredDescription& description);

// Calls `visit` with the name, the description's text and what it reads as of every backup in the folder
// `root` (a folder with a backup name whose description can be read), until `visit` answers false; then
// answers false.
bool forEachBackupDescription(const std::wstring& root,
                              const std::function<bool(const std::wstring& name, const std::string& text,
                                                       const StoredDescription& description)>& visit);
// A PC path as the GUI is shown it: "/" only. Drive paths ("E:\...") stay as they are.
std::wstring shownPath(const std::wstring& path);
// Every "\" and "/" becomes "\", and a trailing separator goes (unless the path is only a separator).
std::wstring backslashed(const std::wstring& path);
std::wstring withoutTrailingSeparator(const std::wstring& path);
// "E:name" (name at the drive's root) written as "E:\name", so that prefix tests see the root.
std::wstring withDriveRoot(const std::wstring& path);
// The real location of a folder, symbolic links and "." / ".." resolved; empty when it does not resolve.
std::string canonicalLocation(const std::wstring& path);
// True when `inner` names the same place as `outer` or a place below it.
bool isSameOrInside(const std::string& inner, const std::string& outer);
// The native rename of a folder or file; false on failure.
bool renamePath(const std::wstring& from, const std::wstring& to);

// True when a description has its backup element and file list, every file with its path and size, and
// every listed file is a file inside `backupPath`.
bool isCompleteBackup(const StoredDescription& description, const std::wstring& backupPath);
// A backup is written to a folder of a work name and takes its name only when complete; a replaced
// backup leaves under such a name before it is removed. The work name is "<name>_<number>", or, where
// that would pass the longest folder name the file system takes (a backup name may have up to the 251
// bytes that leave room for its "<name>.xml"), "_<number>", whose backup is named by the description it
// holds.
std::wstring backupWorkName(const std::wstring& name);
// A run killed between the steps above leaves work folders behind. This gives a whole one whose name
// stands free its name again and, with `removeLeftovers`, removes the others (a half-written one, or
// one whose name holds a backup again). Folders that a running backup holds, and folders with anything
// but a backup's parts in them, are left alone.
void recoverBackupWorkFolders(const std::wstring& root, bool removeLeftovers);

// Description file maps and folder names order their keys by UTF-16 code units (Utf16Less), as the
// stored files of other installations are ordered.
using BackupFileSizes = std::map<std::wstring, std::int64_t, Utf16Less>;

// One progress phase a file, as long as the file, in the order of the map.
std::vector<ProgressPhase> phasePerFile(const BackupFileSizes& files);
// Gives back the texts of a copied file's phase: only the current phase is ever reported, and twenty
// thousand paths kept to the end would only grow the process.
void releasePhaseTexts(ProgressObserver& observer, int index);

// One description file: the identity and the listed files.
struct BackupFileEntry {
    std::wstring path; // as stored: "storage_for_software\ZORIVAN\version.xml"
    std::int64_t size = 0;
};

// The description of `files` for `info` as the writer prints it.
std::string printBackupDescription(const DeviceSoftwareInfo& info, const std::vector<BackupFileEntry>& files);
// Writes that whole description file (declaration, BackupContents, backup, BackupFiles) to `path`, as
// saveXmlFile writes a document; false when it cannot be saved.
bool saveBackupDescription(const DeviceSoftwareInfo& info, const std::vector<BackupFileEntry>& files,
                           const std::wstring& path);
// What a description's text gives back, read as the restore reads it, against what was written into it.
struct DescriptionReadBack {
    // It reads as a description of the same device and kind listing as many files.
    bool whole = false;
    // The first of the written files whose path or size does not come back as written, or whose path a
    // restore would not take to the place the backup holds the file at; npos when there is none.
    std::size_t strayFile = std::string::npos;
};
DescriptionReadBack readBackDescription(const std::string& text, const DeviceSoftwareInfo& info,
                                        const std::vector<BackupFileEntry>& files);

// The first BackupContents/backup element of a loaded description, or null.
tinyxml2::XMLElement* descriptionBackupElement(tinyxml2::XMLDocument& document);

// The PATH and DRIVE values of a place.
std::pair<std::wstring, std::wstring> pathValue(const std::wstring& path);
std::pair<std::wstring, std::wstring> driveValue(const std::wstring& path);

} // namespace ZorivanLorix

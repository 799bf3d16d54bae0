#pragma once
// The beside names: under its name with besideFileSuffix ("x.map.lorix-new") an installation writes the
// new copy of a device file beside the one it replaces, and renames it over that one once whole and
// checked. The names are the program's own: whatever stands there is cleared before a file is written
// there, never followed or written through; no package may name one, and no backup carries one.

#include <string>
#include <string_view>

namespace ZorivanLorix {

// The beside name of the device path `client` (either separator), below the same storage root, in the
// path's one form (clientPathForm): its last step with the suffix. Where that would pass the longest name a
// file system keeps (255 bytes), a short name of the file's own stands in its place: the start of its name,
// "~", a digest of the whole name and the suffix three times, so that no other file of the folder, and no
// name a package may give (which never ends with the suffix) with the suffix once or twice, takes it. The
// letters after the start tell the name's letter cases apart as the file system does: spellings of a name
// that differ only in case share the short name on a file system that takes them for one file (the digest
// is of the name in upper case), and have short names of their own on one that tells them apart (each
// letter's case is a bit of the name's digest as written).
std::wstring besideClientPath(const std::wstring& client);
// Clears whatever stands at that name below the storage root `root` (a file, a link, a folder, a FIFO),
// never following it; true when nothing stands there afterwards.
bool clearBesideName(const std::wstring& root, const std::wstring& client);

// The mark of a device file whose copy went before the file that replaces it stands in its place (the user's
// copy removed for want of room beside it, or to give its room to another file): an empty file under the
// name with the suffix twice ("x.map.lorix-new.lorix-new"; for a name too long for that, its short own name
// as above with the suffix four times, the file's own as well), made before that copy goes
// and removed only once the new file has its name. A run cut off in between (killed, unplugged, a write
// that failed) leaves the mark with no file at the name, which tells the next installation of the file that
// the file is owed there whatever its update flag asks of a missing file: the pending-action record cannot
// tell it, since the next start removes that record once it has reported it. A beside name itself cannot
// be the mark: it is cleared before its file is written and at the start of every installation of it. The
// mark's name is a beside name (isBesideName), so no package names it and no backup carries it. An entry
// that removes the file takes its mark and its beside name with it, whether the file stands or not: a file
// removed is owed nowhere.
std::wstring owedMarkClientPath(const std::wstring& client);
// Makes the mark of `client` below the storage root `root`, anew (whatever stood there is cleared first,
// never followed); false when it cannot be made.
bool markOwedFile(const std::wstring& root, const std::wstring& client);
// Removes the mark of `client` below `root`, whatever stands under its name; true when nothing stands there
// afterwards.
bool clearOwedMark(const std::wstring& root, const std::wstring& client);

// Whether one name (a path's last step) is a beside name: it ends with the suffix, in any ASCII case, as
// the device's FAT file system compares names. Of a name as a folder holds it (UTF-8) too.
bool isBesideName(const std::wstring& name);
bool isBesideName(std::string_view diskName);
// Whether a device path from outside names a beside name in any of its steps (as a file or a folder), in
// the one form its spellings share.
bool namesBesideName(const std::wstring& client);

} // namespace ZorivanLorix

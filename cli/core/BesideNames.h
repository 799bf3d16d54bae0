#pragma once
// The beside names: under its name with besideFileSuffix ("x.map.lorix-new") an installation writes the
// new copy of a device file beside the one it replaces, and renames it over that one once whole and
// checked. The names are the program's own: whatever stands there is cleared before a file is written
// there, never followed or written through; no package may name one, and no backup carries one.

#include <string>

namespace ZorivanLorix {

// The beside name of the device path `client` (either separator), below the same storage root, in the
// path's one form (clientPathForm): its last step with the suffix, or the suffix alone where that would pass
// the longest name a file system keeps.
std::wstring besideClientPath(const std::wstring& client);
// Clears whatever stands at that name below the storage root `root` (a file, a link, a folder, a FIFO),
// never following it; true when nothing stands there afterwards.
bool clearBesideName(const std::wstring& root, const std::wstring& client);

// Whether one name (a path's last step) is a beside name: it ends with the suffix, in any ASCII case, as
// the device's FAT file system compares names.
bool isBesideName(const std::wstring& name);
// Whether a device path from outside names a beside name in any of its steps (as a file or a folder), in
// the one form its spellings share.
bool namesBesideName(const std::wstring& client);

} // namespace ZorivanLorix

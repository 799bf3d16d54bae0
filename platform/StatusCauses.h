#pragma once
// The causes a failure status may name beside its exit code, each a value of the status document under the
// cause's name. The back end writes them; the window's readers (the status record, the answer reader, the
// catalogue's choice of a cause's own window) take the same names from here. A cause says what the user can
// act on, where the exit code alone would send the user the wrong way.

namespace ZorivanLorix {
namespace statusCause {

// A file (a backup file, a local package) that changed after the job had checked it: a failure of the file,
// not of the device. Its path.
inline constexpr char changed[] = "CHANGED";
// A device file another program holds: one that it writes, which an installation leaves as it was, or, for a
// full restore, one it holds open at all, whose room the emptying cannot give back. The user can close that
// program. Its path.
inline constexpr char inUse[] = "IN_USE";
// The one file or folder name, within the path NAME_REFUSED gives, that holds a character a backup cannot
// keep, shown as that path shows it: a long path is shortened for the window, and the user must see which
// of its names to change.
inline constexpr char refusedPart[] = "REFUSED_PART";
// A device file whose name a backup cannot keep as it stands: the user can rename it. Its path.
inline constexpr char nameRefused[] = "NAME_REFUSED";
// A device file the user may not remove (another user's, or one the system keeps from changing), whose room
// a full restore's emptying cannot give back. Its path.
inline constexpr char unremovable[] = "UNREMOVABLE";
// The number of files and folders a full restore makes, where the device's file system cannot hold that
// many once emptied, whatever room its bytes have.
inline constexpr char tooManyFiles[] = "TOO_MANY_FILES";

// Every cause, the most precise first: a failure that names several is shown with the first one's window.
inline constexpr const char* all[] = {changed, inUse, refusedPart, nameRefused, unremovable, tooManyFiles};

// Beside REFUSED_PART: the first character of that name a backup cannot keep, as its code point in decimal.
// The name shows some characters as pictures that are ordinary characters as well (a tab as U+2409), so
// the window says in words which one it is. It tells more of a cause and chooses no window of its own.
inline constexpr char refusedCharacter[] = "REFUSED_CHARACTER";

// What tells more of a cause. A new one is read and passed on with the causes.
inline constexpr const char* details[] = {refusedCharacter};

} // namespace statusCause
} // namespace ZorivanLorix

#pragma once
// The causes a failure status may name beside its exit code, each a value of the status document under the
// cause's name. The back end writes them; the window's readers (the status record, the answer reader, the
// catalogue's choice of a cause's own window) take the same names from here. A cause says what the user can
// act on, where the exit code alone would send the user the wrong way.
//
// Each cause is one line of the list below, the most precise first (a failure that names several is shown
// with the first one's window); the constants, the list of all causes and the back end's wide keys are made
// from it. The causes:
// - CHANGED: a file (a backup file, a local package) that changed after the job had checked it: a failure of
//   the file, not of the device. Its path.
// - IN_USE: a device file another program holds: one that it writes, which an installation leaves as it was,
//   or, for a full restore, one it holds at all (open, mapped, by a bare path descriptor), whose room the
//   emptying cannot give back. The user can close that program. Its path.
// - REFUSED_PART: the one file or folder name, within the path NAME_REFUSED gives, that holds a character a
//   backup cannot keep, shown as that path shows it: a long path is shortened for the window, and the user
//   must see which of its names to change.
// - NAME_REFUSED: a device file whose name a backup cannot keep as it stands: the user can rename it. Its
//   path.
// - UNREMOVABLE: a device file the user may not remove (in a folder the user may not change, or one the
//   system keeps from changing), whose room a full restore's emptying cannot give back. Its path.
// - UNCHECKED: a device file the user may remove, of which the back end cannot tell whether another program
//   holds it (another user's file, which it may not ask the kernel about, whose programs it cannot see): a
//   full restore's emptying might not get its room back. The user can close the programs that may use it, or
//   remove the file. Its path.
// - TOO_MANY_FILES: the number of files and folders a full restore makes, where the device's file system
//   cannot hold that many once emptied, whatever room its bytes have.
#define LORIX_STATUS_CAUSES(CAUSE)                                                                           \
    CAUSE(changed, "CHANGED")                                                                                \
    CAUSE(inUse, "IN_USE")                                                                                   \
    CAUSE(refusedPart, "REFUSED_PART")                                                                       \
    CAUSE(nameRefused, "NAME_REFUSED")                                                                       \
    CAUSE(unremovable, "UNREMOVABLE")                                                                        \
    CAUSE(unchecked, "UNCHECKED")                                                                            \
    CAUSE(tooManyFiles, "TOO_MANY_FILES")

// What tells more of a cause, read and passed on with the causes; it chooses no window of its own.
// - REFUSED_CHARACTER, beside REFUSED_PART: the first character of that name a backup cannot keep, as its
//   code point in decimal. The name shows some characters as pictures that are ordinary characters as well
//   (a tab as U+2409), so the window says in words which one it is.
#define LORIX_STATUS_CAUSE_DETAILS(DETAIL) DETAIL(refusedCharacter, "REFUSED_CHARACTER")

namespace ZorivanLorix {
namespace statusCause {

#define LORIX_STATUS_CAUSE_NAME(id, value) inline constexpr char id[] = value;
LORIX_STATUS_CAUSES(LORIX_STATUS_CAUSE_NAME)
LORIX_STATUS_CAUSE_DETAILS(LORIX_STATUS_CAUSE_NAME)
#undef LORIX_STATUS_CAUSE_NAME

#define LORIX_STATUS_CAUSE_ENTRY(id, value) id,
// Every cause, in the list's order.
inline constexpr const char* all[] = {LORIX_STATUS_CAUSES(LORIX_STATUS_CAUSE_ENTRY)};
// Every detail.
inline constexpr const char* details[] = {LORIX_STATUS_CAUSE_DETAILS(LORIX_STATUS_CAUSE_ENTRY)};
#undef LORIX_STATUS_CAUSE_ENTRY

} // namespace statusCause
} // namespace ZorivanLorix

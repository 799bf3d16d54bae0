#pragma once
// The GUI's two questions to the process list: how many copies of a program run, and ending the back
// end it started.

#include <QtGlobal>
#include <string>

namespace ZorivanLorix {

// Running copies of the program file `name` (compared without case) that are this user's own: run by
// the same effective user, under the same LORIX_SEGMENT_SCOPE (none when unset, as for the shared
// segments), so a test run with a scope of its own never meets another run's programs nor a user's
// real one. Processes that cannot be read, or whose user or scope cannot be read, do not count; the
// simulation's processes always do. -1 when the list cannot be read. `procRoot` is "/proc" but for
// tests of the counting itself.
int countProcessesByName(const std::wstring& name, const std::string& procRoot = "/proc");
// Ends the process with this id when its program file is `name`: non-zero when it was ended, 0 when
// no such process was found or it could not be ended.
int terminateProcess(const std::wstring& name, qint64 processId);

} // namespace ZorivanLorix

#pragma once
// The GUI's two questions to the process list: how many copies of a program run, and ending the back
// end it started.

#include <QtGlobal>
#include <string>

namespace ZorivanLorix {

// Running processes whose program file is `name` (compared without case); processes whose program
// cannot be read (another user's) do not count; -1 when the list cannot be read. `procRoot` is
// "/proc" but for tests of the counting itself.
int countProcessesByName(const std::wstring& name, const std::string& procRoot = "/proc");
// Ends the process with this id when its program file is `name`: non-zero when it was ended, 0 when
// no such process was found or it could not be ended.
int terminateProcess(const std::wstring& name, qint64 processId);

} // namespace ZorivanLorix

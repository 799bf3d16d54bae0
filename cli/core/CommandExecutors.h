#pragma once
// What the command executors share: the one list of commands whose jobs do not exist yet, and the
// open failure such a command ends with.

#include <string>
#include <vector>

namespace ZorivanLorix {

// exitCode of "Command not available: <name>": outside the range of the failure catalogue, so the
// GUI shows its general back-end error rather than the text of an unrelated failure.
inline constexpr int commandNotAvailableExitCode = 1299;

// The commands that cannot run yet. Each is reported as not available when it is executed.
const std::vector<std::wstring>& commandsNotYetAvailable();
bool isCommandAvailable(const std::wstring& commandName);
// Status 7, description 100, "Command not available: " + the name, exitCode 1299; always false.
bool reportCommandNotAvailable(const std::wstring& commandName);

} // namespace ZorivanLorix

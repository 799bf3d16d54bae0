#pragma once
// The pending-action file a run that changes the device keeps at the root of the device's internal
// storage while it works, so that a run cut short is reported at the next start. The command's reader
// writes it and the run's orderly end removes it; in between, it must be on the device at every moment,
// also while the storages are emptied or formatted.

#include <string>

namespace ZorivanLorix {

// Puts `content` (when given) into the pending-action file under `primaryRoot`, unless the file already
// holds exactly that: a record that stands is never opened again, so no moment finds it emptied. A file
// that cannot be made is left out, as the run goes on without it.
void writePendingActionFile(const std::wstring& primaryRoot, const char* content);

} // namespace ZorivanLorix

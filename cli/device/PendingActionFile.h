#pragma once
// The pending-action file a restore leaves at the root of the device's internal storage while it works,
// so that a restore cut short is taken up again.

#include <string>

namespace ZorivanLorix {

// Writes `content` (when given) into the pending-action file under `primaryRoot`; a file that cannot be
// made is left out, as the restore goes on without it.
void writePendingActionFile(const std::wstring& primaryRoot, const char* content);

} // namespace ZorivanLorix

#pragma once
// Changes below a root (Platform.h, "Entries below a root"). Internal to platform/.

#include "platform/Platform.h"

#include <string>

namespace ZorivanLorix {
namespace platform {
namespace detail {

// Runs the test hook of setEntryCheckedHook, when one is set.
void entryChecked(EntryChange change, const std::string& native);

} // namespace detail
} // namespace platform
} // namespace ZorivanLorix

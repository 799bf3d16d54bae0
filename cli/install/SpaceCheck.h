#pragma once
// The CHECK_SIZE command: before anything is downloaded, whether a chosen set of packages fits into the
// download folder and onto the device, and whether moving a map from the primary storage to the card
// would make room. Reports the verdict and the space figures; changes nothing on the device.

#include "cli/core/CommandRecord.h"

namespace ZorivanLorix {

// True when a verdict (fits, or not enough space) was reported; false when the check stopped on a
// reported error.
bool runSpaceCheck(const CommandRecord& record);

// The exitCode of a "not enough space" verdict from the two missing amounts, for the placement over both
// storages or on one; empty when none applies. Sets `reportedMissingPrimary` to the figure to report
// for the primary storage.
std::wstring notEnoughSpaceExitCode(std::int64_t missingPrimary, std::int64_t missingCard, bool oneStorage,
                                    std::int64_t& reportedMissingPrimary);

} // namespace ZorivanLorix

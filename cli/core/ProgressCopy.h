#pragma once
// The copy of one file that a long job (making, restoring or moving backups) counts in its progress and
// stops when the GUI asks for an abort.

#include <cstdint>

#include "cli/core/File_platformIndependent.h"

namespace ZorivanLorix {

enum class ProgressCopyResult { Copied, Aborted, Failed };

// Copies the opened `source` into the created `destination` in chunks of `chunkSize` bytes; after each
// chunk its bytes count as progress under `progressStatus` and the abort request is checked. Both files
// are closed at the end. On an abort or a failure the destination is removed; an abort is reported
// here, a failure is left to the caller's own report.
ProgressCopyResult copyWithProgress(File_platformIndependent& source, File_platformIndependent& destination,
                                    std::int32_t chunkSize, int progressStatus);

} // namespace ZorivanLorix

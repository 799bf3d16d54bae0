#pragma once
// The copy of one file that a long job (making, restoring or moving backups) counts in its progress and
// stops when the GUI asks for an abort.

#include <cstdint>
#include <string>

#include "cli/core/File_platformIndependent.h"

namespace ZorivanLorix {

enum class ProgressCopyResult { Copied, Aborted, Failed };

// Copies the opened `source` into the created `destination` in chunks of `chunkSize` bytes, to the
// source's end; after each chunk its bytes count as progress under `progressStatus` and the abort request
// is checked. Both files are closed at the end; `copied` (when given) gets the bytes the destination
// received. On an abort or a failure (a write the disk did not take included) the destination is
// removed; an abort is reported here, a failure is left to the caller's own report.
ProgressCopyResult copyWithProgress(File_platformIndependent& source, File_platformIndependent& destination,
                                    std::int32_t chunkSize, int progressStatus,
                                    std::int64_t* copied = nullptr);

// The same for a source that a first look saw as `checked`: exactly its bytes are copied, from that very
// file. A source that is no longer the file checked once its bytes are across (its identity looked at on
// the opened descriptor: another file, another size, written or changed since), or that ended short of the
// checked size, is a failure, and `change` says how it moved (for the log); `change` stays empty for every
// other end, a failure of the copy itself included.
ProgressCopyResult copyCheckedWithProgress(File_platformIndependent& source,
                                           File_platformIndependent& destination, std::int32_t chunkSize,
                                           int progressStatus, const FileIdentity& checked,
                                           std::wstring& change);

} // namespace ZorivanLorix

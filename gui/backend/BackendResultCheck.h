#pragma once
// Turns the back end's last status into the error code of a failed, aborted, interrupted or
// space-short operation: the one path from a back-end failure to the code the user is shown.

#include <QByteArray>
#include <boost/shared_ptr.hpp>

#include "gui/core/BackendStatusRecord.h"
#include "gui/errors/ErrorCode.h"

namespace ZorivanLorix {

// Whether the status ends an operation as a failure: 16, 8, 7, -1 or 10.
bool isBackendFailureStatus(int stat);
// "CB" and the exit code with the values its texts use, the final status and the one before it. A size
// given without unit is turned into megabytes here, and the record's UNIT says so.
boost::shared_ptr<ErrorCode> backendFailureCode(BackendStatusRecord& record);
// The same for a status document read from the segment by the caller (a run the monitor did not
// follow to its end). A text that is no document, or one without an exit code, names no failure of its
// own: "CB-1", the catalogue's generic entry, with the document's status when it has one.
boost::shared_ptr<ErrorCode> backendFailureCode(const QByteArray& statusDocument);

} // namespace ZorivanLorix

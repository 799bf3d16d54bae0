#pragma once
// Turns the back end's last status into the error code of a failed, aborted, interrupted or
// space-short operation.

#include <boost/shared_ptr.hpp>

#include "gui/core/BackendStatusRecord.h"
#include "gui/errors/ErrorCode.h"

namespace ZorivanLorix {

// Whether the status ends an operation as a failure: 16, 8, 7, -1 or 10.
bool isBackendFailureStatus(int stat);
// "CB" and the exit code with the values its texts use, the final status and the one before it. A size
// given without unit is turned into megabytes here, and the record's UNIT says so.
boost::shared_ptr<ErrorCode> backendFailureCode(BackendStatusRecord& record);

} // namespace ZorivanLorix

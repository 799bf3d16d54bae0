#pragma once
// A pending-action file that survived on a device is the trace of an operation that did not finish: it
// is reported to the user once (and to the account server) and deleted before the dialog shows.

#include <QString>

namespace ZorivanLorix {

// Looks for the file at the root of the drive; false when there is none (or the letter names no
// mounted drive). Otherwise reads it, deletes it, shows the unfinished operation's error and puts the
// user's choice (a ViewResult) into `viewResult`.
bool reportPendingAction(const QString& driveLetter, int& viewResult);

// The error code of a pending action's type; empty for a type that is not known.
QString pendingActionErrorCode(const QString& actionType);

} // namespace ZorivanLorix

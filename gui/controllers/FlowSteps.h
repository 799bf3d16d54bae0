#pragma once
// The menu flows (the content download, the device software update, the device restore, the backups) are
// chains of steps, each a server exchange or a back-end run, and the end of one starts the next. A close
// of the program asked for while it is busy is kept until a busy state ends with no other following it
// (IStatusProgress::isExitWaiting), so while it waits no flow may start a further step: the close would
// wait for that one too, a download of hundreds of MB and its installation. The flow ends where it is,
// as the user's Cancel of the question before that step ends it: no dialog, no report to the server, and
// no other page (the close's question may be on screen already, under a dialog whose Retry led here, and
// a change of page would take it away). A step already under way is never cut; once the close is given
// up, the user chooses again: nothing resumes by itself.

namespace ZorivanLorix {

class IStatusProgress;

// Whether a close waits, so that the flow ends before `step` (named in the log) instead of starting it.
bool closeStopsFlow(IStatusProgress& progress, const char* step);

} // namespace ZorivanLorix

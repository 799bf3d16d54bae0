#pragma once
// The decoders' lines for the program's log. A picture is decoded on a thread of the picture worker
// (PictureWorker.h) and a visit may end on any thread, while the log is the window thread's: its lines are
// handed to that thread, never written from where they were found.

#include <QStringList>

namespace ZorivanLorix {

// Hands entries to the program's log, from any thread.
void logPictureEntries(const QStringList& entries);

} // namespace ZorivanLorix

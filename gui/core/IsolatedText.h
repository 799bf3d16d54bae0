#pragma once
// A value from outside (a pending-action record's value, a device's, a backup's or a file's name, a
// server's text) as it goes into a sentence of the program's own. The value may hold the controls of
// the bidirectional algorithm (a right-to-left override, an isolate it never closes, an embedding, a
// mark): written as it stands, they would reorder the program's words around it. So the value is set
// apart as an isolate of its own (FSI … PDI, one per paragraph of the value), within which it reads in
// its own direction and outside of which it counts as one neutral character; its own embeddings,
// overrides and isolates are dropped, so that none of them can end that isolate early or leave it
// open. Everything else of the value (its letters, marks and line breaks) is shown as given.

#include <QString>

namespace ZorivanLorix {

// The value set apart for a sentence of the program's own (see above); an empty value stays empty.
QString isolatedText(const QString& value);

// The line break to insert into `text` at `position`: "\n", with the isolates open there ended before it
// and begun again after it, so that a value broken in two still stands apart on both lines.
QString lineBreakAt(const QString& text, qsizetype position);

} // namespace ZorivanLorix

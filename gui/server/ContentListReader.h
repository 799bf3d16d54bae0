#pragma once
// The reader of the account server's content list. The largest real list (5,000 items of three packages
// with their install descriptions and release notes, 15 MB) is read in one streaming pass into the
// records, without a document tree: a tree of it took some 200 MB and seconds to build. The rules are the
// content list's own: only the root is checked; the result code is the first node of the root's first
// element's first element; a value is the whole text below the first element of its name; a list runs
// from its first element of the kind over the following elements of any tag, up to the first node that is
// no element (a comment, a processing instruction, text that is not only white space).

#include <QByteArray>
#include <QString>

#include "gui/core/ServerRecords.h"

namespace ZorivanLorix {

enum class ContentListReading {
    Read,      // `result` holds the list
    Refused,   // over a limit of a server answer, or against a rule of the guard: `error` says why
    Malformed, // no well-formed XML: `error` says why
    OtherRoot, // well-formed, with another root than "updateResponse"
};

// The guard's pass before the reader (size, document type, declaration, attributes of a tag) comes first;
// the nesting and the counts are held while reading.
// `result` is left as it was unless the list is read.
ContentListReading readContentListAnswer(const QByteArray& text, ContentListResult& result,
                                         QString* error = nullptr);

} // namespace ZorivanLorix

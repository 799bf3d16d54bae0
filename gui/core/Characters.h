#pragma once
// The characters of a text as the user counts them: grapheme clusters, by Qt's own rule (a letter with its
// marks, a pair of units, a flag of two letters, a family of pictographs joined into one). Wherever the
// program cuts, counts or breaks a text from outside, it goes from one character to the next here, so that
// it never parts one and never counts one twice.

#include <QString>
#include <functional>

namespace ZorivanLorix {

// Takes the characters of `text` one by one from `from` (where one begins) towards `limit`: forward when
// `limit` lies after `from`, backward when it lies before. Each is taken while it lies within the limit
// and `takes`, given where it begins and where it ends, accepts it. Returns where the characters taken end
// (forward) or begin (backward): `from` when none is taken.
qsizetype takeCharacters(const QString& text, qsizetype from, qsizetype limit,
                         const std::function<bool(qsizetype begin, qsizetype end)>& takes);

} // namespace ZorivanLorix

#include "gui/core/Characters.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace ZorivanLorix {

qsizetype takeCharacters(const QString& text, qsizetype from, qsizetype limit,
                         const std::function<bool(qsizetype begin, qsizetype end)>& takes) {
    qsizetype at = from;
    if (limit >= from) {
        // Whether a character ends at a place depends on all that comes before it but only on the one code
        // point after it: the text up to a pair of units past the limit has the ends the whole text has
        // there, and the start of a value of megabytes is found in what it looks at.
        const qsizetype looked = std::min(text.size(), limit + 2);
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text.constData(), looked);
        characters.setPosition(from);
        for (qsizetype end = characters.toNextBoundary(); end > 0 && end <= limit && takes(at, end);
             end = characters.toNextBoundary())
            at = end;
        return at;
    }
    // Backward, the characters are those of the whole text (a run of flags pairs its letters from its
    // start, however far back that lies).
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    characters.setPosition(from);
    for (qsizetype begin = characters.toPreviousBoundary(); begin >= 0 && begin >= limit && takes(begin, at);
         begin = characters.toPreviousBoundary())
        at = begin;
    return at;
}

} // namespace ZorivanLorix

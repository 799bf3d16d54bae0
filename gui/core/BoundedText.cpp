#include "gui/core/BoundedText.h"

namespace ZorivanLorix {

namespace {
const QChar kZeroWidthSpace(0x200B);
const QChar kZeroWidthJoiner(0x200D);
const QChar kEllipsis(0x2026);
// Past the run's limit a break waits this long at most for a place between two characters that belong
// apart; a run of nothing but marks gets its break anyway.
const int kBreakSearch = 16;

// Where the layout may end a line: the blanks and breaks of real notes. Other separators (a no-break
// space) count as part of the run.
bool endsRun(QChar c) {
    switch (c.unicode()) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case 0x200B: // zero-width space
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

// Whether a break before position `at` keeps each character with what belongs to it: never inside a
// surrogate pair, and, while the search lasts, not before a combining mark and not beside a joiner.
bool mayBreakBefore(const QString& text, int at, bool searching) {
    const QChar next = text.at(at);
    if (next.isLowSurrogate())
        return false;
    if (!searching)
        return true;
    const char32_t code = next.isHighSurrogate() && at + 1 < text.size()
                              ? QChar::surrogateToUcs4(next, text.at(at + 1))
                              : next.unicode();
    return !QChar::isMark(code) && next != kZeroWidthJoiner && text.at(at - 1) != kZeroWidthJoiner;
}
} // namespace

QString cutToCap(const QString& text, int cap) {
    if (text.size() <= cap)
        return text;
    qsizetype end = cap;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end) + kEllipsis;
}

QString boundedForLayout(const QString& text, int cap) {
    const QString shown = cutToCap(text, cap);
    // Made only when a run is broken: a text within the limits is not copied.
    QString bounded;
    bool broken = false;
    int run = 0;
    for (qsizetype at = 0; at < shown.size(); ++at) {
        const QChar c = shown.at(at);
        if (endsRun(c)) {
            run = 0;
        } else if (run >= kUnbrokenRunCap &&
                   mayBreakBefore(shown, static_cast<int>(at), run < kUnbrokenRunCap + kBreakSearch)) {
            if (!broken) {
                broken = true;
                bounded.reserve(shown.size() + shown.size() / kUnbrokenRunCap + 1);
                bounded.append(shown.constData(), at);
            }
            bounded += kZeroWidthSpace;
            run = 0;
        }
        if (broken)
            bounded += c;
        // The second half of a pair is part of the same character.
        if (!c.isLowSurrogate() && !endsRun(c))
            ++run;
    }
    return broken ? bounded : shown;
}

} // namespace ZorivanLorix

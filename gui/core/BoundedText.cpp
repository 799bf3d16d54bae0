#include "gui/core/BoundedText.h"

#include <algorithm>

#include <QCoreApplication>
#include <QLocale>
#include <QTextBoundaryFinder>

namespace ZorivanLorix {

namespace {
const QChar kEllipsis(0x2026);

// The first `cap` units, or one less where the cap would part a surrogate pair.
qsizetype cutPoint(const QString& text, int cap) {
    qsizetype end = cap;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return end;
}

// The code point that begins at `at` (a lone surrogate stands for itself).
char32_t codePointAt(const QString& text, qsizetype at) {
    const QChar c = text.at(at);
    if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(at + 1));
    return c.unicode();
}

// Where the code point that ends just before `at` begins.
qsizetype previousCodePoint(const QString& text, qsizetype at) {
    return at >= 2 && text.at(at - 1).isLowSurrogate() && text.at(at - 2).isHighSurrogate() ? at - 2 : at - 1;
}

bool isRegionalIndicator(char32_t c) {
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// Whether a character may be joined with a neighbour into one character on screen: marks, joiners and other
// format characters (prepended signs, tags), Hangul's letters and syllables, skin tones, and the letters of
// a flag.
bool mayJoin(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return true;
    default:
        return (c >= 0x1100 && c <= 0x11FF) || (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF) ||
               (c >= 0x1F3FB && c <= 0x1F3FF) || isRegionalIndicator(c);
    }
}

// Where the end of `text` can be taken apart into its characters on its own, as the whole text would be:
// the last place at or before `before` between two characters neither of which joins another (and not
// inside a CR LF), or between two flags of a run of flag letters counted in pairs from its start. One
// pass back over the code units, without taking the text apart: only where no such place is found does
// the start of the text serve.
qsizetype independentStart(const QString& text, qsizetype before) {
    if (before >= text.size())
        return text.size();
    qsizetype at = std::max<qsizetype>(before, 0);
    if (at > 0 && at < text.size() && text.at(at).isLowSurrogate() && text.at(at - 1).isHighSurrogate())
        --at;
    while (at > 0) {
        const qsizetype previous = previousCodePoint(text, at);
        const char32_t left = codePointAt(text, previous);
        const char32_t right = codePointAt(text, at);
        if (!mayJoin(left) && !mayJoin(right))
            return at;
        if (isRegionalIndicator(left) && isRegionalIndicator(right)) {
            // Flags pair their letters from the run's start: a place an even number of letters after a
            // start that nothing before joins is between two flags.
            qsizetype start = previous;
            while (start > 0 && isRegionalIndicator(codePointAt(text, previousCodePoint(text, start))))
                start = previousCodePoint(text, start);
            if (start == 0 || !mayJoin(codePointAt(text, previousCodePoint(text, start)))) {
                const qsizetype letters = (at - start) / 2;
                return start + (letters - letters % 2) * 2;
            }
            at = start;
            continue;
        }
        at = previous;
    }
    return 0;
}

// The characters that end a line, as a label lays the text out ("\r\n" is one character).
bool endsLine(QChar c) {
    switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}
} // namespace

QString leadingUnits(const QString& text, int count) {
    if (text.size() <= count)
        return text;
    return text.left(cutPoint(text, count));
}

QString shortForm(const QString& text, int count) {
    return leadingUnits(text, count) + QStringLiteral(" ...");
}

QString cutToCap(const QString& text, int cap) {
    if (text.size() <= cap)
        return text;
    return leadingUnits(text, cap) + kEllipsis;
}

QString boundedText(ShownText kind, const QString& text) {
    return cutToCap(text, shownTextCap(kind));
}

QString boundedForLayout(const QString& text, int cap) {
    return cutToCap(text, cap);
}

QString shortenedInTheMiddle(const QString& text, int characters, int lines, int units) {
    if (text.size() <= units) {
        qsizetype count = 0;
        qsizetype breaks = 0;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        for (qsizetype at = 0; at >= 0 && at < text.size() && count <= characters;
             at = finder.toNextBoundary()) {
            ++count;
            breaks += endsLine(text.at(at)) ? 1 : 0;
        }
        if (count <= characters && breaks < lines)
            return text;
    }
    // The line of the "…" is one of the `lines`: the rest of their breaks go to the start and the end.
    const qsizetype headBreaks = (lines - 1) / 2;
    const qsizetype tailBreaks = (lines - 1) - headBreaks;
    const qsizetype headMost = characters / 2;
    const qsizetype tailMost = characters - headMost;
    const qsizetype headUnits = units / 2;
    const qsizetype tailUnits = units - headUnits;
    // Only the two ends are looked at, each with a unit to spare (a pair's second half): a value of
    // megabytes costs what a short one does.
    qsizetype head = 0; // the end of the start shown
    QTextBoundaryFinder starts(QTextBoundaryFinder::Grapheme, text.left(headUnits + 2));
    for (qsizetype shown = 0, seen = 0; shown < headMost && head < text.size(); ++shown) {
        if (endsLine(text.at(head)) && ++seen > headBreaks)
            break;
        const qsizetype next = starts.toNextBoundary();
        if (next < 0 || next > headUnits)
            break;
        head = next;
    }
    const qsizetype from = independentStart(text, text.size() - tailUnits - 1);
    QTextBoundaryFinder ends(QTextBoundaryFinder::Grapheme, text.mid(from));
    ends.toEnd();
    qsizetype tail = text.size(); // the first unit of the end shown
    for (qsizetype shown = 0, seen = 0; shown < tailMost; ++shown) {
        const qsizetype previous = from + ends.toPreviousBoundary();
        if (previous < head || previous < from || text.size() - previous > tailUnits ||
            (endsLine(text.at(previous)) && ++seen > tailBreaks))
            break;
        tail = previous;
    }
    return text.left(head) + kEllipsis + text.mid(tail);
}

QString boundedNotes(const QString& text) {
    if (text.size() <= kNotesTextCap)
        return text;
    QString marker = QCoreApplication::translate(
        "ZorivanLorix::BoundedText",
        "1906||… (the notes are longer than [Count] characters; the rest is not shown)");
    marker.replace(QStringLiteral("[Count]"), QLocale().toString(kNotesTextCap));
    return leadingUnits(text, kNotesTextCap) + QLatin1Char('\n') + marker;
}

} // namespace ZorivanLorix

#include "gui/core/BoundedText.h"

#include <algorithm>

#include <QCoreApplication>
#include <QLocale>
#include <unicode/uchar.h>

#include "gui/core/Characters.h"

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

// The columns a character takes: two for a wide one (an ideograph, a Hangul syllable, a pictograph), which
// a window lays out about twice as wide as a letter, else one.
qsizetype columnsOf(const QString& text, qsizetype begin) {
    const UChar32 first = QStringView(text).mid(begin, 2).toUcs4().front();
    switch (u_getIntPropertyValue(first, UCHAR_EAST_ASIAN_WIDTH)) {
    case U_EA_WIDE:
    case U_EA_FULLWIDTH:
        return 2;
    default:
        return 1;
    }
}

// What may be shown of a text, taken character by character: so many columns, of which so many
// characters may end a line.
class Allowance {
public:
    Allowance(const QString& text, qsizetype columns, qsizetype lineEnds)
        : m_text(text), m_columns(columns), m_lineEnds(lineEnds) {}

    bool operator()(qsizetype begin, qsizetype) {
        const qsizetype columns = columnsOf(m_text, begin);
        if (columns > m_columns)
            return false;
        if (endsLine(m_text.at(begin))) {
            if (m_lineEnds <= 0)
                return false;
            --m_lineEnds;
        }
        m_columns -= columns;
        return true;
    }

private:
    const QString& m_text;
    qsizetype m_columns;
    qsizetype m_lineEnds;
};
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

QString shortenedInTheMiddle(const QString& text, int columns, int lines, int units) {
    if (text.size() <= units &&
        takeCharacters(text, 0, text.size(), Allowance(text, columns, lines - 1)) == text.size())
        return text;
    // The line of the "…" is one of the `lines`: the rest of their breaks go to the start and the end.
    const qsizetype headBreaks = (lines - 1) / 2;
    const qsizetype tailBreaks = (lines - 1) - headBreaks;
    const qsizetype headMost = columns / 2;
    const qsizetype tailMost = columns - headMost;
    const qsizetype headUnits = units / 2;
    const qsizetype tailUnits = units - headUnits;
    const qsizetype head = takeCharacters(text, 0, headUnits, Allowance(text, headMost, headBreaks));
    const qsizetype tail = takeCharacters(text, text.size(), std::max(head, text.size() - tailUnits),
                                          Allowance(text, tailMost, tailBreaks));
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

#include "gui/core/BoundedText.h"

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

// Where the end of `text` can be taken apart into its characters on its own, as the whole text would be:
// the last place at or before `before` that follows an ASCII character, after which no character's
// joining looks back (no flag's pair, emoji sequence, mark or conjunct goes on across one). Sought over
// a few pages of text; the start of the text where there is none.
qsizetype independentStart(const QString& text, qsizetype before) {
    const qsizetype searched = 4096;
    for (qsizetype at = before; at > 0 && at > before - searched; --at) {
        if (text.at(at - 1).unicode() < 0x80)
            return at;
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

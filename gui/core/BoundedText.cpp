#include "gui/core/BoundedText.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTextBoundaryFinder>
#include <vector>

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

QString shortenedInTheMiddle(const QString& text, int characters, int lines) {
    // Where each character begins, and the end.
    std::vector<qsizetype> starts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = 0; at >= 0 && at < text.size(); at = finder.toNextBoundary())
        starts.push_back(at);
    const qsizetype count = qsizetype(starts.size());
    starts.push_back(text.size());
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < count; ++i)
        breaks += endsLine(text.at(starts[i])) ? 1 : 0;
    if (count <= characters && breaks < lines)
        return text;
    // The line of the "…" is one of the `lines`: the rest of their breaks go to the start and the end.
    const qsizetype headBreaks = (lines - 1) / 2;
    const qsizetype tailBreaks = (lines - 1) - headBreaks;
    const qsizetype headMost = characters / 2;
    const qsizetype tailMost = characters - headMost;
    qsizetype head = 0;
    for (qsizetype seen = 0; head < headMost; ++head) {
        if (endsLine(text.at(starts[head])) && ++seen > headBreaks)
            break;
    }
    qsizetype tail = count; // the first character of the end shown
    for (qsizetype seen = 0; count - tail < tailMost && tail > head; --tail) {
        if (endsLine(text.at(starts[tail - 1])) && ++seen > tailBreaks)
            break;
    }
    return text.left(starts[head]) + kEllipsis + text.mid(starts[tail]);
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

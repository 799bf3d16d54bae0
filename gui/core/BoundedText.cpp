#include "gui/core/BoundedText.h"

#include <QCoreApplication>
#include <QLocale>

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

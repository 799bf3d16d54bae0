/*
 * Prepares the texts shown for downloads: wrapped and escaped tooltips, sizes, dates and
 * translated messages. Sizes arrive as decimal byte counts in text and are converted with
 * 1024-based units. The message functions return their bracketed placeholders unfilled, for the
 * caller to replace.
 */
#include "gui/core/DownloadTexts.h"

#include <QCoreApplication>
#include <cmath>

#include "gui/core/BoundedText.h"

namespace ZorivanLorix {

// The width is where the search for a blank starts, not a maximum. With width 10, "alpha beta
// gamma delta" breaks after the blank at index 10, giving "alpha beta " and "gamma delta"; a long
// word runs past the width.
void wrapText(QString& text, int width) {
    // Each line's search runs to the text's end and each break moves the rest: a description of 4 MB
    // took 14 s. A tooltip shows no more than its cap of it.
    text = cutToCap(text, kToolTipTextCap);
    const QChar lineBreak(QLatin1Char('\n'));
    const QChar blank(QLatin1Char(' '));
    const int last = static_cast<int>(text.length()) - 1;
    int limit = width;
    const int firstBreak = static_cast<int>(text.indexOf(lineBreak));
    if (firstBreak >= 0 && firstBreak < limit)
        limit = firstBreak;
    int from = 0;
    while (limit < last) {
        const int nl = static_cast<int>(text.indexOf(lineBreak, from));
        const int bl = static_cast<int>(text.indexOf(blank, limit));
        if (bl < 0)
            break;
        int cut = bl;
        // A line break already there before the next blank is used as it is, and the count starts
        // anew behind it.
        if (nl >= 0 && nl < bl) {
            cut = nl;
        } else if (cut < last) {
            text.insert(cut + 1, lineBreak);
        }
        limit = width + cut + 1;
        // After an insertion this is the position of the new break, which the next round then
        // finds as an existing one.
        from = cut + 1;
    }
    // One pass is not enough: three breaks in a row become two. Once runs are collapsed, at most
    // one break is left at either end to remove.
    while (text.contains(QStringLiteral("\n\n")))
        text.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
    if (text.startsWith(lineBreak))
        text.remove(0, 1);
    if (text.endsWith(lineBreak))
        text.chop(1);
}

// Text that is no whole number gives "0.00"; "1572864" gives "1.50".
QString formatMegabytesDecimal(const QString& bytes) {
    bool ok = false;
    const qlonglong value = bytes.toLongLong(&ok);
    return QString::asprintf("%.2f", ok ? static_cast<double>(value) / 1048576.0 : 0.0);
}

// The download controller's texts keep its context wherever they are shown.
QString memoryAvailableText() {
    // Translations are looked up by context and exact source text, so changing either loses the
    // translation.
    return QCoreApplication::translate("ZorivanLorix::DownloadContentController",
                                       "1222||Memory available after installation: [FreeMemory] MB");
}

QString memoryMissingText() {
    return QCoreApplication::translate("ZorivanLorix::DownloadContentController",
                                       "1224||Memory missing: [MissingSpace] MB");
}

QString integrityTestActivatedText() {
    return QCoreApplication::translate("ZorivanLorix::DownloadContentController",
                                       "1830||Integrity test is activated");
}

double totalUncompressedSize(const QVector<DownloadPackage_T>& packages) {
    double total = 0;
    for (const DownloadPackage_T& package : packages) {
        bool ok = false;
        const qulonglong size = package.fileSizeUncompressed.toULongLong(&ok);
        // A size that cannot be read adds nothing to the total.
        if (ok)
            total += static_cast<double>(size);
    }
    return total;
}

QString datePart(const QString& dateTime) {
    const int cut = static_cast<int>(dateTime.indexOf(QLatin1Char('T')));
    return cut < 0 ? dateTime : dateTime.left(cut);
}

QString plainToolTipText(const QString& text) {
    if (text.isEmpty())
        return text;
    // Escaping follows the bounding, so a cut cannot split an entity, and precedes the inserted
    // tags, which would otherwise be shown as text.
    QString escaped = boundedForLayout(text, kToolTipTextCap).toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<p style='white-space:pre-wrap'>") + escaped + QStringLiteral("</p>");
}

QString cutSizeText(double bytes, const QString& megabytePattern, const QString& kilobytePattern) {
    const double megabytes = bytes / 1048576.0;
    const bool inMegabytes = megabytes > 1;
    // Cuts to two decimals instead of rounding: 1600000 bytes give 1.52. Exactly 1048576 bytes is
    // not above 1 MB and so shows as 1024 in the kilobyte pattern.
    const double value = std::floor((inMegabytes ? megabytes : bytes / 1024.0) * 100) / 100;
    QString pattern = inMegabytes ? megabytePattern : kilobytePattern;
    return pattern.replace(QStringLiteral("[Size]"), QString::number(value, 'g', 6));
}

} // namespace ZorivanLorix

#pragma once
// Texts of the download pages that several layers build: line breaking of server descriptions,
// megabytes with two decimals and three translated texts (their placeholders are the caller's to fill).

#include <QString>
#include <QVector>

#include "gui/core/DownloadPackage.h"

namespace ZorivanLorix {

// Inserts line breaks after blanks so that the lines stay near `width` characters; doubled, one
// leading and one trailing line break go. Its texts are shown as tooltips: a text longer than
// kToolTipTextCap is cut there first (cutToCap).
void wrapText(QString& text, int width);
// A byte count (decimal text) as megabytes with exactly two decimals; "0.00" for a text that is no number.
QString formatMegabytesDecimal(const QString& bytes);
QString memoryAvailableText();
QString memoryMissingText();
QString integrityTestActivatedText();

// The sum of the packages' uncompressed sizes in bytes; a size that is no number counts 0.
double totalUncompressedSize(const QVector<DownloadPackage_T>& packages);
// A byte count in one of two translated patterns ("[Size] MB" above one mebibyte, else "[Size] KB"),
// the number cut (not rounded) to two decimals and written without trailing zeros.
// The date of an ISO date-time: the text before its "T", or the whole text.
QString datePart(const QString& dateTime);
// A server text as a tooltip that shows it as it is: no markup, its line breaks kept, bounded for the
// tooltip's layout (boundedForLayout, to kToolTipTextCap).
QString plainToolTipText(const QString& text);
QString cutSizeText(double bytes, const QString& megabytePattern, const QString& kilobytePattern);

} // namespace ZorivanLorix

#pragma once
// Texts of the download pages that several layers build: line breaking of server descriptions,
// megabytes with two decimals and three translated texts (their placeholders are the caller's to fill).

#include <QString>

namespace ZorivanLorix {

// Inserts line breaks after blanks so that the lines stay near `width` characters; doubled, one
// leading and one trailing line break go.
void wrapText(QString& text, int width);
// A byte count (decimal text) as megabytes with exactly two decimals; "0.00" for a text that is no number.
QString formatMegabytesDecimal(const QString& bytes);
QString memoryAvailableText();
QString memoryMissingText();
QString integrityTestActivatedText();

} // namespace ZorivanLorix

#pragma once
// The encodings of one byte per character whose first 128 bytes are ASCII's: ISO-8859-1 to -16 (there is
// no -12), windows-1250 to -1258 and US-ASCII. In each of them every character that XML markup is made
// of is the ASCII byte it is in UTF-8, and no other byte stands for one of them, so a text in one of
// them is read safely once decoded. They are decoded here, by the C library's converter, which knows
// them all whatever Qt was built with (Qt's own decoder knows none but Latin-1 without ICU).

#include <QByteArray>
#include <QByteArrayView>

namespace ZorivanLorix {

// The converter's name of the encoding a document declares under `declared` (the IANA name in any case,
// or a common alias: "latin1", "ascii", "cp1252", "iso8859-2", "iso_8859-2"); empty for any other
// encoding, UTF-8 included.
QByteArray oneByteEncoding(QByteArrayView declared);

// `bytes`, in the encoding `converterName` (an answer of oneByteEncoding), as UTF-8. False when a byte
// stands for no character in it (or the C library lacks the encoding); `utf8` is then empty.
bool decodeToUtf8(const QByteArray& converterName, QByteArrayView bytes, QByteArray& utf8);

} // namespace ZorivanLorix

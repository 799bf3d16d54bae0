#pragma once
// File names as the disk has them. A name need not be UTF-8: the GUI and the back end agree to keep each
// byte that is not part of a UTF-8 sequence as the private-use character U+F700 + byte (U+F780..U+F7FF),
// so the name travels as valid text in the documents and comes back to the very same bytes. A UTF-8 name
// keeps its text; only a character of that private range in a name is itself carried byte by byte.

#include <QByteArray>
#include <QString>

namespace ZorivanLorix {

QString diskNameText(const QByteArray& bytes);
// The bytes of a text made by diskNameText (a UTF-8 text for any other).
QByteArray diskNameBytes(const QString& text);
// For the eye, and for a name made on a device: each kept byte read as the Latin-1 character it is.
QString readableDiskName(const QString& text);
// Whether anything is at the path, looked for by the path's bytes.
bool diskPathExists(const QString& path);

} // namespace ZorivanLorix

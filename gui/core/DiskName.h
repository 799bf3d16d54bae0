#pragma once
// File names as the disk has them. A name need not be UTF-8: the GUI and the back end agree to keep each
// byte that is not part of a UTF-8 sequence as the private-use character U+F700 + byte (U+F780..U+F7FF),
// so the name travels as valid text in the documents and comes back to the very same bytes. A UTF-8 name
// keeps its text; only a character of that private range in a name is itself carried byte by byte.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace ZorivanLorix {

QString diskNameText(const QByteArray& bytes);
// The bytes of a text made by diskNameText (a UTF-8 text for any other).
QByteArray diskNameBytes(const QString& text);
// For the eye, and for a name made on a device: each kept byte read as the Latin-1 character it is.
QString readableDiskName(const QString& text);
// Whether anything is at the path, looked for by the path's bytes.
bool diskPathExists(const QString& path);
// A path as a file dialog shows it back as the disk has it. The dialog reads every name as UTF-8 and
// shows each byte it cannot read as U+FFFD, a path that names nothing; each part of the path that is not
// found by its bytes is looked up among its folder's entries that the dialog shows the same. A part that
// none or more than one entry matches stays as given, so the path still names nothing.
QString diskPathOfShown(const QString& path);

} // namespace ZorivanLorix

#pragma once
// The placeholders of the error catalogue, read where they are written (the catalogue's own file). A
// lookup fills each placeholder with its value or leaves it out, so a test that looks at the catalogue's
// words with their placeholders gives every placeholder its own name as its value, and reads the text
// without the isolates that set a value apart.

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include "gui/core/Constants.h"
#include "gui/errors/ErrorCode.h"

namespace ZorivanLorix {

// The names ("FILE", "backupName", …) of the catalogue's placeholders, each once. The catalogue is a
// resource of the errors library, registered when the first ErrorDataReader is made.
inline QStringList cataloguePlaceholderNames() {
    QFile file(QStringLiteral(":/errors/ErrorCatalogue.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression placeholder(QStringLiteral("\\[([A-Za-z_]+)\\]"));
    QStringList names;
    const QString text = QString::fromUtf8(file.readAll());
    for (auto found = placeholder.globalMatch(text); found.hasNext();)
        names << found.next().captured(1);
    names.removeDuplicates();
    return names;
}

// Every placeholder of the catalogue filled with its own name in brackets ("FILE" with "[FILE]"), but those
// whose value says why a job failed (kStatusCauseKeys): given, they choose the window of that cause in place
// of the code's own.
inline ErrorParameters placeholdersByTheirNames() {
    ErrorParameters parameters;
    for (const QString& name : cataloguePlaceholderNames())
        if (!kStatusCauseKeys.contains(name))
            parameters[name] = QLatin1Char('[') + name + QLatin1Char(']');
    return parameters;
}

// The text without the isolates (U+2068 … U+2069) that set its values apart.
inline QString withoutIsolates(QString text) {
    text.remove(QChar(0x2068));
    text.remove(QChar(0x2069));
    return text;
}

} // namespace ZorivanLorix

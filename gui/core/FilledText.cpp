#include "gui/core/FilledText.h"

#include "gui/core/IsolatedText.h"

namespace ZorivanLorix {

namespace {
QString formed(const QString& value, TextForm form) {
    switch (form) {
    case TextForm::Plain:
        return isolatedText(value);
    case TextForm::Markup:
        return isolatedText(value.toHtmlEscaped());
    case TextForm::Log:
        return value;
    }
    return value;
}

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The size of the placeholder of the program's own that begins at `at` ("[FILE]", "[product name]": in
// brackets, a letter followed by letters, digits, "_" and blanks), or 0 where none begins there.
qsizetype ownPlaceholderAt(const QString& text, qsizetype at) {
    if (text.at(at) != QLatin1Char('[') || at + 1 >= text.size() || !isAsciiLetter(text.at(at + 1)))
        return 0;
    for (qsizetype i = at + 2; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(']'))
            return i + 1 - at;
        if (!isAsciiLetter(c) && (c < QLatin1Char('0') || c > QLatin1Char('9')) && c != QLatin1Char('_') &&
            c != QLatin1Char(' '))
            return 0;
    }
    return 0;
}
} // namespace

QString filledText(const QString& text, const QList<TextValue>& values, TextForm form,
                   Qt::CaseSensitivity placeholderCase) {
    QList<QString> shown;
    shown.reserve(values.size());
    for (const TextValue& value : values)
        shown.append(formed(value.value, form));
    QString filled;
    filled.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        bool replaced = false;
        for (qsizetype i = 0; i < values.size() && !replaced; ++i) {
            const QString& placeholder = values.at(i).placeholder;
            if (placeholder.isEmpty() ||
                QStringView(text).mid(at, placeholder.size()).compare(placeholder, placeholderCase) != 0)
                continue;
            filled += shown.at(i);
            at += placeholder.size();
            replaced = true;
        }
        if (replaced)
            continue;
        // A placeholder whose value is missing shows as empty, never by its name.
        if (const qsizetype unfilled = ownPlaceholderAt(text, at))
            at += unfilled;
        else
            filled += text.at(at++);
    }
    return filled;
}

} // namespace ZorivanLorix

/*
 * Fills placeholders in one left-to-right pass over the text, with each value put into its form
 * once beforehand. Output is not rescanned: in Log form, "%1 %2" with values "%2" and "b" gives
 * "%2 b".
 */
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
        // With "%1" listed before "%10", the text "%10" becomes the first value followed by "0".
        for (qsizetype i = 0; i < values.size() && !replaced; ++i) {
            const QString& placeholder = values.at(i).placeholder;
            // An empty placeholder would match everywhere without advancing `at`, so the loop
            // would never end.
            if (placeholder.isEmpty() ||
                QStringView(text).mid(at, placeholder.size()).compare(placeholder, placeholderCase) != 0)
                continue;
            filled += shown.at(i);
            at += placeholder.size();
            replaced = true;
        }
        if (!replaced)
            filled += text.at(at++);
    }
    return filled;
}

} // namespace ZorivanLorix

#pragma once
// What a shortened or broken text must never show: a replacement character or half of a surrogate pair.

#include <QString>

namespace ZorivanLorix {

// Whether the text holds a replacement character or half of a surrogate pair.
inline bool partsACharacter(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QChar(0xFFFD) || c.isLowSurrogate())
            return true;
        if (c.isHighSurrogate()) {
            if (i + 1 == text.size() || !text.at(i + 1).isLowSurrogate())
                return true;
            ++i;
        }
    }
    return false;
}

} // namespace ZorivanLorix

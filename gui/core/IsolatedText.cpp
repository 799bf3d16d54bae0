/*
 * Wraps each paragraph of a value in its own isolate, after dropping the direction controls it
 * brought along, and builds the line break that keeps such isolates balanced when a text is split.
 * Both functions take a paragraph separator as the end of what is open, so the count made for a
 * break fits the wrapped text.
 */
#include "gui/core/IsolatedText.h"

namespace ZorivanLorix {

namespace {
const QChar kFirstStrongIsolate(0x2068);
const QChar kPopDirectionalIsolate(0x2069);

// The explicit formatting characters: the embeddings and overrides with their end, the isolates with
// theirs.
bool isExplicitDirectionControl(QChar c) {
    switch (c.direction()) {
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

bool beginsIsolate(QChar c) {
    return c.direction() == QChar::DirLRI || c.direction() == QChar::DirRLI || c.direction() == QChar::DirFSI;
}
} // namespace

QString isolatedText(const QString& value) {
    QString isolated;
    isolated.reserve(value.size() + 2);
    bool open = false;
    for (const QChar c : value) {
        if (isExplicitDirectionControl(c))
            continue;
        // An isolate ends with its paragraph: each paragraph of the value gets its own.
        if (c.direction() == QChar::DirB) {
            // "a\nb" becomes FSI a PDI, "\n", FSI b PDI; an empty paragraph gets no isolate.
            if (open)
                isolated += kPopDirectionalIsolate;
            open = false;
        } else if (!open) {
            isolated += kFirstStrongIsolate;
            open = true;
        }
        isolated += c;
    }
    if (open)
        isolated += kPopDirectionalIsolate;
    return isolated;
}

QString lineBreakAt(const QString& text, qsizetype position) {
    int open = 0;
    for (qsizetype i = 0; i < position && i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A PDI with nothing open is ignored, so the depth never falls below zero.
        if (beginsIsolate(c))
            ++open;
        else if (c.direction() == QChar::DirPDI && open > 0)
            --open;
        else if (c.direction() == QChar::DirB)
            open = 0;
    }
    // At depth 1 this is PDI, "\n", FSI; at depth 0 a plain "\n".
    return QString(open, kPopDirectionalIsolate) + QLatin1Char('\n') + QString(open, kFirstStrongIsolate);
}

} // namespace ZorivanLorix

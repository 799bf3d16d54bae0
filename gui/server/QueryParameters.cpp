/*
 * Collects the name=value pairs of one request and writes them out in two forms, the query itself
 * and a masked text for the log. The add methods encode at the time of the call, so encoded() and
 * logText() only join what m_pairs holds, in call order and with repeated names kept.
 */
#include "gui/server/QueryParameters.h"

#include <QUrl>

#include "gui/core/Constants.h"

namespace ZorivanLorix {

namespace {
// Matches anywhere in the name and in either letter case: "oldPassword" is masked just as
// "password" is.
bool isSecret(const QByteArray& name) {
    const QByteArray lower = name.toLower();
    return lower.contains("password");
}
} // namespace

void QueryParameters::addPlain(const QString& name, const QString& value) {
    m_pairs.append({name.toLatin1(), value.toLatin1()});
}

void QueryParameters::addEncoded(const QString& name, const QString& value) {
    m_pairs.append({QUrl::toPercentEncoding(name), QUrl::toPercentEncoding(value)});
}

void QueryParameters::addRaw(const QString& name, const QByteArray& value) {
    m_pairs.append({QUrl::toPercentEncoding(name), value});
}

void QueryParameters::addEntries(const QMap<QString, QString>& entries, bool fileNameAsBase64) {
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        if (fileNameAsBase64 && it.key() == kFileNameKey)
            addRaw(it.key(), it.value().toUtf8().toBase64());
        else
            addEncoded(it.key(), it.value());
    }
}

QByteArray QueryParameters::encoded() const {
    QByteArray text;
    for (const auto& pair : m_pairs) {
        if (!text.isEmpty())
            text += '&';
        text += pair.first + '=' + pair.second;
    }
    return text;
}

QString QueryParameters::logText() const {
    QByteArray text("?");
    for (const auto& pair : m_pairs) {
        // The leading "?" already counts as one character, so only a size above 1 means a pair
        // stands before this one.
        if (text.size() > 1)
            text += '&';
        text += pair.first + '=' + (isSecret(pair.first) ? QByteArray("***") : pair.second);
    }
    return QString::fromLatin1(text);
}

} // namespace ZorivanLorix

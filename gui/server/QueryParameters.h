#pragma once
// The parameters of one account-server request in the order they are sent, already encoded, and the
// text the log shows of them (secrets masked).

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace ZorivanLorix {

class QueryParameters {
public:
    // "cmd": its values are plain ASCII letters and go as they are.
    void addPlain(const QString& name, const QString& value);
    // Percent-encoding of the value's UTF-8 bytes; only A-Z a-z 0-9 - . _ ~ stay as they are.
    void addEncoded(const QString& name, const QString& value);
    // Bytes that go exactly as given (the base64 "fileName" of a client event).
    void addRaw(const QString& name, const QByteArray& value);
    // The caller's entries, in ascending key order, names and values encoded. Unless the event is
    // feedback, a client event's "fileName" goes as unescaped base64 of its UTF-8 bytes, which the
    // peer reads that way.
    void addEntries(const QMap<QString, QString>& entries, bool fileNameAsBase64);

    // name=value pairs joined by "&".
    QByteArray encoded() const;
    // "?" + the pairs, with the value of every password shown as "***".
    QString logText() const;

private:
    QList<QPair<QByteArray, QByteArray>> m_pairs;
};

} // namespace ZorivanLorix

/*
 * Finds a display name for the running system by trying os-release files in order and taking the
 * first non-empty PRETTY_NAME, with a fixed text as the last resort.
 */
#include "gui/core/WindowsVersionName.h"

#include <QFile>
#include <QStringList>

namespace ZorivanLorix {

namespace {
// PRETTY_NAME's value with the shell quoting os-release allows taken off; empty when absent.
QString prettyName(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QByteArray key("PRETTY_NAME=");
    while (!file.atEnd()) {
        QByteArray line = file.readLine(4096).trimmed();
        if (!line.startsWith(key))
            continue;
        QString value = QString::fromUtf8(line.mid(key.size()));
        // The length check keeps a lone quote, which both starts and ends the value, from counting
        // as a pair.
        if (value.size() >= 2 &&
            (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))) &&
            value.endsWith(value.at(0)))
            value = value.mid(1, value.size() - 2);
        value.remove(QLatin1Char('\\'));
        // The first matching line ends the search in this file; if its value is empty, the caller
        // tries the next path.
        return value.trimmed();
    }
    return QString();
}
} // namespace

QString windowsVersionName() {
    return windowsVersionName({QStringLiteral("/etc/os-release"), QStringLiteral("/usr/lib/os-release")});
}

QString windowsVersionName(const QStringList& osReleasePaths) {
    for (const QString& path : osReleasePaths) {
        const QString name = prettyName(path);
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("not detected");
}

} // namespace ZorivanLorix

#include "gui/core/ShownOrigin.h"

#include <QByteArray>
#include <QChar>
#include <QLatin1String>
#include <QList>
#include <QStringList>
#include <algorithm>
#include <iterator>

namespace ZorivanLorix {

namespace {

const QLatin1String kAcePrefix("xn--");

// Cyrillic letters that, lower-case as every host is, pass for Latin ones.
const char32_t kLatinLookAlikes[] = {
    0x0430, // а
    0x0433, // г
    0x0435, // е
    0x043A, // к
    0x043E, // о
    0x043F, // п
    0x0440, // р
    0x0441, // с
    0x0443, // у
    0x0445, // х
    0x044A, // ъ
    0x044C, // ь
    0x0455, // ѕ
    0x0456, // і
    0x0458, // ј
    0x0461, // ѡ
    0x0475, // ѵ
    0x04BB, // һ
    0x04BD, // ҽ
    0x04CF, // ӏ
    0x0501, // ԁ
    0x051B, // ԛ
    0x051D, // ԝ
};

// Whether a label may show in Unicode. A reader tells a label from another by its letters, and two
// labels of one look need not be of one script: a Cyrillic "і" in a Latin name, or a name all of
// Cyrillic letters that look Latin, reads as the Latin name of another host. So a label shows in Unicode
// only when all its letters are of one script, beside ASCII digits, hyphens and the marks that join a
// letter (script Inherited), and when it is not a Cyrillic one made of Latin look-alikes only; any other
// character (a symbol, a punctuation sign such as a fraction slash that reads as "/", a letter of no
// script) keeps the label in its ASCII form. That form names the host exactly, only less readably.
bool readsAsItIs(const QString& label) {
    QChar::Script script = QChar::Script_Unknown;
    bool onlyLookAlikes = true;
    for (const char32_t c : label.toUcs4()) {
        if ((c >= U'0' && c <= U'9') || c == U'-')
            continue;
        const QChar::Script of = QChar::script(c);
        if (of == QChar::Script_Inherited)
            continue;
        if (of == QChar::Script_Common || of == QChar::Script_Unknown ||
            (script != QChar::Script_Unknown && of != script))
            return false;
        script = of;
        onlyLookAlikes = onlyLookAlikes && std::find(std::begin(kLatinLookAlikes), std::end(kLatinLookAlikes),
                                                     c) != std::end(kLatinLookAlikes);
    }
    return !(script == QChar::Script_Cyrillic && onlyLookAlikes);
}

// A label of the ASCII form as it shows. One that does not decode, or does not encode back to itself,
// is no Unicode name and shows as it is.
QString shownLabel(const QString& label) {
    if (!label.startsWith(kAcePrefix))
        return label;
    const QString unicode = QUrl::fromAce(label.toLatin1(), QUrl::IgnoreIDNWhitelist);
    if (unicode.isEmpty() || QUrl::toAce(unicode, QUrl::IgnoreIDNWhitelist) != label.toLatin1() ||
        !readsAsItIs(unicode))
        return label;
    return unicode;
}

// The end of a long host behind "…": whole labels, at least the last two (with a trailing dot, which
// ends no further label), and more of them as long as they fit under the cap.
QString cutAtStart(const QString& host) {
    if (host.size() <= kShownHostCap)
        return host;
    const QStringList labels = host.split(QLatin1Char('.'));
    const qsizetype kept = labels.last().isEmpty() ? 3 : 2;
    if (labels.size() <= kept)
        return host;
    QString end = labels.mid(labels.size() - kept).join(QLatin1Char('.'));
    for (qsizetype i = labels.size() - kept - 1; i >= 0; --i) {
        if (1 + labels[i].size() + 1 + end.size() > kShownHostCap)
            break;
        end = labels[i] + QLatin1Char('.') + end;
    }
    return QChar(0x2026) + end;
}

// The port a scheme's address has when it names none.
int defaultPort(const QString& scheme) {
    if (scheme == QLatin1String("http"))
        return 80;
    if (scheme == QLatin1String("https"))
        return 443;
    return -1;
}

} // namespace

QString shownHost(const QString& host) {
    if (host.contains(QLatin1Char(':')))
        return QLatin1Char('[') + host + QLatin1Char(']');
    const QByteArray ace = QUrl::toAce(host, QUrl::IgnoreIDNWhitelist);
    if (ace.isEmpty())
        return cutAtStart(host);
    QStringList labels = QString::fromLatin1(ace).split(QLatin1Char('.'));
    for (QString& label : labels)
        label = shownLabel(label);
    return cutAtStart(labels.join(QLatin1Char('.')));
}

QString shownOrigin(const QUrl& address) {
    const QUrl origin = address.scheme() == QLatin1String("blob") ? QUrl(address.path()) : address;
    const QString host = origin.host(QUrl::FullyEncoded);
    if (host.isEmpty())
        return {};
    const int port = origin.port();
    if (port < 0 || port == defaultPort(origin.scheme()))
        return shownHost(host);
    return shownHost(host) + QLatin1Char(':') + QString::number(port);
}

} // namespace ZorivanLorix

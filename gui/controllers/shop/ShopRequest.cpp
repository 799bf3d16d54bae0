/*
 * Builds the shop's web addresses and a form of them for the log, keeping no state between calls.
 * customShopPageAddress turns a start file's path into a page address and falls back to the start
 * page. shopRequestAddress appends the sign-in parameters to a page address, and
 * shopRequestLogText masks the values of such a request.
 */
#include "gui/controllers/shop/ShopRequest.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include "gui/core/SettingsRecords.h"

namespace ZorivanLorix {

const char kShopPagePath[] = "/lorix/index.html";

namespace {
QString encoded(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
} // namespace

QUrl shopRequestAddress(const QUrl& page, const UserSettingsRecord& settings, const QString& registrationId,
                        const std::map<QString, QString>& extras) {
    // The query is assembled as already encoded text: a page with a=1 gives a=1&state=VALIDATE and
    // so on, and a password a&b goes in as a%26b, so it does not split into two parameters.
    QString query = page.query(QUrl::FullyEncoded);
    const auto add = [&query](const QString& name, const QString& value) {
        if (!query.isEmpty())
            query += QLatin1Char('&');
        query += name + QLatin1Char('=') + value;
    };
    add(QStringLiteral("state"), QStringLiteral("VALIDATE"));
    add(QStringLiteral("email"), encoded(settings.user));
    add(QStringLiteral("password"), encoded(settings.password));
    add(QStringLiteral("registrationId"), encoded(registrationId));
    add(QStringLiteral("siteLocale"), encoded(settings.languageToken + QLatin1Char('_') + settings.country));
    for (const auto& extra : extras)
        add(encoded(extra.first), encoded(extra.second));
    QUrl address(page);
    address.setQuery(query, QUrl::StrictMode);
    return address;
}

QUrl customShopPageAddress(const QString& site, const QString& startFileUrl) {
    const QUrl start(site + QLatin1String(kShopPagePath));
    if (startFileUrl.isEmpty())
        return start;
    static const QRegularExpression unsafe(QStringLiteral("//|@|\\\\|[\\x00-\\x1f\\x7f]"));
    // The leading slash keeps the file's text from running on into the site's host name. For
    // instance /lorix/a.html passes this test, while a.html and /a//b both give the start page.
    if (!startFileUrl.startsWith(QLatin1Char('/')) || startFileUrl.contains(unsafe))
        return start;
    const QUrl page(site + startFileUrl, QUrl::StrictMode);
    const QUrl base(site);
    if (!page.isValid() || page.scheme() != base.scheme() || page.host() != base.host() ||
        page.port() != base.port() || !page.userInfo().isEmpty())
        return start;
    return page;
}

QString shopRequestLogText(const QUrl& request) {
    // The query carries the account (e-mail and password): the log names its parameters only.
    QUrlQuery query(request);
    // Only the values are replaced: state=VALIDATE&email=x becomes state=***&email=***, so the log
    // still tells which parameters were sent and in what order.
    QList<QPair<QString, QString>> masked = query.queryItems();
    for (QPair<QString, QString>& item : masked)
        item.second = QStringLiteral("***");
    query.setQueryItems(masked);
    QUrl shown(request);
    shown.setQuery(query);
    return shown.toString(QUrl::FullyEncoded);
}

} // namespace ZorivanLorix

// The shop's addresses: the signed-in request's query, the start file's page below the site, and the
// request as the log shows it.
#include <gtest/gtest.h>

#include <QUrlQuery>

#include "gui/controllers/shop/ShopRequest.h"
#include "gui/core/SettingsRecords.h"

namespace ZorivanLorix {
namespace {

TEST(ShopRequestTest, TheSignInGoesInTheQueryInItsOrderEncodedWithTheExtrasLast) {
    UserSettingsRecord settings;
    settings.user = QStringLiteral("a+b@c.d");
    // The ampersand, the space and the equals sign would each change how the query is split or
    // read, so the password must arrive as p%26w%20%3D.
    settings.password = QStringLiteral("p&w =");
    settings.languageToken = QStringLiteral("en");
    settings.country = QStringLiteral("GB");
    // The map sorts by key, so "a b" goes out before "z" although it is listed second.
    const std::map<QString, QString> extras = {{QStringLiteral("z"), QStringLiteral("1")},
                                               {QStringLiteral("a b"), QStringLiteral("x/y")}};
    const QUrl request = shopRequestAddress(QUrl(QStringLiteral("https://shop.test/site/lorix/index.html")),
                                            settings, QStringLiteral("R 7"), extras);
    EXPECT_EQ(request.toString(QUrl::FullyEncoded).toStdString(),
              "https://shop.test/site/lorix/index.html?state=VALIDATE&email=a%2Bb%40c.d&password=p%26w%20%3D"
              "&registrationId=R%207&siteLocale=en_GB&a%20b=x%2Fy&z=1");
    // Each value is masked, those of the extras included, while the address and the field names
    // stay readable.
    EXPECT_EQ(shopRequestLogText(request).toStdString(),
              "https://shop.test/site/lorix/index.html?state=***&email=***&password=***&registrationId=***"
              "&siteLocale=***&a%20b=***&z=***");
}

TEST(ShopRequestTest, AStartFilePageIsTakenOnlyAsAPathOfTheSite) {
    const QString site = QStringLiteral("https://shop.test/site");
    const QString start = site + QStringLiteral("/lorix/index.html");
    // A value is accepted only with a single leading slash, and its own query is kept. Two slashes
    // would name another host, and browsers read a backslash like a slash. An at sign, a trailing
    // line feed or a missing leading slash is refused too. A refused value gives the start page,
    // the same as an empty one.
    const struct {
        const char* url;
        QString expected;
    } rows[] = {
        {"", start},
        {"/lorix/x.html", site + QStringLiteral("/lorix/x.html")},
        {"/lorix/x.html?a=1", site + QStringLiteral("/lorix/x.html?a=1")},
        {"@evil.test/x", start},
        {"//evil.test", start},
        {"https://evil.test", start},
        {"/\\evil.test", start},
        {"/x@evil.test", start},
        {"/lorix/x.html\n", start},
        {"lorix/x.html", start},
        {".evil.test/x", start},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(customShopPageAddress(site, QString::fromLatin1(row.url)).toString().toStdString(),
                  row.expected.toStdString());
    }
}

} // namespace
} // namespace ZorivanLorix

// Where a web page's dialog says it comes from, for the addresses a real page cannot be made to give (a
// blob's address holding its maker's, a page without any host, another host or port) beside the common
// ones: the origin that asks (as ShownOrigin names it, a look-alike of the program's own servers in its
// ASCII form, a host the address parser refuses as the engine gave it), else the origin of the page the
// user opened and words that say a part of it without an address asks, never an empty title.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTranslator>

#include "gui/controllers/login/AccountWebPageDialogs.h"

namespace ZorivanLorix {
namespace {

using Dialogs = AccountWebPageDialogs;

TEST(AccountWebPageDialogsAskerTest, ADialogNamesTheOriginThatAsksOrThePagesForAPartWithoutAnAddress) {
    const QUrl shop(QStringLiteral("https://shop.example/cart?email=a%40b.c&password=s3cret"));
    const QString site = QStringLiteral("shop.example");
    const QStringList ownHosts{site, QStringLiteral("account.example")};
    const struct {
        const char* what;
        QUrl origin;
        QUrl page;
        QString site;
        QString named;
    } rows[] = {
        {"the page itself", QUrl(QStringLiteral("https://shop.example/")), shop, site, "shop.example"},
        {"the page itself, its default port written out", QUrl(QStringLiteral("https://shop.example:443/")),
         shop, site, "shop.example"},
        {"a frame of another host", QUrl(QStringLiteral("https://pay.example.net/")), shop, site,
         "pay.example.net"},
        {"a frame of another port of the shop's host", QUrl(QStringLiteral("https://shop.example:8443/")),
         shop, site, "shop.example:8443"},
        {"a frame of a host that reads as another's",
         QUrl(QStringLiteral("https://shop.xn--zorvan-rvf.com/")), shop, site, "shop.xn--zorvan-rvf.com"},
        {"a frame of a host that looks like the site's", QUrl(QStringLiteral("https://sh\u00F2p.example/")),
         shop, site, "xn--shp-dna.example"},
        {"a frame of a host the parser refuses, never the page's",
         QUrl(QStringLiteral("https://sh$op.example:8443/")), shop, site, "sh$op.example:8443"},
        {"a frame whose origin is opaque (sandboxed, data:)", QUrl(), shop, site,
         "shop.example (a part of the page without an address)"},
        {"an origin written as null", QUrl(QStringLiteral("null")), shop, site,
         "shop.example (a part of the page without an address)"},
        {"an about: frame", QUrl(QStringLiteral("about:blank")), shop, site,
         "shop.example (a part of the page without an address)"},
        {"a data: frame", QUrl(QStringLiteral("data:text/html,hi")), shop, site,
         "shop.example (a part of the page without an address)"},
        {"a blob of a host", QUrl(QStringLiteral("blob:https://cdn.example.org:8443/0b9e-41")), shop, site,
         "cdn.example.org:8443"},
        {"a blob of an opaque origin", QUrl(QStringLiteral("blob:null/0b9e-41")), shop, site,
         "shop.example (a part of the page without an address)"},
        {"a data: frame of a page on a port", QUrl(QStringLiteral("data:text/html,hi")),
         QUrl(QStringLiteral("http://127.0.0.1:45931/files/ask.html")), QStringLiteral("127.0.0.1"),
         "127.0.0.1:45931 (a part of the page without an address)"},
        {"a page without a host, in the site", QUrl(), QUrl(QStringLiteral("about:blank")), site,
         "shop.example (a part of the page without an address)"},
        {"no host anywhere", QUrl(), QUrl(QStringLiteral("about:blank")), QString(),
         "A page without an address"},
    };
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(LORIX_BUILD_DIR "/share/Lorix/lang/1.qm")));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Dialogs::Asker asker = Dialogs::asker(row.origin, row.page, row.site, ownHosts);
        EXPECT_EQ(Dialogs::logged(asker).toStdString(), row.named.toStdString());
        QCoreApplication::installTranslator(&english);
        // On the screen the host stands apart from the sentence it is put into.
        const QString part = QStringLiteral(" (a part of the page without an address)");
        const QString title = row.named.endsWith(part)
                                  ? QChar(0x2068) + row.named.chopped(part.size()) + QChar(0x2069) + part
                                  : row.named;
        EXPECT_EQ(Dialogs::title(asker).toStdString(), title.toStdString());
        QCoreApplication::removeTranslator(&english);
    }
}

} // namespace
} // namespace ZorivanLorix

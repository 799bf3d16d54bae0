/*
 * Turns plain item and package records into one XML string. A test fills the items, nests packages
 * in each, and passes the list to the inline function, which walks it in order and keeps no state
 * between calls. Fields left at their defaults are still written, so an unset date becomes an
 * empty element rather than a missing one.
 */
#pragma once
// The content list of a getContentList answer for the stand-in account server's scenario ("payload"):
// items with their packages, dates and prices, written as the server writes them.

#include <QList>
#include <QString>

namespace ZorivanLorix {

// An aggregate, so brace initialisation fills the fields in declaration order; reordering them
// would silently shift values.
struct PayloadPackage {
    QString id;
    QString name;
    QString required; // "true" or "false"
    // The uncompressed size; the archive size is derived from it unless fileSize is set.
    qint64 size = 1024;
    // A real package's values; a made-up one has half its size as archive, a dummy digest and description.
    QString md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
    QString installXML = QStringLiteral("<install/>");
    // Any negative value means unset: with size 1024 the payload then says 512. Zero counts as set
    // and is written as 0.
    qint64 fileSize = -1;
};

struct PayloadItem {
    PayloadItem(const QString& itemId, const QString& itemName) : id(itemId), name(itemName) {}
    QString id;
    QString name;
    QString purchased = QStringLiteral("true");
    QString price = QStringLiteral("0.00");
    QString description;
    QString purchaseDate;
    QString releaseDate = QStringLiteral("2012-01-01");
    QString subscription = QStringLiteral("false");
    QString subscriptionEndDate;
    QString contentVersion = QStringLiteral("2012.1");
    QList<PayloadPackage> packages;
};

inline QString contentListPayload(const QList<PayloadItem>& items) {
    // Escaping keeps text from becoming markup: the default installXML arrives as
    // &lt;install/&gt;, a string and not a child element. Names are not escaped.
    auto element = [](const char* name, const QString& text) {
        return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), text.toHtmlEscaped());
    };
    QString xml = QStringLiteral("<contentList><contentItems>");
    for (const PayloadItem& item : items) {
        QString packages;
        for (const PayloadPackage& p : item.packages)
            packages += QStringLiteral("<downloadPackage>") + element("id", p.id) + element("name", p.name) +
                        element("description", p.name + QStringLiteral(" package")) +
                        element("required", p.required) + element("fileSize", QString::number(p.fileSize < 0 ? p.size / 2 : p.fileSize)) +
                        element("fileSizeUncompressed", QString::number(p.size)) +
                        element("md5", p.md5) + element("installXML", p.installXML) +
                        QStringLiteral("</downloadPackage>");
        // The packages are already markup, so they are joined in directly; passing them through
        // element would escape their tags. The product key follows from the id: "A1" gives
        // "PK-A1".
        xml += QStringLiteral("<contentItem>") + element("id", item.id) + QStringLiteral("<productKeys>") +
               element("productKey", QStringLiteral("PK-") + item.id) + QStringLiteral("</productKeys>") +
               element("name", item.name) + element("description", item.description) +
               element("price", item.price) + element("currency", QStringLiteral("EUR")) +
               element("contentVersion", item.contentVersion) + element("displayVersion", item.contentVersion) +
               element("purchased", item.purchased) + element("map", QStringLiteral("true")) +
               element("subscription", item.subscription) + QStringLiteral("<downloadPackages>") + packages +
               QStringLiteral("</downloadPackages>") + element("purchaseDate", item.purchaseDate) +
               element("subscriptionEndDate", item.subscriptionEndDate) +
               element("releaseDate", item.releaseDate) + QStringLiteral("</contentItem>");
    }
    // An empty item list still yields a complete document, with contentItems empty.
    return xml + QStringLiteral("</contentItems><categoryItems/><additionalContent/></contentList>");
}

} // namespace ZorivanLorix

/*
 * Orders package lists, turns them into XML and picks the system proxy. The package commands sort
 * a list first and then have buildPackageSequence write it, which keeps the list order and takes
 * the fields from the caller's names. The proxy lookup is split in two, so the choice among the
 * entries works on any given list without asking the system.
 */
#include "gui/backend/PackageSequence.h"

#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QUrl>
#include <algorithm>

namespace ZorivanLorix {

namespace {

// Only the exact text "true" ranks 0; "True", "false" and an empty flag all rank 1. With just two
// ranks the comparison below stays a strict weak order, which std::stable_sort requires.
int requiredRank(const DownloadPackage_T& package) {
    return package.required == QStringLiteral("true") ? 0 : 1;
}

QString packageField(const DownloadPackage_T& package, const QString& name) {
    if (name == QStringLiteral("id"))
        return package.id;
    if (name == QStringLiteral("index"))
        return package.index;
    if (name == QStringLiteral("name"))
        return package.name;
    if (name == QStringLiteral("description"))
        return package.description;
    if (name == QStringLiteral("required"))
        return package.required;
    if (name == QStringLiteral("fileSize"))
        return package.fileSize;
    if (name == QStringLiteral("fileSizeUncompressed"))
        return package.fileSizeUncompressed;
    if (name == QStringLiteral("md5"))
        return package.md5;
    if (name == QStringLiteral("url"))
        return package.url;
    if (name == QStringLiteral("installXML"))
        return package.installXML;
    // An unknown name gives a null string, so the sequence still gets the element, with empty
    // text.
    return QString();
}

// Any address reached over plain HTTP asks the system for the proxy of ordinary web requests.
const char* const kProxyQueryAddress = "http://www.example.com/";

} // namespace

void sortRequiredFirst(QVector<DownloadPackage_T>& packages) {
    std::stable_sort(packages.begin(), packages.end(),
                     [](const DownloadPackage_T& a, const DownloadPackage_T& b) {
                         const int rankA = requiredRank(a);
                         const int rankB = requiredRank(b);
                         // The name decides only within one rank: B (true), A (false), C (true)
                         // become B, C, A. Names compare by character code, so upper case sorts
                         // before lower case.
                         if (rankA != rankB)
                             return rankA < rankB;
                         return a.name < b.name;
                     });
}

void sortByIndexText(QVector<DownloadPackage_T>& packages) {
    std::stable_sort(
        packages.begin(), packages.end(),
        [](const DownloadPackage_T& a, const DownloadPackage_T& b) { return a.index < b.index; });
}

// The nodes must come from the document they will live in, hence the parameter. The result is not
// attached yet; the caller appends it. An empty package list gives an empty PackageSequence.
QDomElement buildPackageSequence(QDomDocument& document, const QVector<DownloadPackage_T>& packages,
                                 const QStringList& childOrder) {
    QDomElement sequence = document.createElement(QStringLiteral("PackageSequence"));
    for (const DownloadPackage_T& package : packages) {
        QDomElement content = document.createElement(QStringLiteral("content"));
        for (const QString& name : childOrder) {
            QDomElement child = document.createElement(name);
            child.appendChild(document.createTextNode(packageField(package, name)));
            content.appendChild(child);
        }
        sequence.appendChild(content);
    }
    return sequence;
}

// An entry for a direct connection has no host name and is passed over, so a direct entry followed
// by a real proxy yields the proxy.
std::optional<QNetworkProxy> selectSystemProxy(const QList<QNetworkProxy>& answer) {
    for (const QNetworkProxy& proxy : answer) {
        if (!proxy.hostName().isEmpty())
            return proxy;
    }
    return std::nullopt;
}

std::optional<QNetworkProxy> systemProxy() {
    const QNetworkProxyQuery query(QUrl(QString::fromLatin1(kProxyQueryAddress)),
                                   QNetworkProxyQuery::UrlRequest);
    return selectSystemProxy(QNetworkProxyFactory::systemProxyForQuery(query));
}

} // namespace ZorivanLorix

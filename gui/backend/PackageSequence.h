#pragma once
// The package lists of the package commands: their order, the PackageSequence element built from them
// and the proxy a download goes through.

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QNetworkProxy>
#include <QStringList>
#include <QVector>
#include <optional>

#include "gui/core/DownloadPackage.h"

namespace ZorivanLorix {

// Required ("true") packages first, every other text after, then by name; equal packages keep their
// order. The designed comparison is no strict weak order once a flag is neither "true" nor "false".
void sortRequiredFirst(QVector<DownloadPackage_T>& packages);
// By index compared as text ("10" before "9"); equal indexes keep their order.
void sortByIndexText(QVector<DownloadPackage_T>& packages);

// `PackageSequence` with one `content` per package, its children the named package fields in order.
QDomElement buildPackageSequence(QDomDocument& document, const QVector<DownloadPackage_T>& packages,
                                 const QStringList& childOrder);

// The first proxy of the system's answer that names a host; none when no entry does.
std::optional<QNetworkProxy> selectSystemProxy(const QList<QNetworkProxy>& answer);
// What the system would use for an ordinary web request.
std::optional<QNetworkProxy> systemProxy();

} // namespace ZorivanLorix

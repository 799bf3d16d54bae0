#pragma once
// The rules by which the download page turns the account server's content list into its two lists:
// the order of the items, which list an item belongs to, and the texts of a row. Free of widgets, so
// the table tests run them on their own.

#include <QString>
#include <QVector>

#include "gui/core/ServerRecords.h"

namespace ZorivanLorix {

enum class DownloadListKind { Purchased, Free, None };

// True when a comes before b: purchased items by purchase date, newest first, then by name; undated
// ones after them, newest release first, then by name. Plain text comparisons of the ISO dates.
bool contentItemLessThan(const ContentItem& a, const ContentItem& b);
// A stable sort by contentItemLessThan.
void sortContentItems(QVector<ContentItem>& items);
// The price read as a number is 0. An empty price, or one that is no number, is not: such an item is
// not free, for the list as for a start file that names it.
bool priceIsZero(const QString& price);
// Purchased items; items not purchased whose price is 0; everything else is in no list.
DownloadListKind downloadListOf(const ContentItem& item);
// The row's short text: the first 100 characters and " ...". Purchased rows break their lines before
// the cut, free rows after it (so a break beyond the cut goes with it).
QString shortDescription(const ContentItem& item, DownloadListKind kind);
// The package page's short text: the first 200 characters, its line breaks made spaces, and " ...".
QString groupShortDescription(const ContentItem& item);
// The full description with its line breaks, wrapped at 100 characters.
QString moreInfoText(const ContentItem& item);
// The total of the item's packages in the list's two size patterns.
QString listSizeText(const ContentItem& item, const QString& megabytePattern, const QString& kilobytePattern);
// A subscription whose end the server's time has passed: the row only informs.
bool subscriptionEnded(const ContentItem& item, const QString& serverTime);
// Whether any package may be left out (its required is "false").
bool hasOptionalPackages(const ContentItem& item);
// The ids of all packages, in their order.
QVector<QString> allPackageIds(const ContentItem& item);
// The first item whose first product key and content version are these; -1 when none is.
int findStartFileItem(const QVector<ContentItem>& items, const QString& productKey, const QString& version);

} // namespace ZorivanLorix

/*
 * Orders the server's content items, assigns them to lists and makes their row texts, by functions
 * that keep no state between calls. Sorting rests on contentItemLessThan and the choice of list on
 * priceIsZero; the description functions edit their own copy, so the item keeps its break marks.
 * Flags arrive as text and count only when spelled exactly "true" or "false". An index from
 * findStartFileItem holds only for the order the list had at the call.
 */
#include "gui/controllers/download/DownloadListRules.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "gui/core/BoundedText.h"
#include "gui/core/DownloadTexts.h"

namespace ZorivanLorix {

namespace {
const QString kBreakMark = QStringLiteral("[BR]");
constexpr int kShortLength = 100;
constexpr int kGroupShortLength = 200;
} // namespace

bool priceIsZero(const QString& price) {
    bool ok = false;
    const double value = price.toDouble(&ok);
    return ok && value == 0;
}

bool contentItemLessThan(const ContentItem& a, const ContentItem& b) {
    const bool aDated = !a.purchaseDate.isEmpty();
    const bool bDated = !b.purchaseDate.isEmpty();
    if (aDated && bDated) {
        if (a.purchaseDate != b.purchaseDate)
            return a.purchaseDate > b.purchaseDate;
        return a.name < b.name;
    }
    // Exactly one item is dated here, so a comes first just when it is that one. Release dates are
    // compared only between two undated items.
    if (aDated != bDated)
        return aDated;
    if (a.releaseDate != b.releaseDate)
        return a.releaseDate > b.releaseDate;
    return a.name < b.name;
}

void sortContentItems(QVector<ContentItem>& items) {
    // The order is found on indexes: an item is some twenty texts, and moving thousands of them (after a
    // copy of the list the answer shares) costs more than comparing them. A list already in order is
    // left as it is.
    const QVector<ContentItem>& unsorted = items;
    QVector<int> order(unsorted.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&unsorted](int a, int b) {
        return contentItemLessThan(unsorted.at(a), unsorted.at(b));
    });
    // Indexes still rising, such as 0, 1, 2, mean nothing moved; 2, 0, 1 means the list is
    // rebuilt. Returning here leaves items unwritten, so a shared list is not detached.
    if (std::is_sorted(order.begin(), order.end()))
        return;
    QVector<ContentItem> sorted;
    sorted.reserve(unsorted.size());
    for (const int index : std::as_const(order))
        sorted.append(unsorted.at(index));
    items = std::move(sorted);
}

DownloadListKind downloadListOf(const ContentItem& item) {
    if (item.purchased == QLatin1String("true"))
        return DownloadListKind::Purchased;
    // Any other flag text, an empty one included, ends in None even at price 0.
    if (item.purchased == QLatin1String("false") && priceIsZero(item.price))
        return DownloadListKind::Free;
    return DownloadListKind::None;
}

QString shortDescription(const ContentItem& item, DownloadListKind kind) {
    QString text = item.description;
    if (kind == DownloadListKind::Purchased) {
        // Each mark becomes one character before the cut; on the other path it still counts as
        // four of the 100.
        text.replace(kBreakMark, QStringLiteral("\n"));
        return shortForm(text, kShortLength);
    }
    text = shortForm(text, kShortLength);
    return text.replace(kBreakMark, QStringLiteral("\n"));
}

QString groupShortDescription(const ContentItem& item) {
    QString text = item.description;
    return shortForm(text.replace(kBreakMark, QStringLiteral(" ")), kGroupShortLength);
}

QString moreInfoText(const ContentItem& item) {
    QString text = item.description;
    text.replace(kBreakMark, QStringLiteral("\n"));
    wrapText(text, 100);
    return text;
}

QString listSizeText(const ContentItem& item, const QString& megabytePattern,
                     const QString& kilobytePattern) {
    return cutSizeText(totalUncompressedSize(item.downloadPackages), megabytePattern, kilobytePattern);
}

bool subscriptionEnded(const ContentItem& item, const QString& serverTime) {
    // The dates are compared as text: a server time equal to the end has not ended the
    // subscription, and an empty end date counts as passed for any non-empty server time.
    return item.subscription == QLatin1String("true") && serverTime > item.subscriptionEndDate;
}

bool hasOptionalPackages(const ContentItem& item) {
    return std::any_of(item.downloadPackages.begin(), item.downloadPackages.end(),
                       [](const DownloadPackage_T& p) { return p.required == QLatin1String("false"); });
}

QVector<QString> allPackageIds(const ContentItem& item) {
    QVector<QString> ids;
    ids.reserve(item.downloadPackages.size());
    for (const DownloadPackage_T& package : item.downloadPackages)
        ids << package.id;
    return ids;
}

int findStartFileItem(const QVector<ContentItem>& items, const QString& productKey, const QString& version) {
    for (int i = 0; i < items.size(); ++i) {
        const ContentItem& item = items.at(i);
        // first() needs a non-empty list, hence the check before it. A match on a later product
        // key does not count.
        if (!item.productKeys.isEmpty() && item.productKeys.first() == productKey &&
            item.contentVersion == version)
            return i;
    }
    return -1;
}

} // namespace ZorivanLorix

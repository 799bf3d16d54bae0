/*
 * Turns each download step into one line of text for recordStandInCall(), naming the step, the
 * item's id and, where there is one, the package choice.
 */
#include "gui/shell/StandInDownloadSteps.h"

#include <QStringList>

#include "gui/core/IStatusProgress.h"
#include "gui/shell/StandInCalls.h"

namespace ZorivanLorix {

namespace {
// Joins without spaces: "a" and "b" give "a,b", and an empty choice gives an empty text.
QString listed(const QVector<QString>& texts) {
    return QStringList(texts.begin(), texts.end()).join(QLatin1Char(','));
}
} // namespace

// Both values go into one arg() call, which fills the places in a single pass, so a "%2" inside
// the id is not replaced.
void StandInDownloadSteps::checkSize(const ContentItem& item, const QVector<QString>& packageNames) {
    recordStandInCall(QStringLiteral("DownloadContentController::checkSize(%1: %2)").arg(item.id, listed(packageNames)));
}

void StandInDownloadSteps::requestContentUrl(const ContentItem& item, const QVector<QString>& packageIds) {
    recordStandInCall(
        QStringLiteral("DownloadContentController::requestContentUrl(%1: %2)").arg(item.id, listed(packageIds)));
}

void StandInDownloadSteps::install(const ContentItem& item) {
    recordStandInCall(QStringLiteral("DownloadContentController::installPackage(%1)").arg(item.id));
    // The page's Next put the wait view up for the installation that does not come.
    IStatusProgress::instance()->hideWaitView();
}

} // namespace ZorivanLorix

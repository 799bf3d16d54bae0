/*
 * Lets the user choose optional restore packages and checks the size of each choice with the back
 * end. The page's signal starts a check in SendCheckSizeCommand, the progress monitor's end signal
 * leads to SaveCheckSizeResult, and that turns the answer into a fill level or an error on the
 * page. m_pendingCheck marks the one check that may run at a time, and sizeCheckPending on the
 * view marks a check that is still due. When the choice is confirmed, the wait is cut before the
 * identifiers go out.
 */
#include "gui/controllers/restore/DrfPackagesSelectionController.h"

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>

#include "gui/backend/BackendAnswer.h"
#include "gui/controllers/FlowSteps.h"
#include "gui/controllers/download/DownloadListRules.h"
#include "gui/controllers/download/GroupSelectionStopFlag.h"
#include "gui/controllers/download/GroupSizeChecks.h"
#include "gui/core/Constants.h"
#include "gui/core/DownloadTexts.h"
#include "gui/core/ICommandManager.h"
#include "gui/core/ISettingsManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"
#include "gui/views/features/download/ProductGroupSelectionView.h"
#include "platform/StatusCauses.h"

namespace ZorivanLorix {

namespace {
const int kCheckSizeRestoreOperation = 26;
const QString kNotEnoughSpaceStat = QStringLiteral("10");

// The field is text, so a package with neither "true" nor "false" is neither optional nor
// required: it gets no row and is not added to the check as a required one.
bool isOptional(const DownloadPackage_T& package) {
    return package.required == QLatin1String("false");
}
bool isRequired(const DownloadPackage_T& package) {
    return package.required == QLatin1String("true");
}
} // namespace

DrfPackagesSelectionController::DrfPackagesSelectionController(QWidget* parentWidget)
    : QObject(parentWidget), m_parentWidget(parentWidget) {}

DrfPackagesSelectionController::~DrfPackagesSelectionController() {
    endWait();
}

void DrfPackagesSelectionController::setManagers(const ControllerPeers& managers) {
    m_peers = managers;
}

void DrfPackagesSelectionController::init() {
    // Fills in only the managers used here, and only where setManagers left them null.
    m_peers =
        m_peers.filled(ControllerPeers::Progress | ControllerPeers::Commands | ControllerPeers::Settings);
    m_view = new ProductGroupSelectionView(m_parentWidget);
    m_view->setStopFlag(groupSelectionStopFlag());
    m_sizeChecks = new GroupSizeChecks(m_view, groupSelectionStopFlag().isSet, this);
    m_view->hideDescription();
    using Self = DrfPackagesSelectionController;
    connect(m_view, &ProductGroupSelectionView::CallCheckSize_signal, this, &Self::SendCheckSizeCommand);
    connect(m_view, &ProductGroupSelectionView::RequestContentUrl_signal, this,
            &Self::EmitSelectionFinishedSignal);
    connect(m_view, &ProductGroupSelectionView::cancelSelected, this, &Self::cancelSelected);
    connect(m_view, &ProductGroupSelectionView::productGroup_hidden, this, &Self::backSelected);
    m_view->hide();
    m_initialised = true;
}

void DrfPackagesSelectionController::showPackages(const QVector<DownloadPackage_T>& packages,
                                                  const GETINFORESPONSEFORDRIVE_T* device) {
    if (!m_initialised)
        init();
    // A copy, because checks run long after this call and must not depend on the caller's pointer;
    // a null device becomes an empty record.
    m_device = device ? *device : GETINFORESPONSEFORDRIVE_T();
    m_packages = packages;
    ContentItem item;
    for (const DownloadPackage_T& package : packages) {
        if (!isOptional(package))
            continue;
        DownloadPackage_T copy = package;
        // Cleared only in the copy for the page; m_packages keeps the index for the size check.
        copy.index.clear();
        item.downloadPackages << copy;
    }
    m_view->showContentItem(item, groupShortDescription(item));
    m_view->setTitle(
        QCoreApplication::translate("ZorivanLorix::DrfPackagesSelectionController", "1739||Please select your maps"));
    m_view->showCancelButton();
}

void DrfPackagesSelectionController::HideViews() {
    if (m_view)
        m_view->hide();
}

void DrfPackagesSelectionController::abandonCheck() {
    endWait();
}

void DrfPackagesSelectionController::endWait() {
    // Harmless when nothing is waiting. The handle is emptied as well, because
    // SendCheckSizeCommand reads a set one as a check still running.
    disconnect(m_pendingCheck);
    m_pendingCheck = QMetaObject::Connection();
}

void DrfPackagesSelectionController::SendCheckSizeCommand(QString, QVector<QString> packageNames) {
    // A check that cannot run now stays due: the next tick of the size checks asks again. A close that
    // waits is settled first.
    if (m_peers.progress->isNetworkOperationRunning() || m_pendingCheck ||
        closeStopsFlow(*m_peers.progress, "the restore's size check")) {
        m_view->sizeCheckPending = true;
        return;
    }
    // Required packages count in every check, the chosen ones are added by name. With A required,
    // B and C optional and the names {C}, the check covers A and C. A name without a package is
    // skipped, and of several packages with one name the first is taken.
    QVector<DownloadPackage_T> toCheck;
    for (const DownloadPackage_T& package : m_packages) {
        if (isRequired(package))
            toCheck << package;
    }
    for (const QString& name : packageNames) {
        const auto found = std::find_if(m_packages.begin(), m_packages.end(),
                                        [&name](const DownloadPackage_T& package) { return package.name == name; });
        if (found != m_packages.end())
            toCheck << *found;
    }
    m_peers.commands->checkSizeRestoreDevice(toCheck, m_device);
    // With a status other than zero no wait is set up; the check stays due instead.
    if (m_peers.commands->getStatus()) {
        m_view->sizeCheckPending = true;
        return;
    }
    // Connected before the operation starts, so that an end reported at once is not missed.
    m_pendingCheck = connect(m_peers.progress, &IStatusProgress::operationFinish_signal, this,
                             &DrfPackagesSelectionController::SaveCheckSizeResult);
    m_peers.progress->startOperation(kCheckSizeRestoreOperation, QString());
}

void DrfPackagesSelectionController::SaveCheckSizeResult() {
    // The signal reports the end of any operation, so the wait is cut first; a later operation's
    // end must not be read as a size check.
    endWait();
    try {
        readCheckSizeResult();
    } catch (const boost::shared_ptr<CliException>& failure) {
        m_view->setNextDisabled(true);
        // No check follows until the choice changes again.
        m_view->sizeCheckPending = false;
        handleException(failure);
        // Only lack of space changes the memory display; other failures just block Next and are
        // reported.
        if (m_result.stat == kNotEnoughSpaceStat) {
            m_view->setMemoryUsage(static_cast<unsigned int>(-1));
            // A device whose file system cannot hold so many files lacks no bytes: no amount is missing.
            const qint64 missing = missingSpace(m_result);
            m_view->setMemoryText(
                failure->getErrorCode()->parameters.count(QLatin1String(statusCause::tooManyFiles))
                    ? QString()
                    : memoryMissingText().replace(QStringLiteral("[MissingSpace]"),
                                                  formatMegabytesDecimal(QString::number(missing))));
        }
        return;
    }
    // totalSpace is text, and an empty or unreadable one becomes 0 here.
    const qint64 total = m_device.totalSpace.toLongLong();
    const qint64 free = freeAfterInstallation(m_result);
    m_view->setMemoryUsage(static_cast<unsigned int>(memoryUsagePercent(total, free)));
    m_view->setMemoryText(memoryAvailableText().replace(QStringLiteral("[FreeMemory]"),
                                                        formatMegabytesDecimal(QString::number(free))));
}

void DrfPackagesSelectionController::checkBackendStatus() {
    BackendStatusRecord status;
    m_peers.progress->checkBackendStatus(status);
}

void DrfPackagesSelectionController::readCheckSizeResult() {
    // Emptied first, so that after a failure the caller does not see the stat of an earlier check.
    m_result = CheckSizeAnswer();
    QByteArray text;
    if (!readBackendAnswer(8, text)) {
        // Without the answer nothing is known of the space: the check failed.
        throw createClientException(makeErrorCode(CB1028), false);
    }
    // An unreadable document and an exit code other than success both lead to the status query,
    // which raises the back end's failure for SaveCheckSizeResult to catch.
    if (!readCheckSizeDocument(text, m_peers.settings->getGeneralSettings().backendBaseName, m_result) ||
        m_result.exitCode != kBackendSuccessCode)
        checkBackendStatus();
}

void DrfPackagesSelectionController::EmitSelectionFinishedSignal(QString, QVector<QString> ids) {
    // The end of a check still running must not be taken for the end of what follows the choice.
    endWait();
    m_view->hide();
    Q_EMIT SelectionFinished(ids);
}

} // namespace ZorivanLorix

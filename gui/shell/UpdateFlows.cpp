/*
 * Checks the server for a newer program version, offers it, downloads it and starts its installer,
 * and also fetches the server site. The start check waits for its answer, while the menu check
 * gets it through callbacks; both read it with tryServerGetter and show the same offer page. From
 * there installProgramUpdate, programUpdateDownloaded and programUpdateReported follow one another
 * through signals and callbacks. m_querySent links a query to the reading of its answer, so it
 * must be set for the latest query before the getter is used. A retry chosen in an error dialog
 * starts the step again from its beginning.
 */
#include "gui/shell/UpdateFlows.h"

#include "gui/core/BackendStatusRecord.h"
#include "gui/core/Constants.h"
#include "gui/core/DownloadPackage.h"
#include "gui/core/FilledText.h"
#include "gui/core/ICommandManager.h"
#include "gui/core/IQueryManager.h"
#include "gui/core/ISettingsManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/IWorkArea.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/ViewResult.h"
#include "gui/shell/InstallerStart.h"
#include "gui/shell/ShellTexts.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/features/update/UpdateSoftwareView.h"

namespace ZorivanLorix {

namespace {
// Stands in the translated download text, so translations must keep it letter for letter or the
// version number will not appear.
const QString kVersionPlaceholder = QStringLiteral("[Version]");
} // namespace

UpdateFlows::UpdateFlows(IUpdateFlowsHost& host, IWorkArea& work, LorixMainWindow& window,
                         const ShellViews& views)
    : QObject(nullptr), m_host(host), m_work(work), m_window(window), m_views(views) {}

// Takes the pointers as they are and fills no gaps. The flows use them without a null check, so
// this must run before the first check or download.
void UpdateFlows::init(const ProgramPeers& managers) {
    m_queries = managers.queries;
    m_monitor = managers.progress;
    m_commands = managers.commands;
    m_settings = managers.settings;
}

void UpdateFlows::waitForQuery(ServerQueryType type) {
    IQueryManager& queries = *m_queries;
    m_querySent = startQueryAndWait(queries, [&queries, type]() { return queries.startQuery(type); });
}

// Returns true when the getter did not throw; result is then left unwritten. The getter is a
// member pointer, so one error path serves each kind of answer. With checkCritical set, the server
// codes 203 and 1 are raised as critical first, 203 becoming "FS203".
template <class Record>
bool UpdateFlows::tryServerGetter(void (IQueryManager::*getter)(Record&), Record& out, int& result,
                                  bool showConnectionLost, bool checkCritical) {
    if (!m_querySent) {
        // Another query ran: the kept answer would be that one's.
        result =
            showConnectionLost ? handleException(createConnectionLostException(CG2009, true)) : ViewResultOk;
        return false;
    }
    try {
        (m_queries->*getter)(out);
        return true;
    } catch (const boost::shared_ptr<ServerException>& error) {
        // The getter has copied the answer: its result code is the server's.
        if (checkCritical && (out.resultCode == QLatin1String("203") || out.resultCode == QLatin1String("1")))
            handleCriticalException(
                createCriticalApplicationException(QStringLiteral("FS") + out.resultCode, false));
        result = handleException(error);
    } catch (const boost::shared_ptr<ConnectionLostException>& error) {
        // A lost connection that is not to be shown gives ViewResultOk, which callers take as
        // neither retry nor quit, so they carry on without the server.
        result = showConnectionLost ? handleException(error) : ViewResultOk;
    }
    return false;
}

// Returns as soon as the page is up; the user's answer arrives later through the page's signals.
// The work area's buttons stay disabled until installProgramUpdate enables them. The page can be
// shown more than once, and the unique connection keeps Quit from being connected again each time.
void UpdateFlows::showProgramUpdateOffer(const SoftwareFileInfo& offer) {
    m_work.disableAllButtons();
    const AppVersionInfo installed = m_settings->getApplicationVersion();
    m_work.setHeaderTitle(
        shellText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1498||ZORIVAN Lorix update")));
    UpdateSoftwareView* page = m_views.programUpdateOffer;
    page->setNextButtonText(shellText(kOkKey));
    page->setReturnButtonText(
        shellText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1528||Quit")));
    page->hideBackupRecommendation();
    page->setNewVersion(offer);
    page->setHeaderText(shellText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager",
                                                    "1499||An update is available for your ZORIVAN Lorix.")));
    page->setVersionInfo(installed.version, offer.clientVersion, QString(), false);
    // Quit leaves the program at once; the welcome page of the wiring comes first.
    connect(page, &UpdateSoftwareView::returnButton_clicked, &m_window, &LorixMainWindow::close,
            Qt::UniqueConnection);
    page->raise();
    page->show();
}

void UpdateFlows::checkProgramVersionFromMenu() {
    m_work.resetToWelcomePage();
    m_monitor->startNetworkOperation();
    // Set before the query goes out, because the answer's callback reads it through
    // tryServerGetter. The refusal callback sets it back to false, so a kept answer of an earlier
    // query is not taken for this one.
    m_querySent = true;
    // A refused query never finishes: its end, with its error, is handled here.
    queryOnce(
        *m_queries, GET_SOFTWARE_VERSION, {}, this, [this]() { programVersionAnsweredFromMenu(); },
        [this]() {
            m_querySent = false;
            programVersionAnsweredFromMenu();
        });
}

void UpdateFlows::programVersionAnsweredFromMenu() {
    // Ends the busy state before a dialog or page appears. A retry begins a new one, so starts and
    // finishes stay paired.
    m_monitor->runNetworkOperationFinish();
    SoftwareFileInfo offer;
    int result = ViewResultNone;
    if (!tryServerGetter(&IQueryManager::getSoftwareVersionResult, offer, result, true, true)) {
        if (result == ViewResultRetry)
            checkProgramVersionFromMenu();
        return;
    }
    // Code 103 means that there is nothing newer. An answer read with another code is treated as
    // an offer.
    if (offer.resultCode != kResult103) {
        showProgramUpdateOffer(offer);
        return;
    }
    m_work.connectReturnToWelcome();
    m_work.setHeaderTitle(shellText(kUpdateSoftwareKey));
    m_views.confirmation->setReturnButtonText(shellText(kOkKey));
    m_work.showSuccessMessage(shellText(
        QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1319||Your software is up to date.")));
}

// Blocks until the answer is there or the query was refused, then lets programVersionAnswered
// decide how the start goes on.
int UpdateFlows::checkProgramVersionSync() {
    m_monitor->startNetworkOperation();
    waitForQuery(GET_SOFTWARE_VERSION);
    return programVersionAnswered();
}

int UpdateFlows::programVersionAnswered() {
    // A normal start shows its window here, with the answer.
    m_host.showMainWindow();
    m_monitor->runNetworkOperationFinish();
    SoftwareFileInfo offer;
    int result = ViewResultNone;
    // A lost connection is not shown here, so a start without a network goes past the retry and
    // quit cases into the main workflow and returns 1.
    if (tryServerGetter(&IQueryManager::getSoftwareVersionResult, offer, result, false, true)) {
        if (offer.resultCode == kResult103)
            return 0;
        showProgramUpdateOffer(offer);
        return 1;
    }
    // The retry nests a whole new check, and its result is handed back unchanged, so the outer
    // call must not go on with the start as well.
    if (result == ViewResultRetry)
        return checkProgramVersionSync();
    if (result == ViewResultQuit) {
        m_host.quitStart();
        return ViewResultQuit;
    }
    // Without the server the program still serves the device.
    m_host.runMainStartWorkflow();
    return 1;
}

void UpdateFlows::installProgramUpdate() {
    m_monitor->startNetworkOperation();
    m_work.enableAllButtons();
    // The offer is read back from the page, where showProgramUpdateOffer stored it. A retry after
    // a failed download can therefore call this method again without asking the server.
    const SoftwareFileInfo offer = m_views.programUpdateOffer->newVersion();
    DownloadPackage_T package;
    package.fileSize = offer.fileSize;
    package.fileSizeUncompressed = offer.fileSizeUncompressed;
    package.md5 = offer.md5;
    package.url = offer.url;
    // With a client version of "7.2.0" the text begins "The update to 7.2.0 is being downloaded."
    const QString text =
        filledText(shellText(QT_TRANSLATE_NOOP(
                       "ZorivanLorix::UserInteractionManager",
                       "1424||The update to [Version] is being downloaded. Please wait until the "
                       "download is complete.")),
                   {{kVersionPlaceholder, offer.clientVersion}});
    m_commands->installLorix(package);
    // A status other than zero means the command did not start. The finish signal is connected
    // after this check, so a failed start leaves no connection behind that a later operation could
    // trigger.
    if (m_commands->getStatus()) {
        // Nothing started: the busy state of the download ends here.
        m_monitor->runNetworkOperationFinish();
        return;
    }
    connect(m_monitor, &IStatusProgress::operationFinish_signal, this, &UpdateFlows::programUpdateDownloaded);
    m_monitor->startOperation(18, text);
}

// Disconnects first, because the monitor's finish signal is not tied to this download: another
// operation's end would otherwise land here, and a retry would connect the slot a second time and
// run it twice.
void UpdateFlows::programUpdateDownloaded(int exitCode) {
    disconnect(m_monitor, &IStatusProgress::operationFinish_signal, this,
               &UpdateFlows::programUpdateDownloaded);
    // The download's busy state ends with the back end; the report to the server has its own.
    m_monitor->runNetworkOperationFinish();
    m_monitor->startNetworkOperation();
    BackendStatusRecord status;
    m_monitor->getBackendStatus(status);
    GuiEventMap event;
    event.insert(QStringLiteral("eventKey"), QStringLiteral("UPDATE_LORIX"));
    // The exit code is appended to the prefix, so 0 is reported as "CB0" and 28 as "CB28". A
    // failed download is reported in the same way as a good one.
    event.insert(QStringLiteral("resultCode"), QStringLiteral("CB") + QString::number(exitCode));
    event.insert(QStringLiteral("executionTime"), status.executionTime);
    // The package size and offset are left out of the event when the back end gave none, so the
    // server does not get empty values.
    if (!status.downloadPackageSize.isEmpty())
        event.insert(QStringLiteral("downloadPackageSize"), status.downloadPackageSize);
    if (!status.downloadPackageOffset.isEmpty())
        event.insert(QStringLiteral("downloadPackageOffset"), status.downloadPackageOffset);
    // Both callbacks lead to the same step, so a report that cannot be delivered does not hold up
    // the installation.
    queryOnce(
        *m_queries, NOTIFY_CLIENT_EVENT, event, this, [this]() { programUpdateReported(); },
        [this]() { programUpdateReported(); });
}

// The download's success is judged here, after the report. When the status check fails, a retry
// downloads the package again, and another choice ends the update with the program still running.
void UpdateFlows::programUpdateReported() {
    m_monitor->runNetworkOperationFinish();
    BackendStatusRecord status;
    int result = ViewResultNone;
    if (!m_host.checkBackendStatus(status, result)) {
        if (result == ViewResultRetry)
            installProgramUpdate();
        return;
    }
    // The path comes from the segment: only the back end's own download is run.
    const QString downloadFolder =
        m_settings->getUserSettings().tempFolder + QLatin1Char('/') + kWorkFolderName;
    // description0 holds the path of the downloaded installer. When it cannot be started, the
    // error is shown and the window stays open, so the user keeps a working program.
    if (!startDownloadedInstaller(status.description0, downloadFolder)) {
        handleException(createClientException(makeErrorCode(CB1028), false));
        return;
    }
    // The installer replaces this program: it ends the way the exit does, through the window's close,
    // which also ends a start that has not reached the program's loop yet. Ending the loop from here
    // would end every loop started later as well when none runs.
    m_window.close();
}

void UpdateFlows::resolveSiteSync() {
    m_monitor->startNetworkOperation();
    waitForQuery(RESOLVE_SITE);
    siteResolved();
}

// Reads the answer with checkCritical off, so codes 203 and 1 count as ordinary server errors
// here, and a lost connection passes without a dialog.
void UpdateFlows::siteResolved() {
    WebsiteInfo site;
    int result = ViewResultNone;
    const bool answered = tryServerGetter(&IQueryManager::getResolveSiteResult, site, result, false, false);
    // Every attempt ends its own busy state, the repeated one included.
    m_monitor->runNetworkOperationFinish();
    // The repeated attempt stores its own site. Without the return, this failed attempt would then
    // overwrite it with its own value.
    if (!answered && result == ViewResultRetry) {
        resolveSiteSync();
        return;
    }
    // Reached after a success and also after a failure that is not retried; in the second case it
    // passes on whatever the getter left in site.
    m_settings->setResolvedSite(site.url);
}

} // namespace ZorivanLorix

#include "gui/backend/StatusProgress.h"

#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QTimer>
#include <QTimerEvent>
#include <boost/interprocess/exceptions.hpp>
#include <cstddef>

#include "gui/backend/BackendResultCheck.h"
#include "gui/backend/Command.h"
#include "gui/backend/CommandManager.h"
#include "gui/backend/SharedMemoryChannel.h"
#include "gui/backend/SharedMemoryChannelOwner.h"
#include "gui/core/BackendNumbers.h"
#include "gui/core/Constants.h"
#include "gui/core/CriticalError.h"
#include "gui/core/GuardedXml.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/IProgressView.h"
#include "gui/core/IWaitView.h"
#include "gui/core/IWorkArea.h"
#include "gui/core/ProgramEnvironment.h"
#include "gui/core/SettingsManager.h"
#include "gui/errors/ExceptionFactories.h"

namespace ZorivanLorix {

namespace {
const int kWatchdogMilliseconds = 900000;
const int kGetInfoPollMilliseconds = 50;
// Enough of a document to hold its declaration, its root's start tag and its first child's.
const std::size_t kListRootPeekBytes = 4096;
const int kPollMilliseconds = 1000;
// A poll that comes due this soon after the last one ended came due while it ran.
const int kPollGapMilliseconds = 10;

bool isFinalStatus(int stat) {
    return stat == 7 || stat == kAbortStatus || stat == 9 || stat == 10 || stat == 11 || stat == 16;
}

// Statuses whose files the user still needs (the space figures) or that say nothing about the end.
bool keepsFilesAtRuleA(int stat) {
    return stat == 11 || stat == 10 || stat == -1 || stat == kValidationStatus;
}

} // namespace

StatusProgress* StatusProgress::instance() {
    static StatusProgress* monitor = new StatusProgress;
    return monitor;
}

StatusProgress::StatusProgress() {
    m_watchdog = new QTimer(this);
    m_watchdog->setSingleShot(true);
    connect(m_watchdog, &QTimer::timeout, this, &StatusProgress::progressNotChangedTimeout);
    registerInstance(this);
}

StatusProgress::~StatusProgress() {
    disconnect(m_cancelConnection);
    if (m_commandManager)
        disconnect(m_commandManager, nullptr, this, nullptr);
    m_progressView = nullptr;
    m_waitView = nullptr;
    if (IStatusProgress::instance() == this)
        registerInstance(nullptr);
}

void StatusProgress::releaseViews() {
    // An operation still followed belongs to the shell that goes: its end would reach the next one.
    if (m_pollTimer != -1) {
        killTimer(m_pollTimer);
        m_pollTimer = -1;
    }
    stopWatchdog();
    m_operationType = OperationNone;
    m_operationName.clear();
    m_busy = false;
    m_serverWaitInOperation = false;
    m_finishSeen = false;
    disconnect(m_cancelConnection);
    m_progressView = nullptr;
    m_waitView = nullptr;
    m_work = nullptr;
}

bool StatusProgress::init(IProgressView* progressView, IWaitView* waitView) {
    return init(progressView, waitView, SettingsManager::instance(), CommandManager::instance());
}

bool StatusProgress::init(IProgressView* progressView, IWaitView* waitView, ISettingsManager* settings,
                          CommandManager* commandManager) {
    if (!progressView || !waitView) {
        pendingErrorDetail = QStringLiteral("Could not allocate resources status progress!");
        throw createCriticalApplicationException(CG2008, false);
    }
    m_settings = settings;
    m_commandManager = commandManager;
    m_logger = GuiLogger::instance();
    m_progressView = progressView;
    m_waitView = waitView;
    m_waitView->setClosing(isExitWaiting());
    disconnect(m_cancelConnection);
    m_cancelConnection = progressView->connectCancel(this, [this]() { abortOperation(); });
    connect(commandManager, &CommandManager::getInfo_CommandExecutionFinished, this,
            &StatusProgress::setCommandFinnishedFlag);
    connect(commandManager, &CommandManager::getKml_CommandExecutionFinished, this,
            &StatusProgress::setCommandFinnishedFlag);
    return static_cast<bool>(connect(commandManager, &CommandManager::commandExecutionFinished, this,
                                     &StatusProgress::setCommandFinnishedFlag));
}

void StatusProgress::log(const QString& text) {
    if (m_logger)
        m_logger->addEntry(text);
}

QString StatusProgress::abortFilePath() const {
    return m_workFolder + QStringLiteral("/") + kAbortFilePrefix + m_backendName + kAbortFileTail +
           kXmlSuffix;
}

void StatusProgress::raiseWaitView() {
    // After the user's abort the operation is no longer being prepared: the box says only "Please wait".
    m_waitView->setAdditionalInfo(
        m_keepWaitView ? QString() : statusProgressText(operationInfo(m_operationType).waitText));
    m_waitView->raiseView();
    m_waitView->showView();
}

void StatusProgress::startOperation(int type, QString moreInfo) {
    // No back end was started under a critical error's dialog: there is nothing to follow.
    if (isProgramEnding())
        return;
    // The device reader goes on once its run has ended, before the next poll has ended following it: an
    // operation started right then takes the monitor over. The earlier run's end is no one's any more,
    // but the controls it took must come back, and its poll must stop.
    if (m_pollTimer != -1) {
        killTimer(m_pollTimer);
        m_pollTimer = -1;
        log(m_operationName + QStringLiteral(" followed no more"));
        Q_EMIT enableLorixMainWindowsButtons_signal();
    }
    m_display.clearEstimate();
    m_serverWaitInOperation = false;
    m_operationType = type;
    m_operationName = QString::fromLatin1(operationInfo(type).name);
    m_keepWaitView = false;
    raiseWaitView();
    m_progressView->setOverallProgress(0);
    m_progressView->setCurrentProgress(0);

    m_abortDisabledWhileDownloading = false;
    m_keepWaitView = false;
    m_progressViewUsed = false;
    m_progressView->setCancelButtonDisabled(true);
    m_killed = false;
    m_busy = true;
    m_moreInfo = moreInfo;
    // A back end that could not be started has already reported its end before this call.
    m_finished = m_finishSeen && !Command::isBackendBusy();
    m_finishSeen = false;
    log(m_operationName + QStringLiteral(" entering progress!"));

    const GeneralSettingsRecord general = m_settings->getGeneralSettings();
    m_workFolder = general.systemWorkFolder;
    m_backendName = general.backendBaseName.isEmpty() ? kBackendBaseName : general.backendBaseName;
    m_statusFilePath = m_workFolder + QStringLiteral("/") + kAbortFilePrefix + m_backendName + kXmlSuffix;

    showMoreInfoLine();
    if (type == OperationInstallPackage || type == OperationRestoreDevice)
        m_waitView->showView();
    const char* title = operationInfo(type).title;
    if (*title)
        m_progressView->setTitle(statusProgressText(title));
    if (type == OperationRestoreDevice)
        Q_EMIT operationInProgress();
    m_progressView->hideSteps();
    m_progressView->hideTransferDetails();
    m_display.resetSteps();
    m_finalAnswerRead = false;
    Q_EMIT disableLorixMainWindowsButtons_signal();

    m_pollTimer = -1;
    m_lastPoll.invalidate();
    m_endedInThisPass = false;
    if (read())
        process();
    else if (m_finished)
        process();
    if (m_endedInThisPass)
        return;
    m_pollTimer = startTimer(type == OperationGetInfo ? kGetInfoPollMilliseconds : kPollMilliseconds);
    log(m_operationName + QStringLiteral(" timer start ") + QString::number(m_pollTimer));
}

void StatusProgress::timerEvent(QTimerEvent* event) {
    if (m_operationType == OperationNone) {
        killTimer(event->timerId());
        return;
    }
    if (isProgramEnding()) {
        // The critical error's dialog runs its own event loop: an operation ended here would reach its
        // flow, which would go on under the dialog as if the run had ended as it says.
        killTimer(event->timerId());
        if (event->timerId() == m_pollTimer) {
            m_pollTimer = -1;
            stopWatchdog();
            log(m_operationName + QStringLiteral(" followed no more: the program ends"));
        }
        return;
    }
    // A poll that came due while the last one ran would run right after it, before the window's own
    // events (the event loop handles them after the timers that are due), and the window would answer
    // for neither turn until both had run: a GET_INFO answer of 2,000 maps takes a turn of 40 to 100 ms
    // and is polled every 50 ms. It waits for the next tick.
    if (m_lastPoll.isValid() && m_lastPoll.elapsed() < kPollGapMilliseconds)
        return;
    if (read() || m_finished)
        process();
    m_lastPoll.start();
}

bool StatusProgress::read() {
    if (m_record.stat != 7 && m_record.stat != kAbortStatus)
        m_previousStatus = m_record.stat;
    m_record.reset();

    std::string text;
    try {
        SharedMemoryChannel* channel = sharedMemoryChannel();
        if (!channel)
            throw boost::interprocess::interprocess_exception("no shared memory channel");
        channel->open();
        // A list of the device's tracks or POI files, or of the backups, can be long, and its start is
        // all the monitor needs: the list's reader reads the rest and judges whether it is whole (read
        // here too, the list of 2,000 backups held the window for a turn of its own).
        if (m_operationType == OperationGetKmlFiles || m_operationType == OperationGetFiles ||
            m_operationType == OperationGetBackups) {
            channel->read(text, kListRootPeekBytes);
            const DocumentHead head = documentHead(QByteArray::fromStdString(text));
            if ((head.root == QLatin1String("KmlResponse") && m_operationType == OperationGetKmlFiles) ||
                (head.root == QLatin1String("GetFilesResponse") && m_operationType == OperationGetFiles)) {
                m_finalAnswerRead = true;
                return true;
            }
            if (head.root == m_backendName && head.firstChild == QLatin1String("backup") &&
                m_operationType == OperationGetBackups) {
                m_finalAnswerRead = true;
                m_record.stat = 9;
                return true;
            }
        }
        channel->read(text);
    } catch (const boost::interprocess::interprocess_exception&) {
        log(QStringLiteral("INTERPROCESS EXCEPTION 7!"));
        if (m_finished)
            m_finalAnswerRead = true;
        return false;
    }

    TopLevelDocument document;
    if (!document.parse(QByteArray::fromStdString(text))) {
        raiseWaitView();
        return false;
    }
    const QString& rootName = document.rootName;
    const bool backendRoot = rootName == m_backendName;
    const int type = m_operationType;
    if (!backendRoot && type != OperationGetKmlFiles && type != OperationGetFiles &&
        type != OperationGetContacts) {
        raiseWaitView();
        return false;
    }

    const auto hasChild = [&document](const char* name) {
        return document.children.contains(QLatin1String(name));
    };
    if (rootName == QLatin1String("GetContactsResponse") && type == OperationGetContacts) {
        if (hasChild("contacts")) {
            m_record.attribute3 = document.children.value(QStringLiteral("contacts")).text;
            if (hasChild("utf8"))
                m_record.attribute1 = document.children.value(QStringLiteral("utf8")).text;
        }
        // The answer is the back end's last document even without contacts (a device that has no
        // contacts file yet): read as unfinished, it would fail every first import.
        m_finalAnswerRead = true;
        m_record.stat = 9;
        return true;
    }
    if (type == OperationGetInfo && (hasChild("removable") || (backendRoot && !hasChild("exitCode"))))
        m_finalAnswerRead = true;
    // The backup list is a back-end document with backups or without any status value (the empty
    // list); a failure status must stay a failure, never read as "no backups".
    if (type == OperationGetBackups &&
        (hasChild("backup") || (backendRoot && !hasChild("stat") && !hasChild("exitCode")))) {
        m_finalAnswerRead = true;
        m_record.stat = 9;
    }
    if (m_finalAnswerRead)
        return true;
    readStatusValues(document);
    return true;
}

void StatusProgress::readStatusValues(const TopLevelDocument& root) {
    m_record.previousStat = m_previousStatus;
    readBackendStatusValues(root, m_record);
}

void StatusProgress::process() {
    const bool lastCommandOk = m_commandManager ? m_commandManager->isLastCommandOk() : true;
    if (m_finished && (m_finalAnswerRead || !lastCommandOk)) {
        if (!lastCommandOk && !isBackendFailureStatus(m_record.stat) &&
            !(m_operationType == OperationRemoveDevice && isFinalStatus(m_record.stat))) {
            // The back end did not end normally: what it reported last (a step under way, or even its
            // success before it was stopped) is no outcome of the operation.
            log(m_operationName + QStringLiteral(" ended abnormally after status ") +
                QString::number(m_record.stat) + QStringLiteral("!"));
            m_record.stat = -1;
            m_record.exitCode = -1;
        }
        endOperation(EndVariant::A);
        return;
    }
    if (m_operationType == OperationMoveBackupFolder) {
        m_progressView->showMoreInfo(moreInfoLine());
        m_progressView->setTitle(statusProgressText(operationInfo(m_operationType).title));
        if (m_record.stat == 12) {
            m_progressView->showStep(m_display.stepNumber,
                                     statusProgressText(QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress",
                                                                          "1279||Moving backup folder...")));
            m_display.lastShownStatus = 12;
            m_progressView->setCancelButtonDisabled(false);
        }
    }
    if (isFinalStatus(m_record.stat)) {
        // The back end has reported its end but its process still runs.
        if (!m_finished)
            return;
        endOperation(EndVariant::B);
        return;
    }
    if (m_finished) {
        // The process has ended without a final status or the answer: left alone, the view would stay
        // up for ever, or a left-over progress status would pass for success.
        log(m_operationName + QStringLiteral(" ended without a final status!"));
        m_record.stat = -1;
        endOperation(EndVariant::A);
        return;
    }
    const bool restoreWaitPhase =
        m_operationType == OperationRestoreDevice && m_record.stat == -1 && !m_progressViewUsed;
    if (operationInfo(m_operationType).waitOnly || restoreWaitPhase) {
        raiseWaitView();
        return;
    }

    m_progressViewUsed = true;
    const ProgressDisplay::Watchdog watchdog =
        m_display.update(m_record, m_operationType, m_abortDisabledWhileDownloading, *m_progressView);
    if (watchdog == ProgressDisplay::Watchdog::Feed) {
        qint64 done = 0;
        qint64 total = 0;
        parseAmounts(m_record.description1, done, total);
        feedWatchdog(done);
    } else if (watchdog == ProgressDisplay::Watchdog::Stop) {
        stopWatchdog();
    }
    m_progressView->raiseAndShowView();
    if (m_keepWaitView) {
        m_waitView->raiseView();
        m_waitView->showView();
    } else {
        m_waitView->hideView();
    }
}

void StatusProgress::feedWatchdog(qint64 downloaded) {
    if (downloaded == m_lastDownloadedAmount) {
        // The 15 minutes count from the first poll that saw no change.
        if (!m_watchdog->isActive())
            m_watchdog->start(timeoutMilliseconds(kWatchdogMilliseconds));
    } else {
        stopWatchdog();
    }
    m_lastDownloadedAmount = downloaded;
}

void StatusProgress::stopWatchdog() {
    if (m_watchdog->isActive())
        m_watchdog->stop();
}

void StatusProgress::removeBackendFiles() {
    QFile::remove(m_statusFilePath);
    QFile::remove(abortFilePath());
}

void StatusProgress::endOperation(EndVariant variant) {
    const int stat = m_record.stat;
    if (variant == EndVariant::A && !keepsFilesAtRuleA(stat))
        removeBackendFiles();
    m_endedInThisPass = true;
    if (m_pollTimer != -1)
        killTimer(m_pollTimer);
    log(m_operationName + QStringLiteral(" timer finish ") + QString::number(m_pollTimer));
    m_pollTimer = -1;

    m_progressView->hideView();
    // A server wait that began meanwhile keeps its view over the page until it ends.
    const bool serverWait = m_serverWaitInOperation;
    if (variant == EndVariant::A) {
        Q_EMIT enableLorixMainWindowsButtons_signal();
        if (!serverWait)
            m_waitView->hideView();
    } else {
        if (!serverWait)
            m_waitView->hideView();
        if (stat != 11 && stat != 10)
            removeBackendFiles();
        Q_EMIT enableLorixMainWindowsButtons_signal();
    }
    stopWatchdog();
    if (variant == EndVariant::A && m_killed) {
        m_record.stat = 16;
        m_record.description0 = QStringLiteral("100");
        m_record.description1 = statusProgressText(
            QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress",
                              "1265||Please check your internet connections and then try again!"));
        m_record.exitCode = 1143;
        removeBackendFiles();
    }
    log(m_operationName + QStringLiteral(" finish. Status ") + QString::number(m_record.stat) +
        QStringLiteral(". Exit code ") + QString::number(m_record.exitCode) +
        QStringLiteral(". Description0 ") + m_record.description0 + QStringLiteral(". Description1 ") +
        m_record.description1);

    m_busy = serverWait;
    m_finishSeen = false;
    m_operationName.clear();
    m_operationType = OperationNone;
    Q_EMIT operationFinish_signal(m_record.exitCode);
    // The operation's own flow has heard of its end first; one it began from there keeps the program busy.
    if (!m_busy)
        Q_EMIT busyEnded_signal();
}

void StatusProgress::progressNotChangedTimeout() {
    log(m_operationName + QStringLiteral(" Backend will be killed!"));
    m_killed = true;
    Q_EMIT killBackendProcess_signal();
    stopWatchdog();
}

void StatusProgress::abortOperation() {
    log(QStringLiteral("User abort: ") + m_operationName);
    m_waitView->setAdditionalInfo(QString());
    m_waitView->raiseView();
    m_waitView->showView();
    m_keepWaitView = true;
    requestAbort();
}

void StatusProgress::requestAbort() {
    const QString source =
        m_settings->getPathSettings().templateFolder + QStringLiteral("/") + kAbortTemplateName;
    QFile templateFile(source);
    if (!templateFile.open(QIODevice::ReadOnly))
        return;
    QDomDocument document;
    const bool parsed = readGuardedXml(&templateFile, XmlKind::ProgramFile, document);
    templateFile.close();
    if (!parsed)
        return;
    // Written aside and renamed into place: a link planted under the name is replaced, never followed.
    QSaveFile target(abortFilePath());
    if (!target.open(QIODevice::WriteOnly))
        return;
    target.write(document.toByteArray(1));
    target.commit();
}

void StatusProgress::startNetworkOperation() {
    m_busy = true;
    if (m_operationType != OperationNone)
        m_serverWaitInOperation = true;
    if (m_work)
        m_work->disableAllButtons();
    if (!m_waitView)
        return;
    m_waitView->setAdditionalInfo(statusProgressText(
        QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1271||Getting server information")));
    m_waitView->raiseView();
    m_waitView->showView();
}

void StatusProgress::runNetworkOperationFinish() {
    m_busy = false;
    m_serverWaitInOperation = false;
    if (m_work)
        m_work->enableAllButtons();
    if (m_waitView)
        m_waitView->hideView();
    Q_EMIT busyEnded_signal();
}

void StatusProgress::checkBackendStatus(BackendStatusRecord& out) {
    out = m_record;
    if (!isBackendFailureStatus(m_record.stat))
        return;
    throw createClientException(backendFailureCode(m_record), false);
}

void StatusProgress::getBackendStatus(BackendStatusRecord& out) {
    out = m_record;
}

bool StatusProgress::isNetworkOperationRunning() {
    return m_busy;
}

void StatusProgress::setAbortDisabledWhileDownloading(bool disabled) {
    m_abortDisabledWhileDownloading = disabled;
}

void StatusProgress::showWaitView() {
    if (m_waitView)
        raiseWaitView();
}

void StatusProgress::hideWaitView() {
    if (m_waitView)
        m_waitView->hideView();
}

void StatusProgress::setExitWaiting(bool waiting) {
    if (waiting == isExitWaiting())
        return;
    IStatusProgress::setExitWaiting(waiting);
    log(waiting ? QStringLiteral("Exit waits for the step under way") : QStringLiteral("Exit waits no more"));
    // Said at once, on what shows now: the wait view, or the progress page of an operation.
    if (m_waitView)
        m_waitView->setClosing(waiting);
    if (m_progressView && m_operationType != OperationNone)
        showMoreInfoLine();
}

QString StatusProgress::moreInfoLine() {
    if (!isExitWaiting())
        return m_moreInfo;
    const QString closing = statusProgressText(
        QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1911||Closing when this step ends..."));
    return m_moreInfo.isEmpty() ? closing : m_moreInfo + QStringLiteral("\n\n") + closing;
}

void StatusProgress::showMoreInfoLine() {
    m_progressView->hideMoreInfo();
    const QString line = moreInfoLine();
    if (!line.isEmpty())
        m_progressView->showMoreInfo(line);
}

void StatusProgress::setCommandFinnishedFlag() {
    m_finished = true;
    m_finishSeen = true;
}

} // namespace ZorivanLorix

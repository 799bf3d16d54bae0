#pragma once
// The progress monitor: follows every back-end operation from the GUI's side. It polls the segment,
// keeps the last status, drives the wait view and the progress page, writes the abort file on a
// cancel, kills a download that makes no progress, decides when the operation is over, cleans up the
// back end's files and reports the end with the exit code. It also shows the wait view around server
// queries.

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <memory>

#include <boost/shared_ptr.hpp>

#include "gui/backend/OperationTypes.h"
#include "gui/backend/ProgressDisplay.h"
#include "gui/core/IStatusProgress.h"

#include "gui/backend/BackendAnswer.h"

class QTimer;

namespace ZorivanLorix {

class CommandManager;
class ICommandManager;
class IGuiLogger;
class ISettingsManager;
class IWorkArea;

class StatusProgress : public IStatusProgress {
    Q_OBJECT
public:
    // The program's one monitor, created and registered on the first call.
    static StatusProgress* instance();

    // Registers itself as the monitor the lower layers reach.
    StatusProgress();
    ~StatusProgress() override;

    // Takes the program's settings store, command manager and log.
    bool init(IProgressView* progressView, IWaitView* waitView) override;
    // The same with the given peers (tests give their own).
    bool init(IProgressView* progressView, IWaitView* waitView, ISettingsManager* settings,
              CommandManager* commandManager);

    // The work area whose controls a server wait holds; the shell gives it with the views.
    void setWorkArea(IWorkArea* work) { m_work = work; }
    // The views go with the window that holds them while the monitor lives on for the program's run:
    // it stops following and, until views are given again, shows nothing, as before its first init; the
    // work area goes with them.
    void releaseViews();

    void startOperation(int type, QString moreInfo) override;
    void startNetworkOperation() override;
    void checkBackendStatus(BackendStatusRecord& out) override;
    void getBackendStatus(BackendStatusRecord& out) override;
    bool isNetworkOperationRunning() override;
    void setAbortDisabledWhileDownloading(bool disabled) override;
    void showWaitView() override;
    void hideWaitView() override;
    void setExitWaiting(bool waiting) override;

    // The back end's abort request alone (its abort file), without a window: for an end that can show
    // none (the display gone). The back end stops at its next check and ends.
    void requestAbort();

public Q_SLOTS:
    void abortOperation();
    void runNetworkOperationFinish() override;
    void setCommandFinnishedFlag();
    void progressNotChangedTimeout();

Q_SIGNALS:
    void operationInProgress();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    enum class EndVariant { A, B };

    bool read();
    void readStatusValues(const TopLevelDocument& root);
    void process();
    void endOperation(EndVariant variant);
    void removeBackendFiles();
    void feedWatchdog(qint64 downloaded);
    void stopWatchdog();
    void raiseWaitView();
    // The progress page's line under its title: the operation's own text, and below it, while a close
    // waits, that the program closes once the operation ends (no wait view covers the page and its
    // Cancel for it).
    QString moreInfoLine();
    void showMoreInfoLine();
    void log(const QString& text);
    QString abortFilePath() const;

    ISettingsManager* m_settings = nullptr;
    QPointer<CommandManager> m_commandManager;
    boost::shared_ptr<IGuiLogger> m_logger;
    IProgressView* m_progressView = nullptr;
    QMetaObject::Connection m_cancelConnection;
    IWaitView* m_waitView = nullptr;
    IWorkArea* m_work = nullptr;
    int m_pollTimer = -1;
    // The end of the last poll of the operation.
    QElapsedTimer m_lastPoll;
    BackendStatusRecord m_record;
    int m_operationType = OperationNone;
    QString m_operationName;
    bool m_finalAnswerRead = false;
    QString m_statusFilePath;
    QString m_workFolder;
    QString m_backendName;
    bool m_finished = false;
    // A finish of the back end since the last end of an operation (one that ended before its start).
    bool m_finishSeen = false;
    bool m_endedInThisPass = false;
    QString m_moreInfo;
    qint64 m_lastDownloadedAmount = 0;
    QTimer* m_watchdog = nullptr;
    bool m_killed = false;
    bool m_busy = false;
    // A server wait begun while the operation ran and not ended yet (the device read's reader asks the
    // server as soon as the run is over, before a poll has seen the end): the operation's end leaves its
    // wait view and busy flag to the wait's own end.
    bool m_serverWaitInOperation = false;
    bool m_keepWaitView = false;
    bool m_abortDisabledWhileDownloading = false;
    bool m_progressViewUsed = false;
    int m_previousStatus = -1;
    ProgressDisplay m_display;
};

} // namespace ZorivanLorix

#pragma once
// Doubles of the command manager's peers (the device manager, the progress monitor, the error dialog,
// the GUI log) and waiting for a run's end.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStringList>
#include <functional>

#include "gui/backend/CommandManager.h"
#include "gui/core/IGuiLogger.h"
#include "gui/core/IStatusProgress.h"
#include "gui/errors/ViewResult.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/ErrorDialogDouble.h"

namespace ZorivanLorix {

// The progress monitor: a test emits its kill request (the download watchdog's) by hand.
class StatusProgressDouble : public IStatusProgress {
public:
    QList<int> operations;
    BackendStatusRecord status;
    void startOperation(int type, QString) override { operations << type; }
    void getBackendStatus(BackendStatusRecord& out) override { out = status; }
    void startNetworkOperation() override {}
    void runNetworkOperationFinish() override {}
    // Set: a busy state runs (a close of the program asked for now is kept for its end).
    bool networkRunning = false;
    bool isNetworkOperationRunning() override { return networkRunning; }
    void requestKill() { Q_EMIT killBackendProcess_signal(); }
};

// The GUI log: keeps every entry; whether the log file is on and the back end's log path are the test's.
class CommandLogDouble : public IGuiLogger {
public:
    QStringList entries;
    bool logFile = false;
    QString backendLogPath;
    bool start() override { return true; }
    bool addEntry(const QString& text) override {
        entries << text;
        return true;
    }
    bool isLogFileEnabled() override { return logFile; }
    QString getLogFilePath() override { return backendLogPath; }
    bool isDetailedGuiLogging() override { return false; }
    void AddStringToLog_slot(QString text) override { addEntry(text); }
    bool has(const QString& entry) const { return entries.contains(entry); }
};

inline QString base64Of(const QString& text) {
    return QString::fromLatin1(text.toUtf8().toBase64());
}

inline void writeAt(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

inline bool copyFile(const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to);
}

// Runs the event loop until the condition holds or the time is up; the condition's last answer.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// Runs the request and waits for the end of its run: the number of run ends the manager told, or -1 when
// the request started nothing.
inline int runRequestToEnd(CommandManager& manager, const std::function<bool()>& request, int timeoutMs) {
    QSignalSpy ended(&manager, &CommandManager::backendRunFinished);
    if (!request())
        return -1;
    waitUntil([&] { return !ended.isEmpty(); }, timeoutMs);
    // The process object goes with the next pass of the event loop.
    QCoreApplication::processEvents();
    return static_cast<int>(ended.count());
}

} // namespace ZorivanLorix

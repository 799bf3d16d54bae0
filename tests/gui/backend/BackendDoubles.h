#pragma once
// Doubles of the command manager's peers: the device manager, the progress monitor, the error dialog
// and the GUI log.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "gui/core/IDeviceManager.h"
#include "gui/core/IGuiLogger.h"
#include "gui/core/IStatusProgress.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

// The device manager: its current device is whatever the test sets.
class DeviceManagerDouble : public IDeviceManager {
public:
    GETINFORESPONSEFORDRIVE_T device;
    GETINFORESPONSEFORDRIVE_T getCurrentDevice() override { return device; }
};

// The progress monitor: a test emits its kill request (the download watchdog's) by hand.
class StatusProgressDouble : public IStatusProgress {
public:
    void startNetworkOperation() override {}
    void requestKill() { Q_EMIT killBackendProcess_signal(); }
};

// Thrown where the program would end after the critical error's dialog.
struct ProgramEnded {
    QString code;
};

// The error dialog: records the codes it was shown and answers with `result`.
class ErrorDialogDouble : public IExceptionHandling {
public:
    QStringList shown;
    int result = ViewResultOk;
    ErrorDialogDouble() { registerInstance(this); }
    ~ErrorDialogDouble() override { registerInstance(nullptr); }
    int handleException(const boost::shared_ptr<ErrorCode>& errorCode) override {
        shown << errorCode->code;
        return result;
    }
    int handleDeviceException(const boost::shared_ptr<ErrorCode>& errorCode) override {
        return handleException(errorCode);
    }
    [[noreturn]] void handleCriticalException(const boost::shared_ptr<ErrorCode>& errorCode) override {
        shown << errorCode->code;
        throw ProgramEnded{errorCode->code};
    }
    int showErrorDialog(const boost::shared_ptr<ErrorCode>& errorCode) override {
        return handleException(errorCode);
    }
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

} // namespace ZorivanLorix

#pragma once
// What the command tests share: a program tree with the templates and a back end (the fake by
// default), the real settings store over a temporary user account, a segment of the test's own, and
// doubles for the device manager, the progress monitor, the error dialog and the log.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTranslator>
#include <functional>
#include <memory>
#include <unistd.h>

#include "gui/backend/CommandManager.h"
#include "gui/backend/SharedMemoryChannelOwner.h"
#include "gui/core/FeatureFlags.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/SettingsManager.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/NotifyGuiEvents.h"
#include "gui/errors/ViewResult.h"
#include "tests/support/gui/ManagerDouble.h"
#include "tests/support/gui/SettingsTestTree.h"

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

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        log.reset(new CommandLogDouble);
        GuiLogger::setInstance(log);
        NotifyGuiEvents::clearRecordedEvents();
        FeatureFlags::set(false, false, false, false);

        QDir().mkpath(tree.path(QStringLiteral("record")));
        tree.set("LORIX_FAKE_BACKEND_RECORD", tree.path(QStringLiteral("record")));
        tree.set("LORIX_FAKE_BACKEND_SCRIPT", tree.path(QStringLiteral("script")));
        script({});
        segmentName = QStringLiteral("lorix-commands-%1").arg(::getpid());
        segment = std::make_unique<SharedMemoryChannelOwner>(segmentName);
        devices.device.driveLetter = QStringLiteral("E:");
        devices.device.secondDriveLetter = QStringLiteral("F:");
        start(QDir::cleanPath(tree.path(QString())));
    }
    // A program tree at `root` (templates, the fake back end), a new settings store whose program folder
    // is root/bin, and a new command manager over them.
    void start(const QString& root) {
        manager.reset();
        store.reset();
        programRoot = root;
        tree.set("LORIX_PROGRAM_DIR", root + QStringLiteral("/bin"));
        QDir().mkpath(root + QStringLiteral("/bin"));
        QDir().mkpath(templateFolder());
        QDir().mkpath(root + QStringLiteral("/share/Lorix/lang"));
        QDir().mkpath(root + QStringLiteral("/etc/Lorix"));
        const QDir templates(QStringLiteral(LORIX_SOURCE_DIR "/share/Lorix/tpl"));
        for (const QString& name : templates.entryList({QStringLiteral("*.xml")}, QDir::Files))
            copyFile(templates.filePath(name), templateFolder() + QLatin1Char('/') + name);
        placeBackend(QStringLiteral(LORIX_FAKE_BACKEND));

        store = std::make_unique<SettingsManager>(QStringLiteral("ZORIVANLorix_tmp"), QString());
        store->init(&translators);
        UserSettingsRecord user = store->getUserSettings();
        user.tempFolder = tree.path(QStringLiteral("user temp"));
        user.backupFolder = tree.path(QStringLiteral("backup"));
        QDir().mkpath(user.tempFolder);
        QDir().mkpath(user.backupFolder);
        store->setUserSettings(user);

        manager = std::make_unique<CommandManager>();
        manager->init(&devices, &progress, store.get());
    }
    void TearDown() override {
        manager.reset();
        segment.reset();
        store.reset();
        qDeleteAll(translators);
        translators.clear();
        FeatureFlags::release();
        GuiLogger::setInstance(boost::shared_ptr<IGuiLogger>());
    }

    QString templateFolder() const { return programRoot + QStringLiteral("/share/Lorix/tpl"); }
    QString backendPath() const { return programRoot + QStringLiteral("/bin/LorixCLI"); }
    // A copy, not a link: the process list names a process after its program file.
    void placeBackend(const QString& program) {
        copyFile(program, backendPath());
        QFile::setPermissions(backendPath(), QFile::permissions(program));
    }
    void script(const QStringList& lines) {
        tree.write(QStringLiteral("script"), lines.join(QLatin1Char('\n')).toUtf8() + "\n");
    }
    QByteArray recorded(const QString& name) const { return tree.read(QStringLiteral("record/") + name); }

    // Runs the request and waits for its run to end; false when the request refused or started nothing.
    bool runToEnd(const std::function<bool()>& request, int timeoutMs = 20000) {
        QSignalSpy finished(manager.get(), &CommandManager::commandExecutionFinished);
        QSignalSpy getInfo(manager.get(), &CommandManager::getInfo_CommandExecutionFinished);
        QSignalSpy kml(manager.get(), &CommandManager::getKml_CommandExecutionFinished);
        QSignalSpy upload(manager.get(), &CommandManager::uploadFiles_CommandExecutionFinished);
        if (!request())
            return false;
        QElapsedTimer timer;
        timer.start();
        while (finished.count() + getInfo.count() + kml.count() + upload.count() == 0 && timer.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The process object goes with the next pass of the event loop.
        QCoreApplication::processEvents();
        return finished.count() + getInfo.count() + kml.count() + upload.count() == 1;
    }

    SettingsTestTree tree;
    boost::shared_ptr<CommandLogDouble> log;
    ManagerDouble userInteraction;
    ErrorDialogDouble dialog;
    DeviceManagerDouble devices;
    StatusProgressDouble progress;
    QMap<QString, QTranslator*> translators;
    std::unique_ptr<SettingsManager> store;
    QString programRoot;
    QString segmentName;
    std::unique_ptr<SharedMemoryChannelOwner> segment;
    std::unique_ptr<CommandManager> manager;
};

} // namespace ZorivanLorix

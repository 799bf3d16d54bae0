#pragma once
// What the command tests and the journeys share: a program tree with the templates and the fake back end,
// the real settings store over a temporary user account and a segment of the test's own.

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
#include "tests/support/gui/BackendDoubles.h"
#include "tests/support/gui/ManagerDouble.h"
#include "tests/support/gui/QueryManagerDouble.h"
#include "tests/support/gui/SettingsTestTree.h"

namespace ZorivanLorix {

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        log.reset(new CommandLogDouble);
        GuiLogger::setInstance(log);
        server.started.clear();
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
    // A script line that holds the back end until the test opens the gate of this name.
    QString await(const QString& gate) const {
        return QStringLiteral("await ") + tree.path(QStringLiteral("gate-") + gate);
    }
    void openGate(const QString& gate) { tree.write(QStringLiteral("gate-") + gate, QByteArray()); }
    QByteArray recorded(const QString& name) const { return tree.read(QStringLiteral("record/") + name); }

    // Runs the request and waits for its run to end; false when the request refused or started nothing.
    bool runToEnd(const std::function<bool()>& request, int timeoutMs = 20000) {
        return runRequestToEnd(*manager, request, timeoutMs) == 1;
    }

    SettingsTestTree tree;
    boost::shared_ptr<CommandLogDouble> log;
    ManagerDouble userInteraction;
    QueryManagerDouble server;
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

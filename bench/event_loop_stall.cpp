// Measures how long the GUI's event loop stalls while the progress monitor follows one back-end run:
// a 10 ms timer runs beside the monitor and its worst lateness is the longest stall. The command
// document goes into a segment of our own, the back end is started as the GUI starts it and the monitor
// polls as in the program (50 ms for GET_INFO, 1 s otherwise) with views that draw nothing.
//
// Usage: lorix_bench_event_loop TYPE COMMAND_DOCUMENT BACKEND USER_TEMP BACKUP
// The settings store is the program's, found through LORIX_PROGRAM_DIR and the XDG folders.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <unistd.h>

#include "gui/backend/CommandManager.h"
#include "gui/backend/SharedMemoryChannel.h"
#include "gui/backend/SharedMemoryChannelOwner.h"
#include "gui/backend/StatusProgress.h"
#include "gui/core/SettingsManager.h"
#include "tests/support/gui/QuietProgressViews.h"
#include "bench/StallProbe.h"

using namespace ZorivanLorix;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s TYPE COMMAND_DOCUMENT BACKEND USER_TEMP BACKUP\n", argv[0]);
        return 2;
    }
    const int type = QString::fromLocal8Bit(argv[1]).toInt();
    QFile document(QString::fromLocal8Bit(argv[2]));
    if (!document.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 2;
    }

    QMap<QString, QTranslator*> translators;
    SettingsManager store(QStringLiteral("ZORIVANLorix_tmp"), QString());
    store.init(&translators);
    const QString segmentName = QStringLiteral("lorix-bench-%1").arg(::getpid());
    SharedMemoryChannelOwner segment(segmentName);
    sharedMemoryChannel()->open();
    sharedMemoryChannel()->write(document.readAll().toStdString());

    CommandManager commands;
    QuietProgressView progressView;
    QuietWaitView waitView;
    StatusProgress monitor;
    monitor.init(&progressView, &waitView, &store, &commands);

    QElapsedTimer clock;
    StallProbe probe(clock);

    QProcess backend;
    backend.setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(&backend, &QProcess::finished, [&](int exitCode, QProcess::ExitStatus status) {
        commands.setLastCommandOk(status == QProcess::NormalExit && exitCode == 0);
        monitor.setCommandFinnishedFlag();
    });
    int finishCode = 0;
    // Queued: the end may come within startOperation, before the loop runs.
    QObject::connect(
        &monitor, &IStatusProgress::operationFinish_signal, &app,
        [&](int exitCode) {
            finishCode = exitCode;
            app.quit();
        },
        Qt::QueuedConnection);
    const QString argument = segmentName + QStringLiteral("|") + QString::fromLocal8Bit(argv[4]) +
                             QStringLiteral("|") + QString::fromLocal8Bit(argv[5]);
    backend.start(QString::fromLocal8Bit(argv[3]), {QString::fromLatin1(argument.toUtf8().toBase64())});
    if (!backend.waitForStarted()) {
        std::fprintf(stderr, "cannot start %s\n", argv[3]);
        return 2;
    }

    clock.start();
    probe.start();
    monitor.startOperation(type, QString());
    app.exec();
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    std::printf("run %.2f s, exit code %d, %lld timer ticks, %d progress updates, longest stall %lld ms\n",
                seconds, finishCode, static_cast<long long>(probe.ticks()),
                static_cast<int>(progressView.overall.size()), static_cast<long long>(probe.worstMs()));
    return 0;
}

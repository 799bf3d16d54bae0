// Measures how long the GUI's event loop stalls while the progress monitor follows one back-end run:
// a 10 ms timer runs beside the monitor and its worst lateness is the longest stall. The command
// document goes into a segment of our own, the back end is started as the GUI starts it and the monitor
// polls as in the program (50 ms for GET_INFO, 1 s otherwise) with views that draw nothing.
//
// Usage: lorix_bench_event_loop TYPE COMMAND_DOCUMENT BACKEND USER_TEMP BACKUP
// The settings store is the program's, found through LORIX_PROGRAM_DIR and the XDG folders.
//
// With the widgets: lorix_bench_event_loop tracks|pois|tracks-wheel|pois-wheel (see the pages' section
// below).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <unistd.h>

#include "bench/StallProbe.h"
#include "bench/event_loop_stall_log.h"
#include "gui/backend/CommandManager.h"
#include "gui/backend/SharedMemoryChannel.h"
#include "gui/backend/SharedMemoryChannelOwner.h"
#include "gui/backend/StatusProgress.h"
#include "gui/core/SettingsManager.h"
#include "tests/support/gui/QuietProgressViews.h"

using namespace ZorivanLorix;

#ifdef LORIX_BENCH_PAGES
#include <QApplication>
#include <QWidget>

int deviceFilesPage(int argc, char** argv);
#endif

int main(int argc, char** argv) {
#ifdef LORIX_BENCH_PAGES
    for (const char* page : {"tracks", "pois", "tracks-wheel", "pois-wheel"}) {
        if (argc == 2 && qstrcmp(argv[1], page) == 0)
            return deviceFilesPage(argc, argv);
    }
#endif
#ifdef LORIX_BENCH_PAGES
    // A window of the same event loop, for the pinger outside (the views themselves draw nothing).
    Traced<QApplication> app(argc, argv);
    QWidget window;
    window.resize(724, 587);
    window.show();
    if (!waitForOutsideProbe())
        std::fprintf(stderr, "the outside probe did not answer\n");
#else
    Traced<QCoreApplication> app(argc, argv);
#endif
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
    startProgramLog(&store);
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

    const long long from = monotonicNs();
    clock.start();
    probe.start();
    monitor.startOperation(type, QString());
    app.exec();
    const long long to = monotonicNs();
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    std::printf("run %.2f s, exit code %d, %lld timer ticks, %d progress updates, longest stall %lld ms "
                "from_ns=%lld to_ns=%lld\n",
                seconds, finishCode, static_cast<long long>(probe.ticks()),
                static_cast<int>(progressView.overall.size()), static_cast<long long>(probe.worstMs()), from,
                to);
    return 0;
}

#ifdef LORIX_BENCH_PAGES
// ---- The pages of the device's files: File > Recorded tracks and the POI-Manager ----
//
// lorix_bench_event_loop tracks|pois: the page opens as in the program, with the real command manager,
// the progress monitor and the back end of LORIX_PROGRAM_DIR listing the device of LORIX_PLATFORM
// (drive E:), and the list is then scrolled from top to bottom in 200 jumps, as a user drags the
// scroll bar. Printed: the time from the back end's answer (the monitor's end of the operation) to the
// painted page, the longest stall of the event loop from the request to the end of the scrolling (and,
// for the POI files, of the check of their icons), and the growth of the resident memory.
//
// lorix_bench_event_loop tracks-wheel|pois-wheel: the page opens the same way and, once it stands (for the
// POI files, their icons checked), a fast wheel turns over the list (bench/WheelBurst.h); printed is the
// burst's own line, whose span is the burst's.

#include <QFile>
#include <QListWidget>
#include <QScrollBar>

#include "bench/WheelBurst.h"
#include "gui/controllers/csv/CsvController.h"
#include "gui/controllers/csv/PoiIconCheck.h"
#include "gui/controllers/kml/KmlOperationsController.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/features/csv/CsvMainView.h"
#include "gui/views/features/kml/KmlManagerView.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace {

qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

} // namespace

int deviceFilesPage(int argc, char** argv) {
    Traced<QApplication> app(argc, argv);
    const QByteArray mode(argv[1]);
    const bool tracks = mode.startsWith("tracks");
    const bool wheel = mode.endsWith("-wheel");
    QMap<QString, QTranslator*> translators;
    SettingsManager store(QStringLiteral("ZORIVANLorix_tmp"), QString());
    store.init(&translators);
    startProgramLog(&store);
    SharedMemoryChannelOwner segment(QStringLiteral("lorix-bench-%1").arg(::getpid()));
    DeviceManagerDouble devices;
    devices.device.driveLetter = QStringLiteral("E:");
    QuietProgressView progressView;
    QuietWaitView waitView;
    StatusProgress monitor;
    CommandManager commands;
    commands.init(&devices, &monitor, &store);
    monitor.init(&progressView, &waitView, &store, &commands);

    QWidget area;
    area.resize(724, 587);
    DeleteBackupView deleteQuestion(&area);
    DeleteBackupView overwriteQuestion(&area);
    GeneralConfirmationView success(&area);
    auto* trackView = new KmlManagerView(&area, &deleteQuestion, &waitView);
    WorkAreaDouble work;
    KmlOperationsController trackController(work);
    CsvController poiController(&area);
    trackController.init(trackView, &success, &overwriteQuestion, {&commands, &monitor, &store});
    poiController.init({&commands, &monitor, &store, &devices});
    for (QWidget* page : area.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        page->hide();
    area.show();
    QCoreApplication::processEvents();
    if (!waitForOutsideProbe())
        std::fprintf(stderr, "the outside probe did not answer\n");
    QWidget* page = tracks ? static_cast<QWidget*>(trackView) : poiController.mainView();
    QListWidget* list = tracks ? trackView->trackList() : poiController.mainView()->fileList();
    const PoiIconCheck* iconCheck = poiController.findChild<PoiIconCheck*>();

    const qint64 residentBefore = residentBytes();
    qint64 residentMost = residentBefore;
    QElapsedTimer clock;
    StallProbe probe(clock);
    qint64 answered = -1;
    qint64 painted = -1;
    qint64 stallToPage = -1;
    // Connected before the controller's own: the clock reads the moment the monitor hands the answer on.
    QObject::connect(&monitor, &IStatusProgress::operationFinish_signal, &app,
                     [&] { answered = clock.elapsed(); });

    // Each jump comes 16 ms after the last one's end: a drag's moves reach the window among its other
    // events, never two of them on end before the others (as a repeating timer's would when a jump
    // takes longer than its period).
    QTimer scroll;
    scroll.setSingleShot(true);
    int jumps = 0;
    QObject::connect(&scroll, &QTimer::timeout, [&] {
        QScrollBar* bar = list->verticalScrollBar();
        bar->setValue(int(qint64(bar->maximum()) * ++jumps / 200));
        list->viewport()->repaint();
        residentMost = std::max(residentMost, residentBytes());
        if (jumps >= 200 && !(iconCheck && iconCheck->isChecking()))
            app.quit();
        else
            scroll.start(16);
    });
    QTimer watchShown;
    QObject::connect(&watchShown, &QTimer::timeout, [&] {
        if (!page->isVisible() || answered < 0)
            return;
        watchShown.stop();
        page->repaint();
        painted = clock.elapsed();
        stallToPage = probe.worstMs();
        residentMost = std::max(residentMost, residentBytes());
        if (!wheel)
            scroll.start(16);
    });
    // The wheel turns over a page that stands: its icons checked, no turn of the opening left.
    QTimer watchStanding;
    QObject::connect(&watchStanding, &QTimer::timeout, [&] {
        if (painted < 0 || (iconCheck && iconCheck->isChecking()))
            return;
        watchStanding.stop();
        // Not quit(), which closes the window.
        QTimer::singleShot(300, &app, [] { QCoreApplication::exit(0); });
    });
    if (wheel)
        watchStanding.start(20);

    const long long from = monotonicNs();
    clock.start();
    probe.start();
    watchShown.start(0);
    if (tracks)
        trackController.requestKmlFiles();
    else
        poiController.GetFiles();
    // A list that never shows (the back end failed on the device) ends the run.
    QTimer::singleShot(300000, &app, [&] {
        if (painted < 0)
            app.exit(1);
    });
    if (app.exec() != 0) {
        std::fprintf(stderr, "the page did not show\n");
        return 1;
    }
    if (wheel) {
        printWheelResult(mode.constData(), list->count(), runWheelBurst(list));
        return 0;
    }
    const long long to = monotonicNs();

    std::printf("case=%s rows=%d answer_to_page_ms=%lld stall_to_page_ms=%lld worst_stall_ms=%lld "
                "stall_cpu_ms=%lld resident_growth_mb=%.1f run_s=%.1f from_ns=%lld to_ns=%lld\n",
                tracks ? "tracks" : "pois", list->count(), static_cast<long long>(painted - answered),
                static_cast<long long>(stallToPage), static_cast<long long>(probe.worstMs()),
                probe.worstCpuMs(), double(residentMost - residentBefore) / (1024.0 * 1024.0),
                double(clock.elapsed()) / 1000.0, from, to);
    return 0;
}
#endif

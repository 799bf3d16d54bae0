// The GUI thread's longest stall on two pages whose work grows with what the user keeps:
//   backups-all   the backup page with the backups on the PC and a device without software (every
//                 backup listed), and
//   backups-one   the same backups, all of the connected device's type (its one backup listed):
//                 the real back end lists the backup folder, the progress monitor follows it as in the
//                 program, the controller fills the page, which is painted;
//   backups-wheel the backup page as with backups-all and, once it stands, a fast wheel over its list
//                 (bench/WheelBurst.h), printed as the burst's own line whose span is the burst's;
//   contacts-feed the web account import against the stand-in services (tests/fakes/google_services.py)
//                 whose feed is large: sign-in, the feed, the geocoding of every address.
// A 10 ms timer beside it all gives the longest stall; printed with the time to the page (from the end
// the monitor reports, or from the feed's answer to its addresses queued) and the growth of resident
// memory over the run.
//
// Usage: lorix_bench_stall_backups_contacts backups-all|backups-one|backups-wheel
//        lorix_bench_stall_backups_contacts contacts-feed SERVICES_ADDRESS EMAIL PASSWORD
// Runs under QT_QPA_PLATFORM=offscreen with the program tree found through LORIX_PROGRAM_DIR and the
// XDG folders of the user whose backup folder holds the backups.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <boost/shared_ptr.hpp>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "bench/StallProbe.h"
#include "bench/WheelBurst.h"
#include "bench/event_loop_stall_log.h"
#include "gui/backend/CommandManager.h"
#include "gui/backend/SharedMemoryChannelOwner.h"
#include "gui/backend/StatusProgress.h"
#include "gui/contacts/models/ContactImporterGoogle.h"
#include "gui/contacts/models/SyncDataModel.h"
#include "gui/controllers/backup/BackupRestoreController.h"
#include "gui/core/Constants.h"
#include "gui/core/FeatureFlags.h"
#include "gui/core/ProgramEnvironment.h"
#include "gui/core/SettingsManager.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/WaitView.h"
#include "gui/views/features/backup/BackupComponentView.h"
#include "gui/views/features/backup/BackupManagerView.h"
#include "gui/views/features/backup/CreateBackupView.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/QueryManagerDouble.h"
#include "tests/support/gui/QuietProgressViews.h"
#include "tests/support/gui/ServerPeersDouble.h"

using namespace ZorivanLorix;

namespace {

// A value in KiB of /proc/self/status: "VmRSS" the resident memory, "VmHWM" its peak.
long statusKiB(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key) && line.mid(qstrlen(key), 1) == ":")
            return line.mid(qstrlen(key) + 1).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

long residentKiB() {
    return statusKiB("VmRSS");
}

// Starts the resident memory's peak anew from what is resident now.
void resetPeakResident() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The program's own look, as the shell applies it: the rows' and the overlay's cost depend on it.
void applyProgramStyle(ISettingsManager& store) {
    QFile sheet(programFolder() + QLatin1Char('/') + kStyleFolder + store.getStyleSheets(QString()));
    if (sheet.open(QIODevice::ReadOnly))
        qApp->setStyleSheet(QString::fromLatin1(sheet.readAll()));
}

// The please-wait overlay over the window's area, shown and painted once and hidden again before the
// run, as the program has shown it by then (the device's check before any of its pages).
WaitView* shownBeforeWaitView(QWidget* area) {
    auto* wait = new WaitView(area);
    wait->setGeometry(area->rect());
    wait->show();
    wait->repaint();
    wait->hide();
    return wait;
}

// ---- the backup page ----

int runBackupPage(bool deviceWithSoftware, bool wheel) {
    QMap<QString, QTranslator*> translators;
    SettingsManager store(QStringLiteral("ZORIVANLorix_tmp"), QString());
    store.init(&translators);
    startProgramLog(&store);
    applyProgramStyle(store);
    const QString segmentName = QStringLiteral("lorix-bench-backups-%1").arg(::getpid());
    SharedMemoryChannelOwner segment(segmentName);
    FeatureFlags::set(false, false, false, false);

    DeviceManagerDouble devices;
    if (deviceWithSoftware) {
        devices.device.software.brand = QStringLiteral("ZORIVAN");
        devices.device.software.platform = QStringLiteral("P5");
        devices.device.software.version = QStringLiteral("7.6.0");
    }
    QWidget area;
    area.resize(724, 587);
    auto* createPage = new CreateBackupView(&area);
    DeleteBackupView deleteQuestion(&area), restoreQuestion(&area), updateQuestion(&area);
    auto* overview =
        new BackupManagerView(&area, createPage, &deleteQuestion, &restoreQuestion, &updateQuestion);
    GeneralConfirmationView message(&area);
    for (QWidget* page : std::initializer_list<QWidget*>{&deleteQuestion, &restoreQuestion, &updateQuestion,
                                                         overview, &message})
        page->hide();
    area.show();
    QCoreApplication::processEvents();
    // One overlay for the monitor and the page, as in the program.
    WaitView* wait = shownBeforeWaitView(&area);

    QueryManagerDouble queries;
    CommandManager commands;
    StatusProgress monitor;
    QuietProgressView progressView;
    commands.init(&devices, &monitor, &store);
    monitor.init(&progressView, wait, &store, &commands);
    if (!waitForOutsideProbe())
        std::fprintf(stderr, "the outside probe did not answer\n");

    BackupRestoreController controller(&area, overview, createPage);
    controller.init(&deleteQuestion, &restoreQuestion, &updateQuestion, wait, &message,
                    {&commands, &monitor, &store, &devices, &queries});

    QElapsedTimer clock;
    StallProbe probe(clock);
    qint64 answered = -1;
    qint64 shown = -1;
    // Connected before the controller's own slot (which the controller connects when the run starts):
    // the clock for the page starts with the end the monitor reports.
    QObject::connect(&monitor, &IStatusProgress::operationFinish_signal, [&] { answered = clock.elapsed(); });
    const long before = residentKiB();
    const long long from = monotonicNs();
    clock.start();
    probe.start();
    controller.requestBackups(false);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (answered < 0 || !overview->isVisible())
            return;
        overview->repaint();
        shown = clock.elapsed();
        watch.stop();
        // A few more ticks of the probe after the page, then the end (or the wheel, over the page as it
        // stands: quit() would close the window).
        QTimer::singleShot(200, qApp,
                           [wheel] { wheel ? QCoreApplication::exit(0) : QCoreApplication::quit(); });
    });
    watch.start(5);
    QTimer::singleShot(120000, qApp, &QCoreApplication::quit);
    qApp->exec();
    if (wheel && shown >= 0) {
        printWheelResult("backups-wheel", overview->backupList()->count(),
                         runWheelBurst(overview->backupList()));
        return 0;
    }
    const long long to = monotonicNs();
    const long after = residentKiB();

    std::printf("backups=%d rows=%d row_widgets=%d answer_ms=%lld to_page_ms=%lld worst_stall_ms=%lld "
                "stall_cpu_ms=%lld rss_growth_kib=%ld from_ns=%lld to_ns=%lld\n",
                int(controller.backups().size()), overview->backupList()->count(),
                int(overview->findChildren<BackupComponentView*>().size()), static_cast<long long>(answered),
                static_cast<long long>(shown - answered), static_cast<long long>(probe.worstMs()),
                probe.worstCpuMs(), after - before, from, to);
    return shown >= 0 ? 0 : 1;
}

// ---- the contacts feed ----

int runContactsFeed(const QString& address, const QString& email, const QString& password) {
    SettingsDouble settings;
    settings.urls.googleLogin = address;
    settings.urls.googleContacts = address + QLatin1Char('/');
    settings.urls.googleGeocode = address;
    // The window as the import shows it: the please-wait overlay, which the monitor raises with the
    // first request and takes down at the end.
    {
        QMap<QString, QTranslator*> translators;
        SettingsManager store(QStringLiteral("ZORIVANLorix_tmp"), QString());
        store.init(&translators);
        startProgramLog(&store);
        applyProgramStyle(store);
    }
    QWidget area;
    area.resize(724, 587);
    area.show();
    QCoreApplication::processEvents();
    WaitView* wait = shownBeforeWaitView(&area);
    QuietProgressView progressView;
    CommandManager commands;
    StatusProgress monitor;
    monitor.init(&progressView, wait, &settings, &commands);
    if (!waitForOutsideProbe())
        std::fprintf(stderr, "the outside probe did not answer\n");
    ContactImporterGoogle importer(ProgramPeers{nullptr, nullptr, &settings});

    QElapsedTimer clock;
    StallProbe probe(clock);
    // The feed's answer is the reply that finishes after the sign-in's; the first geocoding request
    // follows its addresses queued.
    qint64 feedAnswered = -1;
    qint64 queued = -1;
    int replies = 0;
    QNetworkAccessManager* network = importer.findChild<QNetworkAccessManager*>();
    QObject::connect(network, &QNetworkAccessManager::finished, [&](QNetworkReply*) {
        if (++replies == 2)
            feedAnswered = clock.elapsed();
    });
    // The replies are the manager's children: the first geocoding reply shows the queue is there.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (feedAnswered < 0)
            return;
        for (QNetworkReply* reply : network->findChildren<QNetworkReply*>()) {
            if (reply->url().path().startsWith(QLatin1String("/maps/"))) {
                queued = clock.elapsed();
                watch.stop();
            }
        }
    });
    watch.start(1);

    boost::shared_ptr<SyncDataModel> model(new SyncDataModel);
    model->email = email;
    model->password = password;
    resetPeakResident();
    const long before = residentKiB();
    const long long from = monotonicNs();
    clock.start();
    probe.start();
    importer.startImport(model);
    const qint64 total = clock.elapsed();
    const long long to = monotonicNs();
    const long after = residentKiB();
    const long peak = statusKiB("VmHWM");
    std::printf("contacts=%d without_address=%d import_ms=%lld feed_to_queued_ms=%lld worst_stall_ms=%lld "
                "stall_cpu_ms=%lld rss_growth_kib=%ld peak_growth_kib=%ld from_ns=%lld to_ns=%lld\n",
                importer.getValidCount(), importer.getInvalidCount(), static_cast<long long>(total),
                static_cast<long long>(queued < 0 ? -1 : queued - feedAnswered),
                static_cast<long long>(probe.worstMs()), probe.worstCpuMs(), after - before, peak - before,
                from, to);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Traced<QApplication> app(argc, argv);
    const char* mode = argc > 1 ? argv[1] : "";
    for (const char* page : {"backups-all", "backups-one", "backups-wheel"}) {
        if (argc == 2 && std::strcmp(mode, page) == 0)
            return runBackupPage(std::strcmp(mode, "backups-one") == 0,
                                 std::strcmp(mode, "backups-wheel") == 0);
    }
    if (argc == 5 && std::strcmp(mode, "contacts-feed") == 0)
        return runContactsFeed(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                               QString::fromLocal8Bit(argv[4]));
    std::fprintf(stderr,
                 "usage: %s backups-all|backups-one|backups-wheel\n       %s contacts-feed SERVICES_ADDRESS "
                 "EMAIL PASSWORD\n",
                 argv[0], argv[0]);
    return 2;
}

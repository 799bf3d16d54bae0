// Pictures from outside and the window: the event loop's longest stall (a 10 ms timer's worst lateness)
// and how long each case takes, for
//   banner     the welcome page's banner that repeats a scan of a 4000 x 4000 JPEG to 224 KB, downloaded
//              from a server of the bench's own (refused by its scans before it is decoded);
//   server     a server's picture at its bounds (2048 x 2048 pixels, 32 scans), the slowest one taken;
//   list       the POI-Manager listing COUNT POI files whose icons are device icons at their bounds (the
//              same picture), until every row shows its icon and every icon is reduced on the device;
//   pick       a photo of a 50-megapixel camera (PHOTO) picked as a new icon, until it is handed to the
//              back end;
//   pick-busy  the same pick made once the list's first icon is being decoded.
// For a pick, wait_ms is its wait for its turn: from the click to the photo's opening for its decode.
// The POI controller runs with its peers doubled (the answer is written into a segment of our own, the
// device is a simulated drive in a temporary folder).
//
// Usage: lorix_bench_poi_icons worker|one-thread|window PHOTO [COUNT]
//   worker: the program's picture worker; one-thread: every picture on one worker thread in the order
//   asked, as before the user's pick had a thread of its own; window: every job run on the window's
//   thread a turn at a time, as the pages decoded before the worker, and the banner decoded there
//   without bounds, as before them. COUNT: the number of POI files (default 6). One line per case.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <functional>
#include <unistd.h>

#include "bench/PictureServer.h"
#include "bench/StallProbe.h"
#include "gui/backend/SharedMemoryChannel.h"
#include "gui/backend/SharedMemoryChannelOwner.h"
#include "gui/controllers/csv/CsvController.h"
#include "gui/controllers/csv/PoiIconCheck.h"
#include "gui/core/OutsideFile.h"
#include "gui/server/PictureWorker.h"
#include "gui/server/PixmapFromUrlService.h"
#include "gui/views/features/csv/CsvComponent.h"
#include "gui/views/features/csv/CsvIconChangeView.h"
#include "gui/views/features/csv/CsvMainView.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/FeatureDoubles.h"
#include "tests/support/gui/FileChooserDouble.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/SimulatedDrives.h"
#include "tests/support/gui/TestPictures.h"

using namespace ZorivanLorix;

namespace {

// Each job and its end on the window's thread, with the next turn of its event loop.
class WindowThreadWorker : public IPictureWorker {
public:
    void run(PictureJob job, QObject* asker, std::function<void()> done) override {
        QTimer::singleShot(0, asker, [work = std::move(job.work), done = std::move(done)] {
            work();
            done();
        });
    }
};

// Every job on one thread in the order given, whatever its kind; each end on the window's thread.
class OneThreadWorker : public IPictureWorker {
public:
    OneThreadWorker() { m_pool.setMaxThreadCount(1); }
    ~OneThreadWorker() override { m_pool.waitForDone(); }
    void run(PictureJob job, QObject* asker, std::function<void()> done) override {
        const QPointer<QObject> wanted(asker);
        m_pool.start([work = std::move(job.work), wanted, done = std::move(done)] {
            work();
            QMetaObject::invokeMethod(
                qApp,
                [wanted, done] {
                    if (wanted)
                        done();
                },
                Qt::QueuedConnection);
        });
    }

private:
    QThreadPool m_pool;
};

// The process's resident memory now, or at its peak so far, in bytes.
qint64 residentBytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

struct Run {
    qint64 ms = 0;
    qint64 worstStallMs = 0;
    long long worstStallCpuMs = 0;
    double peakGrowthMb = 0;
};

// Runs the event loop from `begin` until `ended` holds.
Run measure(QApplication& app, const std::function<void()>& begin, const std::function<bool()>& ended) {
    QElapsedTimer clock;
    StallProbe probe(clock);
    const qint64 residentBefore = residentBytes("VmRSS:");
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (ended())
            app.quit();
    });
    clock.start();
    probe.start();
    watch.start(5);
    QTimer::singleShot(0, begin);
    app.exec();
    return {clock.elapsed(), probe.worstMs(), probe.worstCpuMs(),
            double(residentBytes("VmHWM:") - residentBefore) / (1024.0 * 1024.0)};
}

void print(const char* mode, const char* what, int count, const Run& run, const char* note = "") {
    std::printf("mode=%s case=%s files=%d done_ms=%lld worst_stall_ms=%lld stall_cpu_ms=%lld "
                "peak_growth_mb=%.1f%s\n",
                mode, what, count, static_cast<long long>(run.ms), static_cast<long long>(run.worstStallMs),
                run.worstStallCpuMs, run.peakGrowthMb, note);
    std::fflush(stdout);
}

// A progressive JPEG of one grey, side x side pixels, with `scans` scans (its last one repeated).
QByteArray repeatedScans(int side, int scans) {
    return jpegWithScans(filledPicture(side, side, QColor(120, 130, 140)), scans);
}

QByteArray hostileBanner() {
    const QByteArray once = repeatedScans(4000, 11);
    const QByteArray twice = repeatedScans(4000, 12);
    const qsizetype perScan = twice.size() - once.size();
    return repeatedScans(4000, 11 + int((224 * 1024 - once.size()) / perScan));
}

// A download of the picture through the program's downloader, until it is saved; "picture=0" when it
// was refused.
void serverPicture(QApplication& app, const char* mode, const char* what, const QByteArray& body) {
    PictureServer server(body);
    PixmapFromUrlService pictures(nullptr, nullptr);
    bool saved = false;
    QObject::connect(&pictures, &PixmapFromUrlService::pixmapSaved, [&saved] { saved = true; });
    const Run run = measure(
        app, [&] { pictures.startDownload(server.address()); }, [&] { return saved; });
    print(mode, what, 1, run, pictures.getPixmap()->isNull() ? " picture=0" : " picture=1");
}

// As the banner was decoded before: on the window's thread, without bounds.
void bannerAsBefore(QApplication& app, const char* mode, const QByteArray& body) {
    bool done = false;
    QPixmap picture;
    const Run run = measure(
        app,
        [&] {
            picture.loadFromData(body);
            done = true;
        },
        [&] { return done; });
    print(mode, "banner", 1, run, picture.isNull() ? " picture=0" : " picture=1");
}

// The POI-Manager's cases: the list of `count` files whose icons are `icon`, the pick of the photo
// alone, and the pick while such a list's icons are decoded (on a page of its own, as a user who opens
// the POI-Manager and at once changes an icon).
struct PoiCases {
    PoiCases(const QString& photo, const QByteArray& icon, int count)
        : drives(tree), segment(QStringLiteral("lorix-bench-poi-%1").arg(::getpid())), m_photo(photo),
          m_icon(icon), m_count(count) {
        settings.files.extensions = QStringLiteral("csv");
        settings.files.optionalExtension = QStringLiteral("png;bmp;PNG;BMP");
        QDir().mkpath(folder());
    }
    QString folder() const { return drives.internal() + QStringLiteral("/ZORIVAN/MyPOIs/"); }

    // The device's POI files, each with its icon as given again (a check reduces them); the answer.
    QString placeIcons() {
        QString answer = QStringLiteral("<GetFilesResponse>");
        for (int i = 0; i < m_count; ++i) {
            const QString name = QStringLiteral("Icon %1").arg(i);
            QFile file(folder() + name + QStringLiteral(".png"));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(m_icon) != m_icon.size())
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            answer += QStringLiteral(
                          "<File nr=\"1\"><FileName CreationDate=\"2026-12-14\">E:/ZORIVAN/MyPOIs/%1.csv"
                          "</FileName><OptionalFileName>E:/ZORIVAN/MyPOIs/%1.png</OptionalFileName></File>")
                          .arg(name);
        }
        return answer + QStringLiteral("</GetFilesResponse>");
    }
    void showList(CsvController& controller, const QString& answer) {
        controller.GetFiles();
        sharedMemoryChannel()->open();
        sharedMemoryChannel()->write(answer.toStdString());
        progress.finish();
    }
    void pick(CsvController& controller) {
        commands.calls.clear();
        m_photoOpened = 0;
        m_clicked = monotonicNs();
        controller.UpdateIcon(QStringLiteral("Icon 0.csv"));
        chooser->answers = {m_photo};
        controller.iconView()->findChild<QPushButton*>(QStringLiteral("newIconButton"))->click();
    }
    // The picked icon handed to the back end.
    bool picked() const {
        for (const QString& call : commands.calls) {
            if (call.startsWith(QLatin1String("addFile")))
                return true;
        }
        return false;
    }
    QByteArray waited() const {
        return " wait_ms=" + QByteArray::number(double(m_photoOpened - m_clicked) / 1e6, 'f', 0);
    }
    bool everyIconShown(CsvController& controller) const {
        const QListWidget* list = controller.mainView()->fileList();
        for (int i = 0; i < list->count(); ++i) {
            auto* row = qobject_cast<CsvComponent*>(list->itemWidget(list->item(i)));
            if (row && row->findChild<QLabel*>(QStringLiteral("iconLabel"))->pixmap().isNull())
                return false;
        }
        return list->count() == m_count;
    }

    void run(QApplication& app, const char* mode) {
        // Which of the files looked at the worker has opened, and when.
        const QByteArray photoName = QFile::encodeName(m_photo);
        OutsideFile::setCheckedHook([this, photoName](const QByteArray& name) {
            if (name.endsWith(photoName))
                m_photoOpened = monotonicNs();
            else if (name.endsWith("Icon 0.png"))
                m_firstIconOpened = true;
        });
        QWidget area;
        area.resize(724, 587);
        CsvController controller(&area);
        controller.init({&commands, &progress, &settings, &devices});
        area.show();
        const PoiIconCheck* check = controller.findChild<PoiIconCheck*>();
        const QString answer = placeIcons();
        print(mode, "list", m_count,
              measure(
                  app, [&] { showList(controller, answer); },
                  [&] { return everyIconShown(controller) && !check->isChecking(); }));
        const Run alone = measure(
            app, [&] { pick(controller); }, [&] { return picked(); });
        print(mode, "pick", 1, alone, waited().constData());

        QWidget busyArea;
        busyArea.resize(724, 587);
        CsvController busy(&busyArea);
        busy.init({&commands, &progress, &settings, &devices});
        busyArea.show();
        const QString again = placeIcons();
        m_firstIconOpened = false;
        QTimer whenDecoding;
        QObject::connect(&whenDecoding, &QTimer::timeout, [&] {
            if (!m_firstIconOpened)
                return;
            whenDecoding.stop();
            pick(busy);
        });
        const Run busyPick = measure(
            app,
            [&] {
                commands.calls.clear();
                showList(busy, again);
                whenDecoding.start(1);
            },
            [&] { return picked(); });
        print(mode, "pick-busy", m_count, busyPick, waited().constData());
        OutsideFile::setCheckedHook(nullptr);
    }

    SettingsTestTree tree;
    SimulatedDrives drives;
    SharedMemoryChannelOwner segment;
    SettingsDouble settings;
    CommandManagerDouble commands;
    FeatureProgressDouble progress;
    DeviceManagerDouble devices;
    RegisteredFileChooser chooser;

private:
    QString m_photo;
    QByteArray m_icon;
    int m_count;
    long long m_clicked = 0;
    std::atomic<long long> m_photoOpened{0};
    std::atomic<bool> m_firstIconOpened{false};
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (argc < 3 || (mode != "worker" && mode != "one-thread" && mode != "window")) {
        std::fprintf(stderr, "usage: %s worker|one-thread|window PHOTO [COUNT]\n", argv[0]);
        return 2;
    }
    const QString photo = QString::fromLocal8Bit(argv[2]);
    const int count = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 6;
    if (mode == "window")
        PictureWorker::setWorker(std::make_shared<WindowThreadWorker>());
    else if (mode == "one-thread")
        PictureWorker::setWorker(std::make_shared<OneThreadWorker>());

    const QByteArray banner = hostileBanner();
    std::fprintf(stderr, "banner: %lld bytes\n", static_cast<long long>(banner.size()));
    if (mode == "window")
        bannerAsBefore(app, argv[1], banner);
    else
        serverPicture(app, argv[1], "banner", banner);
    // The same picture at the bounds of a server's picture and of a device's icon.
    const QByteArray bounded = repeatedScans(2048, 32);
    serverPicture(app, argv[1], "server", bounded);

    PoiCases(photo, bounded, count).run(app, argv[1]);
    return 0;
}

// The POI-Manager's longest stall while photos are decoded as icons: the device holds POI files whose
// icons are photos of a 50-megapixel camera (8160 x 6120 pixels), and the user picks such a photo as a
// new icon. A 10 ms timer's worst lateness is the longest stall, from the list's answer to every row's
// icon shown and every icon reduced on the device, and from the click on "new icon" to the icon handed
// to the back end. The POI controller runs with its peers doubled (the answer is written into a segment
// of our own, the device is a simulated drive in a temporary folder).
//
// Usage: lorix_bench_poi_icons worker|window PHOTO [COUNT]
//   worker: the program's picture worker; window: every job run on the window's thread a turn at a time
//   (how the page decoded before the worker); PHOTO: the picture used for every icon; COUNT: the number
//   of POI files (default 6). Prints one line per case.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <unistd.h>

#include "bench/StallProbe.h"
#include "gui/backend/SharedMemoryChannel.h"
#include "gui/backend/SharedMemoryChannelOwner.h"
#include "gui/controllers/csv/CsvController.h"
#include "gui/controllers/csv/PoiIconCheck.h"
#include "gui/views/features/csv/CsvComponent.h"
#include "gui/views/features/csv/CsvIconChangeView.h"
#include "gui/views/features/csv/CsvMainView.h"
#include "gui/views/features/csv/PictureWorker.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/FeatureDoubles.h"
#include "tests/support/gui/FileChooserDouble.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/SimulatedDrives.h"

using namespace ZorivanLorix;

namespace {

// Each job and its end on the window's thread, with the next turn of its event loop.
class WindowThreadWorker : public IPictureWorker {
public:
    void run(std::function<void()> job, QObject* asker, std::function<void()> done) override {
        QTimer::singleShot(0, asker, [job = std::move(job), done = std::move(done)] {
            job();
            done();
        });
    }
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

void print(const char* mode, const char* what, int count, const Run& run) {
    std::printf("mode=%s case=%s files=%d done_ms=%lld worst_stall_ms=%lld stall_cpu_ms=%lld "
                "peak_growth_mb=%.1f\n",
                mode, what, count, static_cast<long long>(run.ms), static_cast<long long>(run.worstStallMs),
                run.worstStallCpuMs, run.peakGrowthMb);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3 || (qstrcmp(argv[1], "worker") != 0 && qstrcmp(argv[1], "window") != 0)) {
        std::fprintf(stderr, "usage: %s worker|window PHOTO [COUNT]\n", argv[0]);
        return 2;
    }
    const QString photo = QString::fromLocal8Bit(argv[2]);
    const int count = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 6;
    if (qstrcmp(argv[1], "window") == 0)
        PictureWorker::setWorker(std::make_shared<WindowThreadWorker>());

    SettingsTestTree tree;
    SimulatedDrives drives(tree);
    SharedMemoryChannelOwner segment(QStringLiteral("lorix-bench-poi-%1").arg(::getpid()));
    SettingsDouble settings;
    settings.files.extensions = QStringLiteral("csv");
    settings.files.optionalExtension = QStringLiteral("png;bmp;PNG;BMP");
    CommandManagerDouble commands;
    FeatureProgressDouble progress;
    DeviceManagerDouble devices;
    RegisteredFileChooser chooser;
    QWidget area;
    area.resize(724, 587);
    CsvController controller(&area);
    controller.init({&commands, &progress, &settings, &devices});
    area.show();

    const QString folder = drives.internal() + QStringLiteral("/ZORIVAN/MyPOIs/");
    QDir().mkpath(folder);
    QString answer = QStringLiteral("<GetFilesResponse>");
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("Photo %1").arg(i);
        QFile::remove(folder + name + QStringLiteral(".png"));
        if (!QFile::copy(photo, folder + name + QStringLiteral(".png"))) {
            std::fprintf(stderr, "cannot copy %s\n", argv[2]);
            return 1;
        }
        answer +=
            QStringLiteral("<File nr=\"1\"><FileName CreationDate=\"2026-12-14\">E:/ZORIVAN/MyPOIs/%1.csv"
                           "</FileName><OptionalFileName>E:/ZORIVAN/MyPOIs/%1.png</OptionalFileName></File>")
                .arg(name);
    }
    answer += QStringLiteral("</GetFilesResponse>");

    const PoiIconCheck* iconCheck = controller.findChild<PoiIconCheck*>();
    QListWidget* list = controller.mainView()->fileList();
    const auto everyIconShown = [&] {
        for (int i = 0; i < list->count(); ++i) {
            auto* row = qobject_cast<CsvComponent*>(list->itemWidget(list->item(i)));
            if (row && row->findChild<QLabel*>(QStringLiteral("iconLabel"))->pixmap().isNull())
                return false;
        }
        return list->count() == count;
    };
    const Run listed = measure(
        app,
        [&] {
            controller.GetFiles();
            sharedMemoryChannel()->open();
            sharedMemoryChannel()->write(answer.toStdString());
            progress.finish();
        },
        [&] { return everyIconShown() && !iconCheck->isChecking(); });
    print(argv[1], "list", count, listed);

    commands.calls.clear();
    const Run picked = measure(
        app,
        [&] {
            controller.UpdateIcon(QStringLiteral("Photo 0.csv"));
            chooser->answers = {photo};
            controller.iconView()->findChild<QPushButton*>(QStringLiteral("newIconButton"))->click();
        },
        [&] { return !commands.calls.isEmpty(); });
    print(argv[1], "pick", 1, picked);
    return 0;
}

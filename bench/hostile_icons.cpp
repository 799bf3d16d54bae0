// A hostile device's icons against the pictures the user waits for. The POI-Manager lists COUNT POI files
// (default 2,000) whose every tenth icon is hostile: a GIF of about 3 MB whose header claims 3000 x 3000
// pixels and whose codes form one chain, which would take its decoder more than a large picture's 20 s of
// processor time, each of its own content; the other icons are BMPs of 40 x 25 pixels. Then
//   scroll    the list is scrolled SCROLLS times (default 20) over its whole length, a page at a time
//             with a pause between, as a user reads it: for each scroll, the time from the scroll to the
//             last good icon in view shown;
//   switch    during the third scroll a second device's picture is asked, as the start asks it when the
//             device changes (a download from a server of the bench's own): the time to the picture;
//   leave     the page is left at once: the time until no decoder process works any more;
//   cpu       the page is shown again and stays STAY seconds (default 40, longer than the decoder time a
//             visit gives its icons): the processor time the decoder processes spent over that visit.
// The POI controller runs with its peers doubled (the answer is written into a segment of our own, the
// device is a simulated drive in a temporary folder, which takes about 600 MB). One line per measure.
//
// Usage: lorix_bench_hostile_icons [COUNT] [SCROLLS] [STAY]

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "bench/PictureServer.h"
#include "gui/backend/SharedMemoryChannel.h"
#include "gui/backend/SharedMemoryChannelOwner.h"
#include "gui/controllers/csv/CsvController.h"
#include "gui/server/PixmapFromUrlService.h"
#include "gui/views/features/csv/CsvComponent.h"
#include "gui/views/features/csv/CsvMainView.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/FeatureDoubles.h"
#include "tests/support/gui/HostilePictures.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/SimulatedDrives.h"
#include "tests/support/gui/TestPictures.h"

using namespace ZorivanLorix;

namespace {

constexpr int kHostileEvery = 10;
constexpr qint64 kGiveUpMs = 60000;

bool isHostile(int index) {
    return index % kHostileEvery == 0;
}

// Runs the event loop until `done` holds or `limitMs` pass; the milliseconds it took, or -1.
qint64 runUntil(const std::function<bool()>& done, qint64 limitMs = kGiveUpMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return clock.elapsed();
}

void pause(qint64 ms) {
    runUntil([] { return false; }, ms);
}

// The processes this one started that are still there.
std::vector<int> children() {
    std::vector<int> found;
    for (const QString& task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile list(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (!list.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& pid : list.readAll().split(' ')) {
            if (!pid.trimmed().isEmpty())
                found.push_back(pid.trimmed().toInt());
        }
    }
    return found;
}

// A child's state letter and its processor time in clock ticks, from its stat line.
struct ChildStat {
    char state = '?';
    long long ticks = 0;
};

ChildStat statOf(int pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // After the name: state, then utime and stime are the 12th and 13th fields.
    if (fields.size() < 13)
        return {};
    return {fields.at(0).at(0), fields.at(11).toLongLong() + fields.at(12).toLongLong()};
}

// The processor time of every decoder so far, in seconds: those gone (reaped) and those still there.
double decodersSeconds() {
    rusage gone{};
    ::getrusage(RUSAGE_CHILDREN, &gone);
    long long ticks = 0;
    for (const int pid : children())
        ticks += statOf(pid).ticks;
    return double(gone.ru_utime.tv_sec + gone.ru_stime.tv_sec) +
           double(gone.ru_utime.tv_usec + gone.ru_stime.tv_usec) / 1e6 +
           double(ticks) / double(sysconf(_SC_CLK_TCK));
}

bool aDecoderRuns() {
    for (const int pid : children()) {
        if (statOf(pid).state == 'R')
            return true;
    }
    return false;
}

class HostileDevice {
public:
    explicit HostileDevice(int count)
        : m_drives(m_tree), m_segment(QStringLiteral("lorix-bench-hostile-%1").arg(::getpid())),
          m_count(count) {
        m_settings.files.extensions = QStringLiteral("csv");
        m_settings.files.optionalExtension = QStringLiteral("png;bmp;gif;PNG;BMP");
        QDir().mkpath(poiFolder());
    }

    // The device's POI files with their icons, and the back end's answer that lists them.
    QString place() {
        const QByteArray good = encodedPicture(filledPicture(40, 25, QColor(200, 60, 30)), "bmp");
        QString answer = QStringLiteral("<GetFilesResponse>");
        int hostile = 0;
        for (int i = 0; i < m_count; ++i) {
            const QString name = QStringLiteral("Place %1").arg(i, 4, 10, QLatin1Char('0'));
            const QString icon = name + (isHostile(i) ? QStringLiteral(".gif") : QStringLiteral(".bmp"));
            // Each hostile icon of its own content: its chain starts from a colour of its own.
            write(icon, isHostile(i) ? gifOfOneChain(3000, 3000, 3 * 1024 * 1024, quint8(hostile++)) : good);
            answer += QStringLiteral("<File nr=\"1\"><FileName CreationDate=\"2026-12-14\">E:/ZORIVAN/MyPOIs/"
                                     "%1.csv</FileName><OptionalFileName>E:/ZORIVAN/MyPOIs/%2"
                                     "</OptionalFileName></File>")
                          .arg(name, icon);
        }
        return answer + QStringLiteral("</GetFilesResponse>");
    }

    void run(const QString& answer, int scrolls, int staySeconds) {
        QWidget area;
        area.resize(724, 587);
        CsvController controller(&area);
        controller.init({&m_commands, &m_progress, &m_settings, &m_devices});
        area.show();
        QListWidget* list = controller.mainView()->fileList();
        show(controller, answer);

        PictureServer server(encodedPicture(filledPicture(52, 34, QColor(20, 120, 40)), "png"));
        PixmapFromUrlService devicePicture(nullptr, nullptr);
        QElapsedTimer sinceSwitch;
        qint64 switchMs = -1;
        QObject::connect(&devicePicture, &PixmapFromUrlService::pixmapSaved, [&] {
            if (devicePicture.getPixmap() && !devicePicture.getPixmap()->isNull())
                switchMs = sinceSwitch.elapsed();
        });
        std::vector<qint64> scrollMs;
        for (int scroll = 0; scroll < scrolls; ++scroll) {
            const int top = int(qint64(m_count - 1) * scroll / std::max(1, scrolls - 1));
            list->scrollToItem(list->item(top), QAbstractItemView::PositionAtTop);
            if (scroll == 2) {
                sinceSwitch.start();
                devicePicture.startDownload(server.address(QStringLiteral("second-device.png")));
            }
            const qint64 ms = runUntil([&] { return goodIconsInViewShown(*list); });
            scrollMs.push_back(ms < 0 ? kGiveUpMs : ms);
            std::printf("case=scroll n=%d top=%d ms=%lld\n", scroll + 1, top, static_cast<long long>(ms));
            std::fflush(stdout);
            pause(300);
        }
        runUntil([&] { return switchMs >= 0; });
        std::sort(scrollMs.begin(), scrollMs.end());
        std::printf("case=scrolls worst_ms=%lld median_ms=%lld\n", static_cast<long long>(scrollMs.back()),
                    static_cast<long long>(scrollMs[scrollMs.size() / 2]));
        std::printf("case=switch ms=%lld\n", static_cast<long long>(switchMs));
        std::fflush(stdout);

        const bool decoding = aDecoderRuns();
        controller.HideViews();
        const qint64 leftMs = runUntil([] { return !aDecoderRuns(); }, 10000);
        std::printf("case=leave ms=%lld decoding=%d\n", static_cast<long long>(leftMs), decoding ? 1 : 0);
        std::fflush(stdout);

        // Another visit, which stays.
        const double cpuBefore = decodersSeconds();
        QElapsedTimer visit;
        visit.start();
        show(controller, answer);
        list->scrollToItem(list->item(m_count / 2), QAbstractItemView::PositionAtTop);
        pause(qint64(staySeconds) * 1000);
        controller.HideViews();
        runUntil([] { return !aDecoderRuns(); }, 10000);
        std::printf("case=cpu decoders_s=%.1f visit_s=%.1f\n", decodersSeconds() - cpuBefore,
                    double(visit.elapsed()) / 1000.0);
        std::fflush(stdout);
    }

private:
    void show(CsvController& controller, const QString& answer) {
        controller.GetFiles();
        sharedMemoryChannel()->open();
        sharedMemoryChannel()->write(answer.toStdString());
        m_progress.finish();
        QListWidget* list = controller.mainView()->fileList();
        runUntil([&] { return list->count() == m_count && list->isVisible(); });
    }
    QString poiFolder() const { return m_drives.internal() + QStringLiteral("/ZORIVAN/MyPOIs/"); }
    void write(const QString& name, const QByteArray& bytes) const {
        QFile file(poiFolder() + name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
    }
    // Every row in view whose icon is a good one shows it.
    bool goodIconsInViewShown(QListWidget& list) const {
        const int first = list.indexAt(QPoint(1, 1)).row();
        int last = list.indexAt(QPoint(1, list.viewport()->height() - 2)).row();
        if (first < 0)
            return false;
        if (last < 0)
            last = list.count() - 1;
        for (int row = first; row <= last; ++row) {
            auto* made = qobject_cast<CsvComponent*>(list.itemWidget(list.item(row)));
            if (!made)
                return false;
            if (!isHostile(row) && made->findChild<QLabel*>(QStringLiteral("iconLabel"))->pixmap().isNull())
                return false;
        }
        return true;
    }

    SettingsTestTree m_tree;
    SimulatedDrives m_drives;
    SharedMemoryChannelOwner m_segment;
    SettingsDouble m_settings;
    CommandManagerDouble m_commands;
    FeatureProgressDouble m_progress;
    DeviceManagerDouble m_devices;
    int m_count;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    const int scrolls = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 20;
    const int stay = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 40;
    if (count < kHostileEvery || scrolls < 3) {
        std::fprintf(stderr, "usage: %s [COUNT (at least 10)] [SCROLLS (at least 3)] [STAY seconds]\n", argv[0]);
        return 2;
    }
    HostileDevice device(count);
    std::fprintf(stderr, "placing %d POI files with their icons ...\n", count);
    const QString answer = device.place();
    device.run(answer, scrolls, stay);
    return 0;
}

// Measures the download page with a long content list, as the program gets it: the content download
// controller asks the program's query manager for the list, which reads the stand-in account server's
// GET_CONTENT_LIST answer within its cap and parses it; the page is then filled and scrolled from top to
// bottom. Printed: the answer's size, the time from the answer's last byte to the filled page (its first
// paint) and the program's processor time in it, the longest stall of the event loop (a 10 ms timer's worst
// lateness) from the query to the filled page, with the GUI thread's own processor time in it, and the
// longest stall while the list is scrolled.
//
// Usage: lorix_bench_download_list CLIENT_ADDRESS EMAIL PASSWORD [wheel|names]
// Runs under QT_QPA_PLATFORM=offscreen. With "wheel" (run by bench/event_loop_stall.sh on a virtual
// screen, the window pinged from outside) a fast wheel turns over the filled list instead of the paging
// (bench/WheelBurst.h), printed as the burst's own line, whose span is the burst's. With "names" (the
// same, for a list whose item "C1" has a long name) the visit of that item follows the filled list: its
// row, the product group page its download button opens and the selected download's page with its name,
// each painted; printed as one line with the longest stall from the query to the last page.

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QNetworkReply>
#include <QScrollBar>
#include <QTimer>
#include <cstdio>
#include <ctime>

#include "bench/StallProbe.h"
#include "bench/WheelBurst.h"
#include "bench/event_loop_stall_log.h"
#include "gui/controllers/download/DownloadContentController.h"
#include "gui/controllers/download/DownloadListRules.h"
#include "gui/core/DownloadTexts.h"
#include "gui/core/StartFileReader.h"
#include "gui/server/AccountManager.h"
#include "gui/server/QueryManager.h"
#include "gui/views/features/download/DownloadComponentView.h"
#include "gui/views/features/download/DownloadContentView.h"
#include "gui/views/features/download/ProductGroupSelectionView.h"
#include "gui/views/features/download/SelectDownloadView.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/WorkAreaDouble.h"

using namespace ZorivanLorix;

namespace {
// The processor time of the whole program (all its threads): the reading of the answer runs beside the
// GUI thread.
double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}
// The item "C1" of the filled list as the user visits it: its row (made once it is in view), the product
// group page its download button opens, the selected download's page with the item's name; each in a turn
// of its own, painted. `loading` has run since the query.
int visitTheLongName(QApplication& app, QListWidget* list, ProductGroupSelectionView* group,
                     SelectDownloadView* chosen, const StallProbe& loading, long long from) {
    DownloadComponentView* row = nullptr;
    QTimer::singleShot(50, &app, [&] {
        for (int i = 0; i < list->count() && !row; ++i) {
            auto* candidate = qobject_cast<DownloadComponentView*>(list->itemWidget(list->item(i)));
            if (candidate && candidate->contentItem().id == QLatin1String("C1"))
                row = candidate;
        }
        if (!row) {
            QCoreApplication::exit(1);
            return;
        }
        // The page's size check is the back end's work, which this bench has not: it is left out.
        QObject::disconnect(group, &ProductGroupSelectionView::CallCheckSize_signal, nullptr, nullptr);
        // As the download controller goes on with the row's item once its button is clicked.
        group->showContentItem(row->contentItem(), groupShortDescription(row->contentItem()));
        group->repaint();
        QTimer::singleShot(0, &app, [&] {
            // As the download controller fills the page from the item.
            const ContentItem& item = row->contentItem();
            chosen->setSubtitle(item.name);
            QString moreInfo = item.description;
            wrapText(moreInfo, 100);
            chosen->setMoreInfoText(moreInfo);
            group->hide();
            chosen->show();
            chosen->repaint();
            QTimer::singleShot(100, &app, [] { QCoreApplication::exit(0); });
        });
    });
    if (app.exec() != 0 || !row) {
        std::fprintf(stderr, "the list has no row of the item C1\n");
        return 1;
    }
    const long long to = monotonicNs();
    std::printf("case=names name_chars=%d row_title_chars=%d group_title_chars=%d subtitle_chars=%d "
                "worst_stall_ms=%lld stall_cpu_ms=%lld from_ns=%lld to_ns=%lld\n",
                int(row->contentItem().name.size()),
                int(row->findChild<QLabel*>(QStringLiteral("titleLabel"))->text().size()),
                int(group->findChild<QLabel*>(QStringLiteral("labelTitle"))->text().size()),
                int(chosen->findChild<QLabel*>(QStringLiteral("subtitleL"))->text().size()),
                static_cast<long long>(loading.worstMs()), loading.worstCpuMs(), from, to);
    IQueryManager::registerInstance(nullptr);
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    Traced<QApplication> app(argc, argv);
    const bool wheel = argc == 5 && qstrcmp(argv[4], "wheel") == 0;
    const bool names = argc == 5 && qstrcmp(argv[4], "names") == 0;
    if (argc != 4 && !wheel && !names) {
        std::fprintf(stderr, "usage: %s CLIENT_ADDRESS EMAIL PASSWORD [wheel|names]\n", argv[0]);
        return 2;
    }
    startProgramLog();
    // The program's query manager, for the registered device of a signed-in account.
    SettingsDouble settings;
    settings.urls.clientInterface = QString::fromLocal8Bit(argv[1]);
    DeviceManagerDouble devices;
    devices.device.software.brand = QStringLiteral("ZORIVAN");
    devices.device.software.platform = QStringLiteral("P5");
    devices.device.software.version = QStringLiteral("7.6.0");
    devices.registration.id = QStringLiteral("R1");
    QueryManager queries(&settings);
    AccountManager accounts(&queries);
    queries.init(&devices, &accounts);
    IQueryManager::registerInstance(&queries);
    if (accounts.login(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), true) != 0) {
        std::fprintf(stderr, "the server did not take the account\n");
        return 1;
    }

    QWidget area;
    area.resize(724, 587);
    auto* lists = new DownloadContentView(&area);
    auto* chosen = new SelectDownloadView(&area, nullptr, nullptr);
    auto* group = new ProductGroupSelectionView(&area);
    group->hide();
    lists->hide();
    area.show();
    QCoreApplication::processEvents();
    if (!waitForOutsideProbe())
        std::fprintf(stderr, "the outside probe did not answer\n");

    StartFileReader noStartFile{QString()};
    WorkAreaDouble work;
    DownloadContentController controller(work, &area, lists, chosen, group, nullptr);
    controller.init(&noStartFile);

    QElapsedTimer clock;
    clock.start();
    StallProbe loading(clock);
    qint64 answerBytes = -1;
    qint64 answered = -1;
    qint64 filled = -1;
    double answeredCpu = 0;
    double filledCpu = 0;
    controller.RunDownloadProcess();
    // The manager's reply: the clock starts when its last byte is in, before the manager reads it.
    QNetworkReply* reply = queries.findChild<QNetworkReply*>();
    if (!reply) {
        std::fprintf(stderr, "the query was not sent\n");
        return 1;
    }
    QObject::connect(reply, &QNetworkReply::finished, [&] {
        answered = clock.elapsed();
        answeredCpu = processCpuMs();
        answerBytes = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    });
    // Connected after the controller's own answer handler: the list has been filled when it runs.
    QObject::connect(&queries, &IQueryManager::ServerReplyFinish_signal, [&] {
        lists->purchasedList()->viewport()->repaint();
        filled = clock.elapsed();
        filledCpu = processCpuMs();
        // Not quit(), which closes the windows: the list is scrolled where the user sees it.
        QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    });
    const long long from = monotonicNs();
    loading.start();
    app.exec();
    if (lists->purchasedList()->count() + lists->freeList()->count() == 0) {
        std::fprintf(stderr, "the page lists nothing: the answer was refused\n");
        return 1;
    }

    QListWidget* list = lists->purchasedList();
    if (names)
        return visitTheLongName(app, list, group, chosen, loading, from);
    if (wheel) {
        // The page stands first: a moment for what its filling left to the next turns.
        QTimer::singleShot(300, &app, [] { QCoreApplication::exit(0); });
        app.exec();
        printWheelResult("content-wheel", list->count(), runWheelBurst(list));
        IQueryManager::registerInstance(nullptr);
        return 0;
    }
    QScrollBar* bar = list->verticalScrollBar();
    StallProbe scrolling(clock);
    QTimer scroll;
    int steps_done = 0;
    QObject::connect(&scroll, &QTimer::timeout, [&] {
        // A page at a time, as a user paging down, then to the end.
        bar->setValue(bar->value() + bar->pageStep());
        list->viewport()->repaint();
        if (bar->value() >= bar->maximum() || ++steps_done > 2000)
            app.quit();
    });
    clock.restart();
    scrolling.start();
    scroll.start(16);
    app.exec();

    std::printf("answer_bytes=%lld purchased_rows=%d free_rows=%d filled_ms=%lld filled_cpu_ms=%lld "
                "loading_stall_ms=%lld loading_stall_cpu_ms=%lld scroll_pages=%d worst_stall_ms=%lld\n",
                static_cast<long long>(answerBytes), lists->purchasedList()->count(),
                lists->freeList()->count(), static_cast<long long>(filled - answered),
                static_cast<long long>(filledCpu - answeredCpu + 0.5),
                static_cast<long long>(loading.worstMs()), loading.worstCpuMs(), steps_done,
                static_cast<long long>(scrolling.worstMs()));
    IQueryManager::registerInstance(nullptr);
    return 0;
}

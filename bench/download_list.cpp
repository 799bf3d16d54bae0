// Measures the download page with a long content list: the account server's GET_CONTENT_LIST answer
// is fetched once and parsed by the program's parser, then handed to the content download controller
// as the query's result. Printed: the time from the answer to the filled page (its first paint), and
// the longest stall of the event loop (a 10 ms timer's worst lateness) while the list is scrolled from
// top to bottom.
//
// Usage: lorix_bench_download_list CLIENT_ADDRESS EMAIL PASSWORD
// Runs under QT_QPA_PLATFORM=offscreen.

#include <QApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollBar>
#include <QTimer>
#include <QUrlQuery>
#include <cstdio>

#include "gui/controllers/download/DownloadContentController.h"
#include "gui/core/StartFileReader.h"
#include "gui/server/UpdateResponseParsers.h"
#include "gui/views/features/download/DownloadContentView.h"
#include "gui/views/features/download/ProductGroupSelectionView.h"
#include "gui/views/features/download/SelectDownloadView.h"
#include "tests/support/gui/QueryManagerDouble.h"
#include "bench/StallProbe.h"

using namespace ZorivanLorix;

namespace {

QByteArray fetchContentList(const QString& address, const QString& email, const QString& password) {
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(address)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QUrlQuery form;
    const QList<QPair<QString, QString>> fields = {
        {"cmd", "getContentList"}, {"email", email}, {"password", password}, {"registrationID", "R1"},
        {"clientType", "ZORIVAN_P5"}, {"clientVersion", "7.5.0"}, {"locale", "en_GB"}};
    for (const auto& field : fields)
        form.addQueryItem(field.first, QString::fromLatin1(QUrl::toPercentEncoding(field.second)));
    QNetworkReply* reply = network.post(request, form.toString(QUrl::FullyEncoded).toLatin1());
    QEventLoop wait;
    QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    wait.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s CLIENT_ADDRESS EMAIL PASSWORD\n", argv[0]);
        return 2;
    }
    QDomDocument answer;
    if (!answer.setContent(fetchContentList(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                                            QString::fromLocal8Bit(argv[3])))) {
        std::fprintf(stderr, "the server's answer is no XML document\n");
        return 1;
    }
    QueryManagerDouble queries;
    UpdateResponseParsers::parseContentListAnswer(answer, queries.contentList);
    if (queries.contentList.resultCode != QLatin1String("100")) {
        std::fprintf(stderr, "the server answered %s\n", qPrintable(queries.contentList.resultCode));
        return 1;
    }

    QWidget area;
    area.resize(724, 587);
    auto* lists = new DownloadContentView(&area);
    new SelectDownloadView(&area, nullptr, nullptr);
    auto* group = new ProductGroupSelectionView(&area);
    group->hide();
    lists->hide();
    area.show();
    QCoreApplication::processEvents();

    StartFileReader noStartFile{QString()};
    DownloadContentController controller(&area, group, nullptr);
    controller.init(&noStartFile);

    QElapsedTimer clock;
    qint64 filled = -1;
    // Connected around the controller's own answer slot: the clock starts with the answer and stops
    // once the filled list has been painted.
    QObject::connect(&queries, &IQueryManager::ServerReplyFinish_signal, [&clock] { clock.start(); });
    controller.RunDownloadProcess();
    QObject::connect(&queries, &IQueryManager::ServerReplyFinish_signal, [&] {
        lists->purchasedList()->viewport()->repaint();
        filled = clock.elapsed();
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    app.exec();

    QListWidget* list = lists->purchasedList();
    QScrollBar* bar = list->verticalScrollBar();
    StallProbe probe(clock);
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
    probe.start();
    scroll.start(16);
    app.exec();

    std::printf("items=%d purchased_rows=%d free_rows=%d filled_ms=%lld scroll_pages=%d worst_stall_ms=%lld\n",
                int(queries.contentList.items.size()), lists->purchasedList()->count(), lists->freeList()->count(),
                static_cast<long long>(filled), steps_done, static_cast<long long>(probe.worstMs()));
    return 0;
}

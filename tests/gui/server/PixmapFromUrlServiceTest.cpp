// The program's one picture downloader against the stand-in account server and servers of the tests'
// own: what it takes (addresses, caps, the bounds of a server's picture), how an owner that shows the
// latest picture is told of each one, that the picture is decoded on the picture worker, and that a new
// download drops the one before, also while it is decoded.
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonObject>
#include <QPixmap>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <vector>

#include "gui/core/ServerFlow.h"
#include "gui/server/PixmapFromUrlService.h"
#include "tests/support/gui/AccountServerFixture.h"
#include "tests/support/gui/PictureWorkerDouble.h"
#include "tests/support/gui/TestPictures.h"

namespace ZorivanLorix {
namespace {

void serve(const AccountServerFixture& server, const QString& name, const QByteArray& bytes) {
    QFile file(server.path(QStringLiteral("files/") + name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// What an owner was shown, in order: "none" for no picture at all, "no picture" for a pixmap without
// one, and the size of a picture.
class ShownPictures {
public:
    explicit ShownPictures(PixmapFromUrlService& service) {
        service.showEach([this](const QPixmap* picture) {
            if (!picture)
                shown.push_back(QStringLiteral("none"));
            else if (picture->isNull())
                shown.push_back(QStringLiteral("no picture"));
            else
                shown.push_back(QStringLiteral("%1 x %2").arg(picture->width()).arg(picture->height()));
        });
    }
    QString last() const { return shown.empty() ? QString() : shown.back(); }
    // Until something new is shown; false when nothing came within the time.
    bool next() {
        const size_t before = shown.size();
        return QTest::qWaitFor([&] { return shown.size() > before; }, 30000);
    }

    std::vector<QString> shown;
};

// The stand-in's line of an endless answer, once the connection is over; empty while it still runs.
QJsonObject endlessAnswerEnd(const AccountServerFixture& server) {
    for (const QJsonObject& r : server.requests()) {
        if (r.contains(QStringLiteral("endless")))
            return r;
    }
    return QJsonObject();
}

TEST(PixmapFromUrlServiceTest, AnEndlessPictureIsCutAtItsCapAndEndsWithoutPicture) {
    AccountServerFixture server;
    ASSERT_TRUE(server.running());
    server.setCommand(QStringLiteral("files/banner.png"), QJsonObject{{"endless", true}});
    PixmapFromUrlService service(nullptr, nullptr);
    QSignalSpy saved(&service, &PixmapFromUrlService::pixmapSaved);
    service.startDownload(server.address(QStringLiteral("/files/banner.png")));
    // Well below the download's own stall limit: only the cap can end it in time.
    ASSERT_TRUE(saved.wait(30000));
    ASSERT_NE(service.getPixmap(), nullptr);
    EXPECT_TRUE(service.getPixmap()->isNull());
    QDeadlineTimer deadline(30000);
    while (endlessAnswerEnd(server).isEmpty() && !deadline.hasExpired())
        QTest::qWait(20);
    const QJsonObject end = endlessAnswerEnd(server);
    EXPECT_TRUE(end.value(QStringLiteral("peerClosed")).toBool()) << "the picture was read to its end";
    // The reader went away long before the stand-in's body ran out.
    EXPECT_LT(end.value(QStringLiteral("sent")).toDouble(), 128.0 * 1024 * 1024);
}

TEST(PixmapFromUrlServiceTest, PictureAddressesAreHttpsOrHttpToThisMachine) {
    AccountServerFixture server;
    ASSERT_TRUE(server.running());
    const QString picture = QStringLiteral(LORIX_SOURCE_DIR "/share/Lorix/pixmaps/grfx/MyPOIs.png");
    const struct {
        const char* what;
        QString address;
        bool picture;
    } rows[] = {
        {"http to this machine", server.address(QStringLiteral("/files/banner.png")), true},
        {"a file of the PC", QUrl::fromLocalFile(picture).toString(), false},
        {"a name that starts like a loopback address",
         QStringLiteral("http://127.0.0.1.evil.example:%1/files/banner.png").arg(server.port()), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PixmapFromUrlService service(nullptr, nullptr);
        QSignalSpy saved(&service, &PixmapFromUrlService::pixmapSaved);
        service.startDownload(row.address);
        ASSERT_TRUE(saved.wait(30000));
        ASSERT_NE(service.getPixmap(), nullptr);
        EXPECT_EQ(!service.getPixmap()->isNull(), row.picture);
    }
}

TEST(PixmapFromUrlServiceTest, AnEmptyAddressDropsTheDownloadStillRunning) {
    // The picture server is the test's own and answers only when told: its answer comes after the
    // empty address and must reach nobody.
    QTcpServer late;
    ASSERT_TRUE(late.listen(QHostAddress::LocalHost));
    PixmapFromUrlService service(nullptr, nullptr);
    QSignalSpy saved(&service, &PixmapFromUrlService::pixmapSaved);
    service.startDownload(QStringLiteral("http://127.0.0.1:%1/banner.png").arg(late.serverPort()));
    QDeadlineTimer deadline(30000);
    while (!late.hasPendingConnections() && !deadline.hasExpired())
        QTest::qWait(20);
    ASSERT_TRUE(late.hasPendingConnections());
    QTcpSocket* held = late.nextPendingConnection();
    service.startDownload(QString());
    const QByteArray body = "not read";
    held->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) +
                "\r\n\r\n" + body);
    while (held->state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired())
        QTest::qWait(20);
    EXPECT_EQ(held->state(), QAbstractSocket::UnconnectedState) << "the dropped download was read on";
    QCoreApplication::processEvents();
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(service.getPixmap(), nullptr);
}

TEST(PixmapFromUrlServiceTest, ARefusedAddressFollowedByAnotherEndsOnlyTheOther) {
    AccountServerFixture server;
    ASSERT_TRUE(server.running());
    const QString refused =
        QStringLiteral("http://127.0.0.1.evil.example:%1/files/banner.png").arg(server.port());
    const struct {
        const char* what;
        QString next;
        int endings;
    } rows[] = {
        {"an empty address", QString(), 0},
        {"a picture of this machine", server.address(QStringLiteral("/files/banner.png")), 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PixmapFromUrlService service(nullptr, nullptr);
        QSignalSpy saved(&service, &PixmapFromUrlService::pixmapSaved);
        service.startDownload(refused);
        service.startDownload(row.next);
        if (row.endings > 0) {
            ASSERT_TRUE(saved.wait(30000));
            EXPECT_FALSE(service.getPixmap()->isNull());
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(saved.count(), row.endings);
    }
}

TEST(PixmapFromUrlServiceTest, AnEmptyAddressForgetsThePictureAndSignalsNothing) {
    PixmapFromUrlService service(nullptr, nullptr);
    QSignalSpy saved(&service, &PixmapFromUrlService::pixmapSaved);
    service.startDownload(QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(service.getPixmap(), nullptr);
    EXPECT_EQ(saved.count(), 0);
}

TEST(PixmapFromUrlServiceTest, AnOwnerIsShownEachPictureAFailureAsNoPictureAndAnEmptyAddressAtOnce) {
    AccountServerFixture server;
    ASSERT_TRUE(server.running());
    serve(server, QStringLiteral("notes.txt"), "this is no picture");
    serve(server, QStringLiteral("empty.png"), QByteArray());
    server.setScenario(QJsonObject{{"files/missing.png", QJsonObject{{"status", 404}}},
                                   {"files/error.png", QJsonObject{{"status", 500}}},
                                   {"files/stalled.png", QJsonObject{{"noAnswer", true}}}});
    PixmapFromUrlService service(nullptr, nullptr);
    ShownPictures pictures(service);
    const QString good = server.address(QStringLiteral("/files/device.png"));
    for (const char* name : {"missing.png", "error.png", "notes.txt", "empty.png", "stalled.png"}) {
        SCOPED_TRACE(name);
        service.startDownload(good);
        ASSERT_TRUE(pictures.next());
        EXPECT_EQ(pictures.last(), QStringLiteral("52 x 34"));
        // Each download takes its limits as it starts: the one the server leaves without an answer a short
        // one, every other its designed one, whatever the machine's load.
        if (qstrcmp(name, "stalled.png") == 0)
            qputenv("LORIX_TIMEOUT_MS", "300");
        service.startDownload(server.address(QStringLiteral("/files/") + QLatin1String(name)));
        qunsetenv("LORIX_TIMEOUT_MS");
        ASSERT_TRUE(pictures.next());
        EXPECT_EQ(pictures.last(), QStringLiteral("no picture"));
    }
    // An empty address is shown as none at once. (In a new flow: the stalled picture ended its flow's
    // requests to the server.)
    ServerFlow::begin();
    service.startDownload(good);
    ASSERT_TRUE(pictures.next());
    service.startDownload(QString());
    EXPECT_EQ(pictures.last(), QStringLiteral("none"));
}

TEST(PixmapFromUrlServiceTest, ASecondRequestReplacesTheFirst) {
    AccountServerFixture server;
    ASSERT_TRUE(server.running());
    serve(server, QStringLiteral("other.png"),
          encodedPicture(filledPicture(30, 20, QColor(220, 120, 40)), "png"));
    // The first picture comes from a server of the test's own that answers only when told: its whole
    // answer arrives after the second picture is shown, and must neither replace it nor mix into its data.
    QTcpServer late;
    ASSERT_TRUE(late.listen(QHostAddress::LocalHost));
    PixmapFromUrlService service(nullptr, nullptr);
    ShownPictures pictures(service);
    service.startDownload(QStringLiteral("http://127.0.0.1:%1/device.png").arg(late.serverPort()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return late.hasPendingConnections(); }, 30000));
    QTcpSocket* first = late.nextPendingConnection();
    QByteArray head;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            head += first->readAll();
            return head.contains("\r\n\r\n");
        },
        30000));
    service.startDownload(server.address(QStringLiteral("/files/other.png")));
    ASSERT_TRUE(pictures.next());
    ASSERT_EQ(pictures.shown, std::vector<QString>{QStringLiteral("30 x 20")});
    const QImage shown = service.getPixmap()->toImage();

    const QByteArray body = encodedPicture(filledPicture(57, 34), "png");
    first->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // The client ends the connection once it has dropped the request or read the whole answer; what
    // the answer started on the client side is delivered with the events of that end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return first->state() == QAbstractSocket::UnconnectedState; }, 30000));
    QCoreApplication::processEvents();
    EXPECT_EQ(pictures.shown.size(), 1u);
    EXPECT_EQ(service.getPixmap()->toImage(), shown);
    EXPECT_EQ(shown.pixelColor(15, 10), QColor(220, 120, 40));
}

// The bytes come in on the window's thread; the picture is decoded on the picture worker, as a server's,
// and its end reaches nobody once a new download has begun.
TEST(PixmapFromUrlServiceTest, ThePictureIsDecodedOnTheWorkerAndANewDownloadDropsOneBeingDecoded) {
    AccountServerFixture server;
    ASSERT_TRUE(server.running());
    serve(server, QStringLiteral("other.png"), encodedPicture(filledPicture(30, 20), "png"));
    RegisteredPictureWorker worker;
    PixmapFromUrlService service(nullptr, nullptr);
    QSignalSpy saved(&service, &PixmapFromUrlService::pixmapSaved);
    service.startDownload(server.address(QStringLiteral("/files/device.png")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker->waiting() == 1; }, 30000));
    EXPECT_EQ(worker->waitingKinds(), std::vector<PictureKind>{PictureKind::ServerPicture});
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(service.getPixmap(), nullptr);

    service.startDownload(server.address(QStringLiteral("/files/other.png")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker->waiting() == 2; }, 30000));
    EXPECT_EQ(worker->runAll(), 2);
    EXPECT_EQ(saved.count(), 1);
    ASSERT_NE(service.getPixmap(), nullptr);
    EXPECT_EQ(service.getPixmap()->size(), QSize(30, 20));
}

// A page visited again, or refilled while its picture still comes, neither downloads nor decodes it again:
// the download under way is joined, and the picture decoded is handed out again, also by another of the
// program's downloaders. Another address is asked.
TEST(PixmapFromUrlServiceTest, ThePictureOfAnAddressIsDownloadedAndDecodedOnce) {
    AccountServerFixture server;
    ASSERT_TRUE(server.running());
    serve(server, QStringLiteral("other.png"), encodedPicture(filledPicture(30, 20), "png"));
    RegisteredPictureWorker worker;
    PixmapFromUrlService service(nullptr, nullptr);
    ShownPictures pictures(service);
    const QString device = server.address(QStringLiteral("/files/device.png"));
    const auto fetched = [&server](const char* name) {
        int count = 0;
        for (const QJsonObject& r : server.requests())
            count += r.value(QStringLiteral("path")).toString().endsWith(QLatin1String(name)) ? 1 : 0;
        return count;
    };
    service.startDownload(device);
    service.startDownload(device);
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker->waiting() == 1; }, 30000));
    service.startDownload(device); // while it is decoded
    EXPECT_EQ(worker->runAll(), 1);
    ASSERT_EQ(pictures.shown.size(), 1u);
    for (int visit = 0; visit < 3; ++visit) {
        service.startDownload(device);
        ASSERT_TRUE(pictures.next());
    }
    EXPECT_EQ(pictures.shown, std::vector<QString>(4, QStringLiteral("52 x 34")));
    EXPECT_EQ(fetched("device.png"), 1);
    EXPECT_EQ(worker->ran(), 1);
    service.startDownload(server.address(QStringLiteral("/files/other.png")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker->waiting() == 1; }, 30000));
    worker->runAll();
    EXPECT_EQ(pictures.last(), QStringLiteral("30 x 20"));
    EXPECT_EQ(fetched("other.png"), 1);

    // Another of the program's downloaders (the my-system page's, after the start's) is handed the picture
    // decoded before.
    PixmapFromUrlService page(nullptr, nullptr);
    ShownPictures onPage(page);
    page.startDownload(device);
    ASSERT_TRUE(onPage.next());
    EXPECT_EQ(onPage.last(), QStringLiteral("52 x 34"));
    EXPECT_EQ(fetched("device.png"), 1);
    EXPECT_EQ(worker->ran(), 2);
}

// A server's picture within its bounds is taken; one over them (its file, its decoded size, a JPEG that
// repeats its scans, a format whose reader reads on past the picture) is a download without a picture.
TEST(PixmapFromUrlServiceTest, AServersPictureIsTakenWithinItsBounds) {
    AccountServerFixture server;
    ASSERT_TRUE(server.running());
    const qint64 cap = 2 * 1024 * 1024;
    const auto padded = [](const QByteArray& picture, qint64 size) {
        return picture + QByteArray(int(size - picture.size()), '\0');
    };
    const QByteArray banner = encodedPicture(filledPicture(468, 60), "png");
    const struct {
        const char* what;
        QByteArray bytes;
        const char* shown;
    } rows[] = {
        {"a banner as a PNG", banner, "468 x 60"},
        {"a progressive JPEG as encoders write it", encodedPicture(filledPicture(468, 60), "jpeg", true),
         "468 x 60"},
        {"a JPEG of as many scans as its bound takes", jpegWithScans(filledPicture(468, 60), 32), "468 x 60"},
        {"a JPEG that repeats a scan once more", jpegWithScans(filledPicture(468, 60), 33), "no picture"},
        {"a picture of 4 megapixels", encodedPicture(filledPicture(2048, 2048), "png"), "2048 x 2048"},
        {"a picture of more", encodedPicture(filledPicture(2049, 2048), "png"), "no picture"},
        {"a download of 2 MiB", padded(banner, cap), "468 x 60"},
        {"a download of a byte more", padded(banner, cap + 1), "no picture"},
        {"a picture in a text format", encodedPicture(filledPicture(8, 8), "xpm"), "no picture"},
    };
    PixmapFromUrlService service(nullptr, nullptr);
    ShownPictures pictures(service);
    int index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString name = QStringLiteral("picture%1").arg(++index);
        serve(server, name, row.bytes);
        service.startDownload(server.address(QStringLiteral("/files/") + name));
        ASSERT_TRUE(pictures.next());
        EXPECT_EQ(pictures.last(), QLatin1String(row.shown));
    }
}

} // namespace
} // namespace ZorivanLorix

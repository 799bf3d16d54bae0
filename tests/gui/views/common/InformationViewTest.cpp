// The information panel: its two states and sizes, where the texts land, the three signals, the texts
// after a language change and the device picture fetched from the stand-in account server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTranslator>
#include <QUrl>
#include <functional>

#include "gui/core/ServerFlow.h"
#include "gui/views/common/InformationView.h"
#include "tests/support/gui/AccountServerFixture.h"

namespace ZorivanLorix {
namespace {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// A small picture of a navigation device, as the server's media would hold it.
QByteArray devicePicture(const QColor& screen) {
    QPixmap pixmap(57, 34);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(40, 40, 40));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(6, 2, 45, 30), 4, 4);
    painter.setBrush(screen);
    painter.drawRect(QRectF(10, 5, 37, 24));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "PNG");
    return bytes;
}

class InformationViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        container.resize(294, 160);
        view = new InformationView(&container);
    }
    QLabel* label(const char* name) const { return view->findChild<QLabel*>(QLatin1String(name)); }
    QPushButton* button(const char* name) const { return view->findChild<QPushButton*>(QLatin1String(name)); }
    QWidget* child(const char* name) const { return view->findChild<QWidget*>(QLatin1String(name)); }
    const QPixmap picture() const { return label("label")->pixmap(); }
    void serve(const QString& name, const QByteArray& bytes) {
        QFile file(server.path(QStringLiteral("files/") + name));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }

    QWidget container;
    InformationView* view = nullptr;
    AccountServerFixture server;
};

TEST_F(InformationViewTest, CompactAfterConstructionExpandedWithTheTable) {
    container.show();
    EXPECT_EQ(view->size(), QSize(294, 72));
    EXPECT_EQ(container.size(), QSize(294, 72));
    EXPECT_TRUE(button("deviceButton")->isVisible());
    EXPECT_FALSE(button("eject")->isVisible());
    EXPECT_FALSE(child("deviceInfoToHide")->isVisible());

    view->showTable();
    EXPECT_EQ(view->size(), QSize(294, 158));
    EXPECT_EQ(container.size(), QSize(294, 158));
    EXPECT_FALSE(button("deviceButton")->isVisible());
    EXPECT_TRUE(button("eject")->isVisible());
    EXPECT_TRUE(child("deviceInfoToHide")->isVisible());
    EXPECT_EQ(label("label_4")->text(), "1111||Device Name / Registration");
    EXPECT_TRUE(label("label_6")->text().isEmpty());

    view->hideTable();
    EXPECT_EQ(container.size(), QSize(294, 72));
    EXPECT_TRUE(button("deviceButton")->isVisible());
}

TEST_F(InformationViewTest, TheSizesLandInTotalUsedAndFreeRows) {
    view->showDeviceInformation(QStringLiteral("NAVI(E:)"), QStringLiteral("total"), QStringLiteral("free"),
                                QStringLiteral("used"));
    EXPECT_EQ(label("label_4")->text(), "NAVI(E:)");
    // Rows top to bottom: Total, Used space, Free space.
    EXPECT_EQ(label("label_5")->text(), "1112||Total");
    EXPECT_EQ(label("label_6")->text(), "total");
    EXPECT_EQ(label("label_7")->text(), "1113||Used space");
    EXPECT_EQ(label("label_8")->text(), "used");
    EXPECT_EQ(label("label_9")->text(), "1114||Free space");
    EXPECT_EQ(label("label_10")->text(), "free");
    EXPECT_EQ(view->height(), 158);
    // A device name is shown as text, never as markup.
    view->showDeviceInformation(QStringLiteral("<b>X</b>"), QString(), QString(), QString());
    EXPECT_EQ(label("label_4")->textFormat(), Qt::PlainText);
}

TEST_F(InformationViewTest, EachClickGivesItsSignalOnce) {
    view->showTable();
    QSignalSpy account(view, &InformationView::accountButton_clicked);
    QSignalSpy device(view, &InformationView::deviceButton_clicked);
    QSignalSpy remove(view, &InformationView::removeDeviceButton_clicked);
    button("accountButton")->click();
    button("deviceButton")->click();
    button("removeDeviceButton")->click();
    button("eject")->click();
    EXPECT_EQ(account.count(), 1);
    EXPECT_EQ(device.count(), 1);
    EXPECT_EQ(remove.count(), 2);
}

TEST_F(InformationViewTest, ALanguageChangeKeepsALoginButNotACaption) {
    view->showDeviceInformation(QStringLiteral("NAVI(E:)"), QStringLiteral("1"), QStringLiteral("2"),
                                QStringLiteral("3"));
    view->setDeviceButtonText(QStringLiteral("1335||Change ZORIVAN device"));
    struct Row {
        QString account;
        QString after;
    };
    const Row rows[] = {{"driver@example.org", "driver@example.org"},
                        {"1241||My ZORIVAN account", "1110||My ZORIVAN account"}};
    for (const Row& row : rows) {
        view->setAccountButtonText(row.account);
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(view, &change);
        EXPECT_EQ(button("accountButton")->text(), row.after);
    }
    EXPECT_EQ(button("deviceButton")->text(), "1115||My ZORIVAN device");
    EXPECT_EQ(label("label_4")->text(), "NAVI(E:)");
    EXPECT_EQ(label("label_8")->text(), "3");
}

TEST_F(InformationViewTest, ThePictureComesFromTheServerAndFailuresLeaveNone) {
    ASSERT_TRUE(server.running());
    serve(QStringLiteral("device.png"), devicePicture(QColor(70, 140, 220)));
    serve(QStringLiteral("other.png"), devicePicture(QColor(220, 120, 40)));
    serve(QStringLiteral("notes.txt"), "this is no picture");
    serve(QStringLiteral("empty.png"), QByteArray());
    qputenv("LORIX_TIMEOUT_MS", "300");
    server.setScenario(QJsonObject{{"files/missing.png", QJsonObject{{"status", 404}}},
                                   {"files/error.png", QJsonObject{{"status", 500}}},
                                   {"files/stalled.png", QJsonObject{{"noAnswer", true}}}});

    const QString good = server.address(QStringLiteral("/files/device.png"));
    auto load = [&](const QString& name) {
        view->requestDeviceIcon(good);
        EXPECT_TRUE(waitUntil([&] { return !picture().isNull(); })) << name.toStdString();
        view->requestDeviceIcon(server.address(QStringLiteral("/files/") + name));
    };
    for (const char* name : {"missing.png", "error.png", "notes.txt", "empty.png", "stalled.png"}) {
        SCOPED_TRACE(name);
        load(QLatin1String(name));
        EXPECT_TRUE(waitUntil([&] { return picture().isNull(); }));
    }
    // An empty address clears the picture at once. (In a new flow: the stalled picture ended its flow's
    // requests to the server.)
    ServerFlow::begin();
    view->requestDeviceIcon(good);
    ASSERT_TRUE(waitUntil([&] { return !picture().isNull(); }));
    view->requestDeviceIcon(QString());
    EXPECT_TRUE(picture().isNull());
    qunsetenv("LORIX_TIMEOUT_MS");
}

TEST_F(InformationViewTest, AnEndlessPictureIsCutAtItsCapAndAnAddressElsewhereIsNeverAsked) {
    ASSERT_TRUE(server.running());
    serve(QStringLiteral("device.png"), devicePicture(QColor(70, 140, 220)));
    server.setScenario(QJsonObject{{"files/endless.png", QJsonObject{{"endless", true}}}});
    const QString good = server.address(QStringLiteral("/files/device.png"));
    // A picture of the PC itself, asked for by its file address.
    const QString ownFile = server.path(QStringLiteral("files/device.png"));
    const QString refused[] = {
        QUrl::fromLocalFile(ownFile).toString(),
        QStringLiteral("http://127.0.0.1.evil.example:%1/files/device.png").arg(server.port())};
    for (const QString& address : refused) {
        SCOPED_TRACE(address.toStdString());
        view->requestDeviceIcon(good);
        ASSERT_TRUE(waitUntil([&] { return !picture().isNull(); }));
        view->requestDeviceIcon(address);
        EXPECT_TRUE(waitUntil([&] { return picture().isNull(); }));
    }

    view->requestDeviceIcon(good);
    ASSERT_TRUE(waitUntil([&] { return !picture().isNull(); }));
    view->requestDeviceIcon(server.address(QStringLiteral("/files/endless.png")));
    EXPECT_TRUE(waitUntil([&] { return picture().isNull(); }, 30000)) << "the picture is still being read";
    QJsonObject end;
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const QJsonObject& r : server.requests()) {
                if (r.contains(QStringLiteral("endless")))
                    end = r;
            }
            return !end.isEmpty();
        },
        30000));
    EXPECT_TRUE(end.value(QStringLiteral("peerClosed")).toBool());
    EXPECT_LT(end.value(QStringLiteral("sent")).toDouble(), 128.0 * 1024 * 1024);
}

TEST_F(InformationViewTest, ASecondRequestReplacesTheFirst) {
    ASSERT_TRUE(server.running());
    serve(QStringLiteral("other.png"), devicePicture(QColor(220, 120, 40)));
    // The first picture comes from a server of the test's own that answers only when told: its whole
    // answer arrives after the second picture is shown, and must neither replace it nor mix into its data.
    QTcpServer late;
    ASSERT_TRUE(late.listen(QHostAddress::LocalHost));
    view->requestDeviceIcon(QStringLiteral("http://127.0.0.1:%1/device.png").arg(late.serverPort()));
    ASSERT_TRUE(waitUntil([&] { return late.hasPendingConnections(); }));
    QTcpSocket* first = late.nextPendingConnection();
    QByteArray head;
    ASSERT_TRUE(waitUntil([&] {
        head += first->readAll();
        return head.contains("\r\n\r\n");
    }));
    view->requestDeviceIcon(server.address(QStringLiteral("/files/other.png")));
    ASSERT_TRUE(waitUntil([&] { return !picture().isNull(); }));
    const QImage shown = picture().toImage();

    const QByteArray body = devicePicture(QColor(70, 140, 220));
    first->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // The client ends the connection once it has dropped the request or read the whole answer; what
    // the answer started on the client side is delivered with the events of that end.
    EXPECT_TRUE(waitUntil([&] { return first->state() == QAbstractSocket::UnconnectedState; }));
    QApplication::processEvents();
    EXPECT_EQ(picture().toImage(), shown);
    EXPECT_EQ(shown.pixelColor(28, 17), QColor(220, 120, 40));
}

// The panel as the user sees it, compact and expanded, with the default style sheet and English texts.
TEST_F(InformationViewTest, Screenshots) {
    ASSERT_TRUE(server.running());
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(LORIX_BUILD_DIR "/share/Lorix/lang/1.qm")));
    QApplication::installTranslator(&english);
    QDir().mkpath(QStringLiteral(LORIX_BUILD_DIR "/screenshots"));
    serve(QStringLiteral("device.png"), devicePicture(QColor(70, 140, 220)));

    // The main window's column stands in white behind the panel.
    QWidget window;
    QPalette white = window.palette();
    white.setColor(QPalette::Window, Qt::white);
    window.setPalette(white);
    window.setAutoFillBackground(true);
    window.resize(320, 180);
    QWidget* holder = new QWidget(&window);
    holder->setObjectName(QStringLiteral("deviceAndUser"));
    holder->move(10, 10);
    InformationView* panel = new InformationView(holder);
    panel->setAccountButtonText(QStringLiteral("driver@example.org"));
    panel->setDeviceButtonText(QStringLiteral("My ZORIVAN device"));
    // As the program does: the views first, then the sheet the settings name for the default style,
    // read as Latin-1.
    QFile sheet(QStringLiteral(LORIX_BUILD_DIR "/share/Lorix/css/LorixCSS.qss"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromLatin1(sheet.readAll()));
    window.show();
    QApplication::processEvents();
    holder->grab().save(QStringLiteral(LORIX_BUILD_DIR "/screenshots/information-compact.png"));

    panel->requestDeviceIcon(server.address(QStringLiteral("/files/device.png")));
    panel->showDeviceInformation(QStringLiteral("NAVI(E:)"), QStringLiteral("11444 MB"),
                                 QStringLiteral("5722 MB"), QStringLiteral("5722 MB"));
    QLabel* picture = panel->findChild<QLabel*>(QStringLiteral("label"));
    ASSERT_TRUE(waitUntil([&] { return !picture->pixmap().isNull(); }));
    QApplication::processEvents();
    holder->grab().save(QStringLiteral(LORIX_BUILD_DIR "/screenshots/information-expanded.png"));

    qApp->setStyleSheet(QString());
    QApplication::removeTranslator(&english);
}

} // namespace
} // namespace ZorivanLorix

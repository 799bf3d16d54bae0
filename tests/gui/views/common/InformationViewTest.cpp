// The information panel: its two states and sizes, where the texts land, the three signals, the texts
// after a language change and the device's picture it is given.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTranslator>

#include "gui/views/common/InformationView.h"

namespace ZorivanLorix {
namespace {

// A small picture of a navigation device, as the server's media would hold it.
QPixmap devicePicture(const QColor& screen) {
    QPixmap pixmap(57, 34);
    // A new pixmap's contents are undefined until filled; transparent also keeps the area around
    // the rounded body clear.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(40, 40, 40));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(6, 2, 45, 30), 4, 4);
    // The screen is painted after the body because it lies on top of it. It covers x from 10 to 47
    // and y from 5 to 29, which is where the picture test reads its colour.
    painter.setBrush(screen);
    painter.drawRect(QRectF(10, 5, 37, 24));
    // Ended by hand because the painter's destructor would run only after the return value has
    // been made, with the pixmap still being painted on.
    painter.end();
    return pixmap;
}

// Gives each test a fresh container with a panel in it. The helpers find the panel's parts by type
// and object name, and findChild gives null when either differs, so a part renamed in the panel
// must be renamed here too.
class InformationViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The starting height of 160 is neither the compact 72 nor the expanded 158, so a
        // container found at either height was resized by the panel.
        container.resize(294, 160);
        view = new InformationView(&container);
    }
    QLabel* label(const char* name) const { return view->findChild<QLabel*>(QLatin1String(name)); }
    QPushButton* button(const char* name) const { return view->findChild<QPushButton*>(QLatin1String(name)); }
    QWidget* child(const char* name) const { return view->findChild<QWidget*>(QLatin1String(name)); }
    const QPixmap picture() const { return label("label")->pixmap(); }

    QWidget container;
    InformationView* view = nullptr;
};

TEST_F(InformationViewTest, CompactAfterConstructionExpandedWithTheTable) {
    // isVisible() is false for every child of a hidden window, so the container has to be shown
    // before the buttons are checked.
    container.show();
    EXPECT_EQ(view->size(), QSize(294, 72));
    EXPECT_EQ(container.size(), QSize(294, 72));
    EXPECT_TRUE(button("deviceButton")->isVisible());
    EXPECT_FALSE(button("eject")->isVisible());
    EXPECT_FALSE(child("deviceInfoToHide")->isVisible());

    // Expanding swaps the device button for the eject button and the table, and the container
    // follows the panel's height. With no device given yet, the name row keeps its heading and the
    // total stays empty.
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
    // The arguments come as name, total, free, used, but the rows read total, used, free. Each
    // value is named after its row, so a mix-up would show as "free" in label_8.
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
    // showTable was not called here: giving the device's information expands the panel by itself.
    EXPECT_EQ(view->height(), 158);
    // A device name is shown as text, never as markup.
    view->showDeviceInformation(QStringLiteral("<b>X</b>"), QString(), QString(), QString());
    EXPECT_EQ(label("label_4")->textFormat(), Qt::PlainText);
}

TEST_F(InformationViewTest, EachClickGivesItsSignalOnce) {
    // The container stays hidden in this test, and the table hides the device button as well.
    // click() needs only an enabled button, so all four still answer.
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
    // Two buttons share this signal, removeDeviceButton and eject, hence one count from each.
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
    // A login comes through the change as it was, while a caption is replaced by the panel's own.
    // The words of the caption are the same, so only 1241 turning into 1110 shows that it was set
    // anew.
    const Row rows[] = {{"driver@example.org", "driver@example.org"},
                        {"1241||My ZORIVAN account", "1110||My ZORIVAN account"}};
    for (const Row& row : rows) {
        view->setAccountButtonText(row.account);
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(view, &change);
        EXPECT_EQ(button("accountButton")->text(), row.after);
    }
    // The caption set before the loop is gone: the device button always returns to its first text.
    // The device's name and sizes stay, label_8 holding the used space, which was the fourth
    // argument.
    EXPECT_EQ(button("deviceButton")->text(), "1115||My ZORIVAN device");
    EXPECT_EQ(label("label_4")->text(), "NAVI(E:)");
    EXPECT_EQ(label("label_8")->text(), "3");
}

TEST_F(InformationViewTest, TheDevicesPictureIsShownAsGivenAndANullOneClearsIt) {
    view->setDevicePicture(devicePicture(QColor(70, 140, 220)));
    EXPECT_EQ(picture().size(), QSize(57, 34));
    // The point lies well inside the screen area, away from the smoothed edges, so its colour is
    // exactly the one painted; with the size unchanged, the picture was neither scaled nor tinted.
    EXPECT_EQ(picture().toImage().pixelColor(28, 17), QColor(70, 140, 220));
    view->setDevicePicture(QPixmap());
    EXPECT_TRUE(picture().isNull());
}

// The panel as the user sees it, compact and expanded, with the default style sheet and English texts.
TEST_F(InformationViewTest, Screenshots) {
    // This test compares no pictures; it fails only if the translation or the style sheet cannot
    // be read. The images are written for someone to look at.
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(LORIX_BUILD_DIR "/share/Lorix/lang/1.qm")));
    QApplication::installTranslator(&english);
    // Saving a pixmap does not create missing folders, so the folder is made first; mkpath also
    // succeeds when it already exists.
    QDir().mkpath(QStringLiteral(LORIX_BUILD_DIR "/screenshots"));

    // The main window's column stands in white behind the panel.
    QWidget window;
    QPalette white = window.palette();
    white.setColor(QPalette::Window, Qt::white);
    window.setPalette(white);
    window.setAutoFillBackground(true);
    window.resize(320, 180);
    // The holder gets no size of its own, because the panel sizes its parent. Grabbing the holder
    // therefore takes in just the panel, 72 or 158 pixels high.
    QWidget* holder = new QWidget(&window);
    holder->setObjectName(QStringLiteral("deviceAndUser"));
    holder->move(10, 10);
    // A panel of its own rather than the fixture's, which SetUp built before the English texts
    // were installed.
    InformationView* panel = new InformationView(holder);
    panel->setAccountButtonText(QStringLiteral("driver@example.org"));
    panel->setDeviceButtonText(QStringLiteral("My ZORIVAN device"));
    // As the program does: the views first, then the sheet the settings name for the default style,
    // read as Latin-1.
    QFile sheet(QStringLiteral(LORIX_BUILD_DIR "/share/Lorix/css/LorixCSS.qss"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromLatin1(sheet.readAll()));
    window.show();
    // Lets the pending layout and style work finish, so that the grab shows the settled panel.
    QApplication::processEvents();
    holder->grab().save(QStringLiteral(LORIX_BUILD_DIR "/screenshots/information-compact.png"));

    panel->setDevicePicture(devicePicture(QColor(70, 140, 220)));
    // Free and used space are equal halves of the total, 5722 and 5722 making 11444.
    panel->showDeviceInformation(QStringLiteral("NAVI(E:)"), QStringLiteral("11444 MB"),
                                 QStringLiteral("5722 MB"), QStringLiteral("5722 MB"));
    QApplication::processEvents();
    holder->grab().save(QStringLiteral(LORIX_BUILD_DIR "/screenshots/information-expanded.png"));

    // The style sheet and the translator belong to the whole application. Left in place, they
    // would reach later tests, which expect unstyled sizes and untranslated texts such as
    // "1112||Total".
    qApp->setStyleSheet(QString());
    QApplication::removeTranslator(&english);
}

} // namespace
} // namespace ZorivanLorix

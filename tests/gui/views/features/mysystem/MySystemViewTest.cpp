// The my-system page on its own: the size column of a map, the delete question, a row that may not be
// removed, the device's picture and the layout direction of the device name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>

#include "gui/core/IsolatedText.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/features/mysystem/MySystemComponentView.h"
#include "gui/views/features/mysystem/MySystemView.h"

namespace ZorivanLorix {
namespace {

// Drives the page through its public methods and reads the outcome from child widgets found by
// object name. Map sizes go through the static mapSizeText, which needs no page. For deletion, a
// click on a row's button opens the DeleteBackupView that was handed to the page, and that view's
// OK button sends the component's name on in a signal. The device part sets a picture or a text,
// then looks at the label's size or alignment.
TEST(MySystemViewTest, AMapsSizeShowsInWholeHundredthsOfAMegabyte) {
    // The translator of this test knows no texts: the key with the number put in.
    const struct {
        // The byte count as text. Empty or non-numeric text counts as 0, and 5368709120 lies
        // beyond 32 bits, so the count needs a 64-bit type.
        const char* bytes;
        // The value is cut to hundredths, then printed with six significant digits: 1234567890
        // bytes are 1177.3757 MB and give 1177.37, while 12345678901 bytes are cut to 11773.75 and
        // print as 11773.8.
        const char* shown;
    } cases[] = {
        {"1048576", "1"},
        {"1572864", "1.5"},
        {"0", "0"},
        {"", "0"},
        {"x", "0"},
        {"1048575", "0.99"},
        {"1234567890", "1177.37"},
        {"12345678901", "11773.8"},
        {"129453570048", "123457"},
        {"5368709120", "5120"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(MySystemView::mapSizeText(QString::fromLatin1(c.bytes)),
                  QStringLiteral("1248||%1 MB").arg(QLatin1String(c.shown)));
    }
}

TEST(MySystemViewTest, TheDeleteQuestionNamesTheComponentTwiceAndOnlyDeletableRowsAsk) {
    // Declared first, so it outlives the two widgets that receive its address.
    QWidget area;
    DeleteBackupView question(&area);
    MySystemView view(&area, &question);
    area.show();
    // Starts the question hidden, so that its later visibility can come only from the click on the
    // delete button.
    question.hide();
    view.addServiceEntry(QStringLiteral("speed cams"), QStringLiteral("2.1"), true);
    view.addMapEntry(QStringLiteral("Alps"), QStringLiteral("1"), false);
    auto* services = view.findChild<QListWidget*>(QStringLiteral("servicesListWidget"));
    auto* maps = view.findChild<QListWidget*>(QStringLiteral("mapsListWidget"));

    auto* locked = maps->itemWidget(maps->item(0))->findChild<QPushButton*>(QStringLiteral("deleteButton"));
    EXPECT_FALSE(locked->isEnabled());
    QSignalSpy uninstall(qobject_cast<MySystemComponentView*>(maps->itemWidget(maps->item(0))),
                         &MySystemComponentView::uninstallComponent_signal);
    // A disabled button ignores click(), so the slot is called directly: the row itself must
    // refuse to ask or signal.
    qobject_cast<MySystemComponentView*>(maps->itemWidget(maps->item(0)))->on_deleteButton_clicked();
    EXPECT_EQ(uninstall.count(), 0);
    EXPECT_FALSE(question.isVisible());

    auto* remove =
        services->itemWidget(services->item(0))->findChild<QPushButton*>(QStringLiteral("deleteButton"));
    EXPECT_EQ(remove->accessibleName(), QStringLiteral("Delete speed cams"));
    remove->click();
    EXPECT_TRUE(question.isVisible());
    // The name is looked for as isolatedText returns it, quotes included; the signal below carries
    // the bare name.
    EXPECT_EQ(question.questionText().count("'" + isolatedText(QStringLiteral("speed cams")) + "'"), 2);
    EXPECT_FALSE(question.questionText().contains(QStringLiteral("[product name]")));
    QSignalSpy ok(&question, &DeleteBackupView::callBackupOperation_signal);
    question.findChild<QPushButton*>(QStringLiteral("okPushButton"))->click();
    // value(0) gives a default when nothing was recorded, so a missing signal fails the comparison
    // instead of reading past the list.
    EXPECT_EQ(ok.value(0).value(0).toString(), QStringLiteral("speed cams"));

    view.clearLists();
    EXPECT_EQ(services->count(), 0);
}

TEST(MySystemViewTest, ThePictureTakesItsSizeTheDrawnDeviceItsPlaceAndRightToLeftAlignsTheNameRight) {
    QWidget area;
    DeleteBackupView question(&area);
    MySystemView view(&area, &question);
    auto* icon = view.findChild<QLabel*>(QStringLiteral("deviceIcon"));
    QPixmap picture(52, 34);
    picture.fill(Qt::darkBlue);
    view.setDevicePicture(picture);
    EXPECT_EQ(icon->size(), QSize(52, 34));
    EXPECT_FALSE(icon->pixmap().isNull());
    // A device without a picture: the style sheet's drawn device in the empty label.
    view.showDrawnDevice();
    EXPECT_EQ(icon->size(), QSize(44, 44));
    EXPECT_TRUE(icon->pixmap().isNull());
    // A picture that could not be had takes no room.
    view.setDevicePicture(QPixmap());
    EXPECT_EQ(icon->size(), QSize(0, 0));

    QApplication::setLayoutDirection(Qt::RightToLeft);
    view.setDeviceName(QStringLiteral("ZORIVAN P5"));
    view.setVersion(QStringLiteral("7.6.0"));
    // The direction belongs to the whole application and must be put back for later tests. The
    // labels keep the alignment chosen when their text was set, until the next setDeviceName.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    EXPECT_TRUE(view.findChild<QLabel*>(QStringLiteral("device_label"))->alignment() & Qt::AlignRight);
    EXPECT_TRUE(view.findChild<QLabel*>(QStringLiteral("version_label"))->alignment() & Qt::AlignRight);
    view.setDeviceName(QStringLiteral("ZORIVAN P5"));
    EXPECT_TRUE(view.findChild<QLabel*>(QStringLiteral("device_label"))->alignment() & Qt::AlignLeft);
}

} // namespace
} // namespace ZorivanLorix

// The check of the POI icons on the device after the list was read: a picture too large for the device
// is replaced in its place by its 40 x 25 copy, any other is left as it is, a few at a time over the
// turns of the event loop, and a check that was stopped touches nothing more.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "gui/controllers/csv/PoiIconCheck.h"
#include "tests/support/gui/SettingsTestTree.h"
#include "tests/support/gui/SimulatedDrives.h"

namespace ZorivanLorix {
namespace {

class PoiIconCheckTest : public ::testing::Test {
protected:
    // A picture of this size at the device's MyPOIs folder; its drive path.
    QString icon(const QString& name, int width, int height) {
        const QString path = drives.internal() + QStringLiteral("/ZORIVAN/MyPOIs/") + name;
        QDir().mkpath(QFileInfo(path).path());
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::blue);
        EXPECT_TRUE(image.save(path));
        return QStringLiteral("E:/ZORIVAN/MyPOIs/") + name;
    }
    QSize sizeOf(const QString& name) const {
        return QImage(drives.internal() + QStringLiteral("/ZORIVAN/MyPOIs/") + name).size();
    }
    void checkToTheEnd() {
        for (int turn = 0; turn < 10000 && check.isChecking(); ++turn)
            QCoreApplication::processEvents();
    }

    SettingsTestTree tree;
    SimulatedDrives drives{tree};
    PoiIconCheck check;
};

TEST_F(PoiIconCheckTest, OnlyIconsLargerThanTheDeviceShowsAreReducedInTheirPlace) {
    struct Case {
        const char* name;
        QSize size;
        QSize after;
    };
    const Case cases[] = {
        {"fits.png", {40, 25}, {40, 25}},    {"small.png", {8, 5}, {8, 5}},
        {"wide.png", {41, 25}, {40, 25}},    {"high.png", {40, 26}, {40, 25}},
        {"large.bmp", {400, 100}, {40, 25}},
    };
    QStringList icons;
    for (const Case& c : cases)
        icons << icon(QString::fromLatin1(c.name), c.size.width(), c.size.height());
    // A POI file without an icon, an icon gone from the device, a drive that is not there.
    icons << QString() << QStringLiteral("E:/ZORIVAN/MyPOIs/gone.png") << QStringLiteral("Q:/x.png");
    check.start(icons);
    checkToTheEnd();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sizeOf(QString::fromLatin1(c.name)), c.after);
    }
    // Nothing else was left in the device's folder.
    EXPECT_EQ(QDir(drives.internal() + QStringLiteral("/ZORIVAN/MyPOIs")).entryList(QDir::Files).size(), 5);
    EXPECT_FALSE(QFile::exists(drives.internal() + QStringLiteral("/ZORIVAN/MyPOIs/gone.png")));
}

TEST_F(PoiIconCheckTest, ManyIconsAreCheckedOverTheTurnsAndAStoppedCheckTouchesNoMore) {
    QStringList icons;
    for (int i = 0; i < PoiIconCheck::kIconsPerTurn * 2; ++i)
        icons << icon(QStringLiteral("fits %1.png").arg(i), 20, 12);
    for (int i = 0; i < 5; ++i)
        icons << icon(QStringLiteral("large %1.png").arg(i), 60, 30);

    // Nothing within start(): the check begins with the next turn.
    check.start(icons);
    EXPECT_TRUE(check.isChecking());
    EXPECT_EQ(sizeOf(QStringLiteral("large 0.png")), QSize(60, 30));
    checkToTheEnd();
    EXPECT_FALSE(check.isChecking());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sizeOf(QStringLiteral("large %1.png").arg(i)), QSize(40, 25));
    EXPECT_EQ(sizeOf(QStringLiteral("fits 0.png")), QSize(20, 12));

    // Stopped: the rest stays as it is.
    QStringList again;
    for (int i = 0; i < 3; ++i)
        again << icon(QStringLiteral("again %1.png").arg(i), 60, 30);
    check.start(again);
    check.cancel();
    EXPECT_FALSE(check.isChecking());
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sizeOf(QStringLiteral("again %1.png").arg(i)), QSize(60, 30));
}

} // namespace
} // namespace ZorivanLorix

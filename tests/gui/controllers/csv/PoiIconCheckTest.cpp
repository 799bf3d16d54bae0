// The check of the POI icons on the device after the list was read: a picture too large for the device
// is replaced in its place by its 40 x 25 copy, any other is left as it is, a few at a time in turns of
// the picture worker (here the tests' own, run when the test says), and a check that was stopped touches
// nothing more, also when it is stopped while a picture is being decoded. A picture is reduced within
// its kind's bounds: an icon on the device within those of a device's icon, one the user picks whatever
// its file's size; a file that holds no picture, or one over its bounds, is left as it is.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QtEndian>
#include <functional>
#include <memory>

#include "gui/controllers/csv/PoiIconCheck.h"
#include "gui/core/OutsideFile.h"
#include "tests/support/gui/PictureWorkerDouble.h"
#include "tests/support/gui/ScratchFifo.h"
#include "tests/support/gui/SettingsTestTree.h"
#include "tests/support/gui/SimulatedDrives.h"
#include "tests/support/gui/TestPictures.h"

namespace ZorivanLorix {
namespace {

// The head of a BMP file of 24-bit pixels whose header claims a picture of that size.
QByteArray bmpClaiming(qint32 width, qint32 height) {
    QByteArray bytes(54, '\0');
    char* at = bytes.data();
    at[0] = 'B';
    at[1] = 'M';
    qToLittleEndian<quint32>(54u + quint32(3 * width) * quint32(height), at + 2);
    qToLittleEndian<quint32>(54, at + 10);
    qToLittleEndian<quint32>(40, at + 14);
    qToLittleEndian<qint32>(width, at + 18);
    qToLittleEndian<qint32>(height, at + 22);
    qToLittleEndian<quint16>(1, at + 26);
    qToLittleEndian<quint16>(24, at + 28);
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A picture of noise, which compresses to a large file.
void noise(const QString& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = random.generate();
    }
    ASSERT_TRUE(image.save(path));
}

void filled(const QString& path, int width, int height) {
    QDir().mkpath(QFileInfo(path).path());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(path));
}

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
        worker->runAll();
        EXPECT_FALSE(check.isChecking());
    }

    RegisteredPictureWorker worker;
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

    // Nothing within start(): the check is one turn at a time on the worker, and what else the worker
    // was given comes between two turns.
    check.start(icons);
    EXPECT_TRUE(check.isChecking());
    EXPECT_EQ(sizeOf(QStringLiteral("large 0.png")), QSize(60, 30));
    int turns = 0;
    while (worker->waiting() > 0) {
        EXPECT_EQ(worker->waiting(), 1);
        worker->runOne();
        ++turns;
    }
    // Two turns of icons that fit, then one for each icon written.
    EXPECT_EQ(turns, 2 + 5);
    EXPECT_FALSE(check.isChecking());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sizeOf(QStringLiteral("large %1.png").arg(i)), QSize(40, 25));
    EXPECT_EQ(sizeOf(QStringLiteral("fits 0.png")), QSize(20, 12));

    // Stopped before its turn, or while its first picture is decoded (the back end is about to work on
    // the device's files): the rest stays as it is, and no turn follows.
    QStringList again;
    for (int i = 0; i < 3; ++i)
        again << icon(QStringLiteral("again %1.png").arg(i), 60, 30);
    for (const bool whileDecoding : {false, true}) {
        SCOPED_TRACE(whileDecoding ? "while decoding" : "before its turn");
        check.start(again);
        if (whileDecoding)
            OutsideFile::setCheckedHook([this](const QByteArray&) { check.cancel(); });
        else
            check.cancel();
        worker->runAll();
        OutsideFile::setCheckedHook(nullptr);
        EXPECT_FALSE(check.isChecking());
        EXPECT_EQ(worker->waiting(), 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(sizeOf(QStringLiteral("again %1.png").arg(i)), QSize(60, 30));
    }

    // A check started anew drops the one under way: only the new list's icons are touched.
    check.start(again);
    check.start({icons.at(0)});
    worker->runAll();
    EXPECT_EQ(sizeOf(QStringLiteral("again 0.png")), QSize(60, 30));
}

// The pictures a user may pick, or a device may hold, each with what becomes of it: reduced to the
// device's size when it decodes within its kind's bounds (whatever the size of its file, up to what the
// decoder process can hold); otherwise left as it is, never waited for (a FIFO) nor handed to the decoder
// when its file is larger than the decoder's address space (gigabytes of holes), nor decoded once per scan
// of a JPEG that repeats its scans.
TEST_F(PoiIconCheckTest, APictureIsReducedWithinItsKindsBoundsAndWhatCannotBeLoadedIsLeftAsItIs) {
    const QString pc = tree.path(QStringLiteral("pc/"));
    const QString folder = tree.path(QStringLiteral("reduced"));
    QDir().mkpath(folder);
    std::unique_ptr<ScratchFifo> fifo;
    const auto sparse = [](qint64 size) {
        return [size](const QString& path) {
            writeFile(path, QByteArray());
            ASSERT_TRUE(QFile::resize(path, size));
        };
    };
    const auto followedByHoles = [](const QByteArray& head, qint64 size) {
        return [head, size](const QString& path) {
            writeFile(path, head);
            ASSERT_TRUE(QFile::resize(path, size));
        };
    };
    const auto jpegOfScans = [](int scans) {
        return
            [scans](const QString& path) { writeFile(path, jpegWithScans(filledPicture(400, 300), scans)); };
    };
    const qint64 threeGiB = qint64(3) << 30;
    const struct {
        const char* what;
        const char* name;
        std::function<void(const QString& path)> make;
        bool reducedOnDevice;
        bool reducedWhenPicked;
    } rows[] = {
        {"a small picture", "small.png", [](const QString& path) { filled(path, 8, 5); }, false, false},
        {"a picture of the device's size", "fits.bmp", [](const QString& path) { filled(path, 40, 25); },
         false, false},
        {"a 1024 x 768 BMP of 2.3 MB", "photo.bmp",
         [](const QString& path) {
             QImage image(1024, 768, QImage::Format_RGB888);
             image.fill(Qt::darkGreen);
             ASSERT_TRUE(image.save(path));
             ASSERT_EQ(QFileInfo(path).size(), 2359350);
         },
         true, true},
        // Larger than a device's icon once had to be: reduced as the user's pick is.
        {"a PNG of many megabytes", "large.png", [](const QString& path) { noise(path, 2400, 1800); }, true,
         true},
        {"a picture of more than 4 megapixels in a small file", "wide.png",
         [](const QString& path) { filled(path, 2049, 2048); }, true, true},
        {"a picture followed by 3 GiB of holes", "padded.png",
         [&](const QString& path) {
             filled(path, 400, 100);
             ASSERT_TRUE(QFile::resize(path, threeGiB));
         },
         false, false},
        {"a JPEG of as many scans as its bound takes", "scans.jpg", jpegOfScans(32), true, true},
        {"a JPEG that repeats a scan once more", "repeats.jpg", jpegOfScans(33), false, false},
        {"a PNG header claiming 100,000 x 100,000", "claims.png",
         followedByHoles(pngClaiming(100000, 100000), 1 << 20), false, false},
        {"a BMP header claiming 100,000 x 100,000", "claims.bmp",
         followedByHoles(bmpClaiming(100000, 100000), 1 << 20), false, false},
        {"a sparse file of 3 GiB", "sparse.png", sparse(threeGiB), false, false},
        {"a text picture whose string runs through 3 GiB of holes", "text.png",
         followedByHoles("/* XPM */\nstatic char* x[] = {\"", threeGiB), false, false},
        {"a FIFO", "fifo.png", [&](const QString& path) { fifo.reset(new ScratchFifo(path, "\x89PNG")); },
         false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString name = QLatin1String(row.name);
        const QString chosen = pc + name;
        const QString onDevice = drives.internal() + QStringLiteral("/ZORIVAN/MyPOIs/") + name;
        QDir().mkpath(QFileInfo(chosen).path());
        QDir().mkpath(QFileInfo(onDevice).path());
        row.make(chosen);
        if (name == QLatin1String("fifo.png")) {
            ScratchFifo deviceFifo(onDevice);
            check.start({QStringLiteral("E:/ZORIVAN/MyPOIs/") + name});
            checkToTheEnd();
            EXPECT_FALSE(deviceFifo.opened());
        } else {
            row.make(onDevice);
            const qint64 sizeBefore = QFileInfo(onDevice).size();
            check.start({QStringLiteral("E:/ZORIVAN/MyPOIs/") + name});
            checkToTheEnd();
            if (row.reducedOnDevice) {
                EXPECT_EQ(QImage(onDevice).size(), QSize(40, 25));
            } else {
                EXPECT_EQ(QFileInfo(onDevice).size(), sizeBefore);
            }
        }
        // The icon the user picks: its reduced copy is sent, or the picture itself.
        const QString sent = reducedIcon(chosen, folder);
        if (row.reducedWhenPicked) {
            EXPECT_EQ(sent, folder + QLatin1Char('/') + name);
            EXPECT_EQ(QImage(sent).size(), QSize(40, 25));
        } else {
            EXPECT_EQ(sent, chosen);
            EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + name));
        }
        QFile::remove(onDevice);
        if (name != QLatin1String("fifo.png"))
            QFile::remove(chosen);
    }
    ASSERT_TRUE(fifo);
    EXPECT_FALSE(fifo->opened());
}

} // namespace
} // namespace ZorivanLorix

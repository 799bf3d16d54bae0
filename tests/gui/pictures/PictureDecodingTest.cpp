// The decoding of a picture from outside as the decoder process does it: a JPEG's scans counted from its
// markers as the decoder reads them, before anything is decoded; what each kind of picture takes (the
// server's, a device's icon, the user's pick) by the size of its file, of its decoded picture and by its
// scans, and which bound refused one it does not take; the reduction to the device's icon size, when the
// limits of a large picture apply, and a first look that sets a large picture aside.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <array>
#include <functional>

#include "gui/pictures/PictureDecoding.h"
#include "tests/support/gui/TestPictures.h"

namespace ZorivanLorix {
namespace {

DecodeOrder iconOrderOf(PictureKind kind) {
    DecodeOrder order;
    order.kind = kind;
    order.fitTo = QSize(40, 25);
    return order;
}

DecodedPicture decoded(const QByteArray& bytes, const DecodeOrder& order,
                       const std::function<void(bool large)>& headerRead = {}) {
    QBuffer data;
    data.setData(bytes);
    data.open(QIODevice::ReadOnly);
    return decodeWithinBounds(data, order, headerRead);
}

int scansOf(const QByteArray& bytes, int stopAt = 1000) {
    QBuffer data;
    data.setData(bytes);
    data.open(QIODevice::ReadOnly);
    return jpegScanCount(data, stopAt);
}

// Each scan's header followed by a stuffed 0xFF and a restart marker, as coded data holds them.
QByteArray withRestartMarkers(QByteArray jpeg) {
    for (qsizetype at = jpeg.indexOf("\xFF\xDA"); at >= 0; at = jpeg.indexOf("\xFF\xDA", at + 2)) {
        const int length =
            static_cast<unsigned char>(jpeg.at(at + 2)) << 8 | static_cast<unsigned char>(jpeg.at(at + 3));
        jpeg.insert(at + 2 + length, QByteArray("\xFF\x00\xFF\xD3", 4));
    }
    return jpeg;
}

TEST(PictureDecodingTest, AJpegsScansAreCountedFromItsMarkers) {
    const QImage colour = filledPicture(64, 48);
    const QByteArray progressive = encodedPicture(colour, "jpeg", true);
    // An application segment whose bytes look like the start of scans.
    const QByteArray segment = QByteArray("\xFF\xE1\x00\x0A\xFF\xDA\xFF\xDA\xFF\xDA", 10);
    const qsizetype sixthScan = [&] {
        qsizetype at = -1;
        for (int i = 0; i < 6; ++i)
            at = progressive.indexOf("\xFF\xDA", at + 1);
        return at;
    }();
    const struct {
        const char* what;
        QByteArray bytes;
        int stopAt;
        int scans;
    } rows[] = {
        {"a baseline JPEG", encodedPicture(colour, "jpeg"), 1000, 1},
        {"a progressive JPEG in colour", progressive, 1000, 10},
        {"a progressive JPEG in grey",
         encodedPicture(colour.convertToFormat(QImage::Format_Grayscale8), "jpeg", true), 1000, 6},
        {"a JPEG that repeats a scan", jpegWithScans(colour, 40), 1000, 40},
        {"the count stops where it is told", jpegWithScans(colour, 40), 33, 33},
        {"scans behind a segment that holds their markers",
         progressive.left(2) + segment + progressive.mid(2), 1000, 10},
        {"fill bytes before every scan", QByteArray(progressive).replace("\xFF\xDA", "\xFF\xFF\xFF\xDA"),
         1000, 10},
        {"coded data with stuffed bytes and restart markers", withRestartMarkers(progressive), 1000, 10},
        {"a scan after the end of the picture", progressive + QByteArray("\xFF\xDA\x00\x02", 4), 1000, 10},
        {"a file cut in its sixth scan", progressive.left(sixthScan + 20), 1000, 6},
        {"a segment longer than the file", QByteArray("\xFF\xD8\xFF\xE1\xFF\xFF\x00\x00", 8), 1000, 0},
        {"a file cut after a segment's marker", QByteArray("\xFF\xD8\xFF\xE1", 4), 1000, 0},
        {"a file cut inside a segment's length", QByteArray("\xFF\xD8\xFF\xE1\xFF", 5), 1000, 0},
        // The decoder takes a length under 2 as an empty segment and reads on.
        {"scans behind an empty segment of length 0",
         progressive.left(2) + QByteArray("\xFF\xEF\x00\x00", 4) + progressive.mid(2), 1000, 10},
        {"scans behind an empty segment of length 1",
         progressive.left(2) + QByteArray("\xFF\xE1\x00\x01", 4) + progressive.mid(2), 1000, 10},
        {"a repeated scan behind an empty segment",
         QByteArray("\xFF\xD8\xFF\xEF\x00\x00", 6) + jpegWithScans(colour, 40).mid(2), 1000, 40},
        {"a PNG", encodedPicture(colour, "png"), 1000, 0},
        {"nothing", QByteArray(), 1000, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(scansOf(row.bytes, row.stopAt), row.scans);
    }
}

// For each kind in turn: a server's picture, a device's icon, the user's pick.
using Taken = std::array<bool, 3>;
constexpr PictureKind kKinds[] = {PictureKind::ServerPicture, PictureKind::DeviceIcon,
                                  PictureKind::PickedPicture};

TEST(PictureDecodingTest, EachKindTakesWhatItsBoundsAdmit) {
    const qint64 mebibyte = 1024 * 1024;
    const QByteArray small = encodedPicture(filledPicture(400, 100), "png");
    const auto padded = [&small](qint64 size) { return small + QByteArray(int(size - small.size()), '\0'); };
    const struct {
        const char* what;
        QByteArray bytes;
        Taken taken;
        bool decodes; // false: a header alone, whose size is all there is to judge
    } rows[] = {
        {"a small picture", small, {true, true, true}, true},
        {"a picture of 4 megapixels",
         encodedPicture(filledPicture(2048, 2048), "png"),
         {true, true, true},
         true},
        // A device's icon put there by hand is taken up to the pick's bounds, to be reduced.
        {"a picture of more", encodedPicture(filledPicture(2049, 2048), "png"), {false, true, true}, true},
        {"a file of 2 MiB", padded(2 * mebibyte), {true, true, true}, true},
        {"a file of 2 MiB and a byte", padded(2 * mebibyte + 1), {false, true, true}, true},
        {"a file of 4 MiB and a byte", padded(4 * mebibyte + 1), {false, true, true}, true},
        {"a JPEG of as many scans as the bound takes",
         jpegWithScans(filledPicture(400, 100), 32),
         {true, true, true},
         true},
        {"a JPEG that repeats a scan once more",
         jpegWithScans(filledPicture(400, 100), 33),
         {false, false, false},
         true},
        {"a picture in a text format",
         encodedPicture(filledPicture(8, 8), "xpm"),
         {false, false, false},
         true},
        {"the header of a 50-megapixel photo", pngClaiming(8160, 6120), {false, true, true}, false},
        {"the header of 64 megapixels", pngClaiming(8192, 8192), {false, true, true}, false},
        {"the header of more", pngClaiming(8193, 8192), {false, false, false}, false},
    };
    for (const auto& row : rows) {
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(std::string(row.what) + ", kind " + std::to_string(kind));
            QBuffer data;
            data.setData(row.bytes);
            data.open(QIODevice::ReadOnly);
            DecodeOrder order;
            order.kind = kKinds[kind];
            if (row.decodes) {
                EXPECT_EQ(!decodeWithinBounds(data, order).image.isNull(), row.taken[kind]);
            } else {
                // The size alone, as when only a picture larger than an icon is wanted.
                order.fitTo = QSize(100000, 100000);
                order.onlyWhenLarger = true;
                EXPECT_EQ(decodeWithinBounds(data, order).loaded(), row.taken[kind]);
            }
        }
    }
}

// A picture not taken says which bound refused it, and one over its pixel bound what its header claims.
TEST(PictureDecodingTest, APictureNotTakenNamesTheBoundThatRefusedIt) {
    const QByteArray png = encodedPicture(filledPicture(400, 100), "png");
    const struct {
        const char* what;
        QByteArray bytes;
        PictureKind kind;
        PictureRefusal refusal;
        QSize claimed;
    } rows[] = {
        {"a banner's file over 2 MiB", png + QByteArray(2 * 1024 * 1024, '\0'), PictureKind::ServerPicture,
         PictureRefusal::FileBound, QSize()},
        {"a picture in a text format", encodedPicture(filledPicture(8, 8), "xpm"), PictureKind::DeviceIcon,
         PictureRefusal::FormatNotTaken, QSize()},
        {"no picture at all", QByteArray(1000, 'x'), PictureKind::PickedPicture,
         PictureRefusal::FormatNotTaken, QSize()},
        {"a JPEG of 33 scans", jpegWithScans(filledPicture(400, 100), 33), PictureKind::DeviceIcon,
         PictureRefusal::ScanBound, QSize()},
        {"a banner of 2049 x 2048", encodedPicture(filledPicture(2049, 2048), "png"),
         PictureKind::ServerPicture, PictureRefusal::PixelBound, QSize(2049, 2048)},
        {"an icon claiming 8193 x 8192", pngClaiming(8193, 8192), PictureKind::DeviceIcon,
         PictureRefusal::PixelBound, QSize(8193, 8192)},
        {"a PNG cut after its header", png.left(png.indexOf("IDAT") + 8), PictureKind::ServerPicture,
         PictureRefusal::Unreadable, QSize()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        DecodeOrder order;
        order.kind = row.kind;
        const DecodedPicture picture = decoded(row.bytes, order);
        EXPECT_FALSE(picture.loaded());
        EXPECT_EQ(int(picture.refusal), int(row.refusal));
        EXPECT_EQ(picture.claimed, row.claimed);
    }
}

// The device shows icons of 40 x 25 pixels: a larger picture comes back at exactly that size, whatever its
// aspect ratio, in its own format (a BMP of 256 colours stays one); a picture that fits comes back as it is,
// or without its pixels when only a larger one was wanted.
TEST(PictureDecodingTest, APictureLargerThanTheIconIsReducedToItsSize) {
    const QSize icon(40, 25);
    const QImage indexed = filledPicture(400, 100).convertToFormat(QImage::Format_Indexed8);
    const struct {
        const char* what;
        QByteArray bytes;
        bool onlyWhenLarger;
        QSize shown;
        QImage::Format format;
    } rows[] = {
        {"a picture that fits", encodedPicture(filledPicture(40, 25), "png"), false, QSize(40, 25),
         QImage::Format_RGB32},
        {"a picture that fits, only a larger one wanted", encodedPicture(filledPicture(40, 25), "png"), true,
         QSize(0, 0), QImage::Format_Invalid},
        {"a picture one pixel wider", encodedPicture(filledPicture(41, 25), "png"), true, icon,
         QImage::Format_RGB32},
        {"a picture one pixel higher", encodedPicture(filledPicture(40, 26), "bmp"), false, icon,
         QImage::Format_RGB32},
        {"a picture of another aspect", encodedPicture(filledPicture(400, 100), "jpeg"), true, icon,
         QImage::Format_RGB32},
        {"a BMP of 256 colours", encodedPicture(indexed, "bmp"), true, icon, QImage::Format_Indexed8},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        DecodeOrder order;
        order.kind = PictureKind::DeviceIcon;
        order.fitTo = icon;
        order.onlyWhenLarger = row.onlyWhenLarger;
        const DecodedPicture picture = decoded(row.bytes, order);
        EXPECT_TRUE(picture.loaded());
        EXPECT_EQ(picture.image.size(), row.shown);
        EXPECT_EQ(picture.image.format(), row.format);
    }
}

// A large picture (over 4 MiB of file or 4 megapixels) takes the large limits once its header is read; a
// picture that cannot be loaded never gets them.
TEST(PictureDecodingTest, TheLimitsOfALargePictureComeWithItsHeader) {
    const QByteArray small = encodedPicture(filledPicture(400, 100), "png");
    const struct {
        const char* what;
        QByteArray bytes;
        bool headerRead;
        bool large;
    } rows[] = {
        {"a small picture", small, true, false},
        {"4 megapixels", encodedPicture(filledPicture(2048, 2048), "png"), true, false},
        {"more pixels", encodedPicture(filledPicture(2049, 2048), "png"), true, true},
        {"a file over 4 MiB", small + QByteArray(4 * 1024 * 1024, '\0'), true, true},
        {"no picture", QByteArray(1000, 'x'), false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        DecodeOrder order;
        order.kind = PictureKind::PickedPicture;
        bool large = false;
        bool called = false;
        QBuffer data;
        data.setData(row.bytes);
        data.open(QIODevice::ReadOnly);
        decodeWithinBounds(data, order, [&](bool isLarge) {
            called = true;
            large = isLarge;
        });
        EXPECT_EQ(called, row.headerRead);
        EXPECT_EQ(large, row.large);
    }
}

// A first look at a device's icon decodes only a small picture: a large one (over 4 MiB of file or 4
// megapixels) comes back set aside before its pixels are decoded, and never gets the large limits.
TEST(PictureDecodingTest, AFirstLookSetsALargePictureAsideBeforeDecodingIt) {
    const QByteArray small = encodedPicture(filledPicture(400, 100), "png");
    const struct {
        const char* what;
        QByteArray bytes;
        bool setAside;
    } rows[] = {
        {"a small picture", small, false},
        {"4 megapixels", encodedPicture(filledPicture(2048, 2048), "png"), false},
        {"more pixels", encodedPicture(filledPicture(2049, 2048), "png"), true},
        {"a file over 4 MiB", small + QByteArray(4 * 1024 * 1024, '\0'), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        DecodeOrder order = iconOrderOf(PictureKind::DeviceIcon);
        order.firstLook = true;
        bool limitsRaised = false;
        const DecodedPicture picture = decoded(row.bytes, order, [&](bool) { limitsRaised = true; });
        EXPECT_EQ(picture.setAside, row.setAside);
        EXPECT_EQ(picture.loaded(), !row.setAside);
        EXPECT_EQ(picture.image.size(), row.setAside ? QSize(0, 0) : QSize(40, 25));
        EXPECT_EQ(limitsRaised, !row.setAside);
    }
}

} // namespace
} // namespace ZorivanLorix

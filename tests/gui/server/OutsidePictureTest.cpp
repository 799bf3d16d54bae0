// Pictures from outside as the program reads them: through its decoder process, each kind within its
// bounds. A JPEG that hides its repeated scans behind an empty segment is refused before it is decoded;
// a device's icon larger than the 4 MiB and 4 megapixels it once had to keep to comes back reduced.
#include <gtest/gtest.h>

#include <QBuffer>

#include "gui/server/OutsidePicture.h"
#include "tests/support/gui/TestPictures.h"

namespace ZorivanLorix {
namespace {

TEST(OutsidePictureTest, EachKindIsDecodedInTheDecoderProcessWithinItsBounds) {
    const QSize icon(40, 25);
    const QByteArray small = encodedPicture(filledPicture(400, 100), "png");
    const struct {
        const char* what;
        QByteArray bytes;
        PictureKind kind;
        QSize fitTo;
        QSize size;  // the picture's own; invalid when it is not loaded
        QSize shown; // the pixels that come back
    } rows[] = {
        {"a banner", encodedPicture(filledPicture(468, 60), "png"), PictureKind::ServerPicture, QSize(),
         QSize(468, 60), QSize(468, 60)},
        {"a banner as a JPEG", encodedPicture(filledPicture(468, 60), "jpeg", true),
         PictureKind::ServerPicture, QSize(), QSize(468, 60), QSize(468, 60)},
        {"a JPEG of 40 scans behind an empty segment",
         QByteArray("\xFF\xD8\xFF\xEF\x00\x00", 6) + jpegWithScans(filledPicture(400, 100), 40).mid(2),
         PictureKind::ServerPicture, QSize(), QSize(), QSize(0, 0)},
        {"a device's icon of more than 4 megapixels", encodedPicture(filledPicture(2049, 2048), "png"),
         PictureKind::DeviceIcon, icon, QSize(2049, 2048), icon},
        {"a device's icon of more than 4 MiB", small + QByteArray(4 * 1024 * 1024, '\0'),
         PictureKind::DeviceIcon, icon, QSize(400, 100), icon},
        {"a banner larger than the server's bound", encodedPicture(filledPicture(2049, 2048), "png"),
         PictureKind::ServerPicture, QSize(), QSize(), QSize(0, 0)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QBuffer data;
        data.setData(row.bytes);
        data.open(QIODevice::ReadOnly);
        DecodeOrder order;
        order.kind = row.kind;
        order.fitTo = row.fitTo;
        const DecodedPicture picture = readOutsidePicture(data, order);
        EXPECT_EQ(picture.size, row.size);
        EXPECT_EQ(picture.image.size(), row.shown);
    }
}

} // namespace
} // namespace ZorivanLorix

// What the program takes of its decoder's reply: only a head that answers the order it gave, so that a
// decoder made to misbehave by a picture can make the program neither allocate what it likes nor read
// pixels of another shape than the image it reads them into.
#include <gtest/gtest.h>

#include "gui/pictures/DecoderWire.h"

namespace ZorivanLorix {
namespace {

// Checks both directions of the decoder's wire format: the reply head, from which imageForReply
// makes an image or a null one, and the request head, which must carry a DecodeOrder there and
// back. decodedHead builds a reply whose byte count matches its image, and the refused rows bend a
// value or shape to what the order does not allow. No pixels are involved, since the head alone
// settles whether an image is made.
DecoderReplyHead decodedHead(QSize size, QSize shown, QImage::Format format, quint32 colours = 0) {
    DecoderReplyHead head;
    head.outcome = quint32(DecoderOutcome::Decoded);
    head.width = size.width();
    head.height = size.height();
    head.imageWidth = shown.width();
    head.imageHeight = shown.height();
    head.format = quint32(format);
    head.colourCount = colours;
    // Taken from a real QImage so that scan line padding is counted as Qt counts it: 468 x 60 in
    // RGB32 gives 468 * 4 * 60 = 112320 bytes.
    head.pixelBytes = quint64(QImage(shown, format).sizeInBytes());
    return head;
}

TEST(DecoderWireTest, OnlyAReplyThatAnswersTheOrderGivesAnImage) {
    DecodeOrder banner;
    banner.kind = PictureKind::ServerPicture;
    DecodeOrder icon;
    icon.kind = PictureKind::DeviceIcon;
    // Only the icon order sets a size to fit: 400 x 100 has to arrive as 40 x 25, while 20 x 20
    // already fits and keeps its size.
    icon.fitTo = QSize(40, 25);
    const QSize bannerSize(468, 60);
    auto withPixelBytes = [](DecoderReplyHead head, quint64 bytes) {
        head.pixelBytes = bytes;
        return head;
    };
    auto withMark = [](DecoderReplyHead head, quint32 mark) {
        head.mark = mark;
        return head;
    };
    const struct {
        const char* what;
        DecoderReplyHead head;
        DecodeOrder order;
        // Two refused rows sit just past a limit: 2049 x 2048 is 4196352 pixels, 2048 more than
        // 2048 x 2048, and 257 colours are one more than an 8-bit index can address.
        bool taken;
    } rows[] = {
        {"a banner", decodedHead(bannerSize, bannerSize, QImage::Format_RGB32), banner, true},
        {"an indexed banner with its colours",
         decodedHead(bannerSize, bannerSize, QImage::Format_Indexed8, 256), banner, true},
        {"a reduced icon", decodedHead(QSize(400, 100), QSize(40, 25), QImage::Format_ARGB32), icon, true},
        {"an icon that fits, as it is", decodedHead(QSize(20, 20), QSize(20, 20), QImage::Format_ARGB32),
         icon, true},
        {"another mark", withMark(decodedHead(bannerSize, bannerSize, QImage::Format_RGB32), 0), banner,
         false},
        {"a banner over the server's bound",
         decodedHead(QSize(2049, 2048), QSize(2049, 2048), QImage::Format_RGB32), banner, false},
        {"pixels of another size than the picture",
         decodedHead(bannerSize, QSize(4096, 4096), QImage::Format_RGB32), banner, false},
        {"a large icon that was not reduced",
         decodedHead(QSize(400, 100), QSize(400, 100), QImage::Format_RGB32), icon, false},
        {"more pixel bytes than the image holds",
         withPixelBytes(decodedHead(bannerSize, bannerSize, QImage::Format_RGB32), 1ull << 40), banner,
         false},
        {"no format", decodedHead(bannerSize, bannerSize, QImage::Format_Invalid), banner, false},
        {"a format past the last", decodedHead(bannerSize, bannerSize, QImage::NImageFormats), banner, false},
        {"colours for a picture without a table",
         decodedHead(bannerSize, bannerSize, QImage::Format_RGB32, 2), banner, false},
        {"more colours than a table holds", decodedHead(bannerSize, bannerSize, QImage::Format_Indexed8, 257),
         banner, false},
        {"an empty picture", decodedHead(QSize(0, 60), QSize(0, 60), QImage::Format_RGB32), banner, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QImage image = imageForReply(row.head, row.order);
        EXPECT_EQ(!image.isNull(), row.taken);
        if (row.taken) {
            // The bytes announced must match the image exactly, or pixels read into it would stop
            // short or run over.
            EXPECT_EQ(quint64(image.sizeInBytes()), row.head.pixelBytes);
        }
    }
}

TEST(DecoderWireTest, AnOrderTravelsWhole) {
    DecodeOrder order;
    order.kind = PictureKind::PickedPicture;
    order.fitTo = QSize(40, 25);
    order.onlyWhenLarger = true;
    order.firstLook = true;
    DecodeOrder read;
    // The fields of read are worth comparing only when the head was accepted, hence the ASSERT.
    ASSERT_TRUE(orderFromHead(requestHeadFor(order, 1234), read));
    EXPECT_EQ(read.kind, order.kind);
    EXPECT_EQ(read.fitTo, order.fitTo);
    EXPECT_TRUE(read.onlyWhenLarger);
    EXPECT_TRUE(read.firstLook);
    DecoderRequestHead unknownKind = requestHeadFor(order, 1);
    // The kind travels as a plain number, so orderFromHead must refuse one it does not know and
    // not turn it into a PictureKind.
    unknownKind.kind = 7;
    EXPECT_FALSE(orderFromHead(unknownKind, read));
}

} // namespace
} // namespace ZorivanLorix

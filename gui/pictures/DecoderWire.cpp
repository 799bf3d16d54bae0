/*
 * Translates between the decoding's own types and the flat heads that cross the socket. An order
 * becomes a request head on one side and is rebuilt from it on the other; the decoded result then
 * becomes a reply head, which is measured against the same order before an image is allocated for
 * it. Nothing here does I/O or keeps state: moving heads, colour table and pixels is left to the
 * callers.
 */
#include "gui/pictures/DecoderWire.h"

namespace ZorivanLorix {

namespace {
bool isIndexed(QImage::Format format) {
    return format == QImage::Format_Mono || format == QImage::Format_MonoLSB ||
           format == QImage::Format_Indexed8;
}
} // namespace

DecoderRequestHead requestHeadFor(const DecodeOrder& order, qint64 byteCount) {
    DecoderRequestHead head;
    head.kind = quint32(order.kind);
    head.fitWidth = order.fitTo.isValid() ? order.fitTo.width() : -1;
    head.fitHeight = order.fitTo.isValid() ? order.fitTo.height() : -1;
    head.onlyWhenLarger = order.onlyWhenLarger ? 1 : 0;
    head.firstLook = order.firstLook ? 1 : 0;
    head.byteCount = quint64(byteCount);
    return head;
}

bool orderFromHead(const DecoderRequestHead& head, DecodeOrder& order) {
    // The range test comes before the cast below and relies on PickedPicture staying the last
    // kind.
    if (head.mark != kDecoderRequestMark || head.kind > quint32(PictureKind::PickedPicture) ||
        head.onlyWhenLarger > 1 || head.firstLook > 1)
        return false;
    order.kind = PictureKind(head.kind);
    order.fitTo = QSize(head.fitWidth, head.fitHeight);
    // A negative side makes a QSize invalid, and -1 x -1 is the one such size accepted, as "no
    // size": -1 x 40 is refused. The order is partly filled by then, so a caller must drop it on
    // false.
    if (!order.fitTo.isValid() && order.fitTo != QSize(-1, -1))
        return false;
    order.onlyWhenLarger = head.onlyWhenLarger == 1;
    order.firstLook = head.firstLook == 1;
    return true;
}

DecoderReplyHead replyHeadFor(const DecodedPicture& decoded, const DecodeOrder& order) {
    DecoderReplyHead head;
    if (decoded.setAside) {
        head.outcome = quint32(DecoderOutcome::SetAside);
        return head;
    }
    if (!decoded.loaded()) {
        // The outcome keeps its default, NotLoadable.
        head.refusal = quint32(decoded.refusal);
        head.width = decoded.claimed.width();
        head.height = decoded.claimed.height();
        return head;
    }
    head.width = decoded.size.width();
    head.height = decoded.size.height();
    if (decoded.image.isNull()) {
        head.outcome = quint32(order.onlyWhenLarger ? DecoderOutcome::Fits : DecoderOutcome::NotLoadable);
        return head;
    }
    head.outcome = quint32(DecoderOutcome::Decoded);
    head.imageWidth = decoded.image.width();
    head.imageHeight = decoded.image.height();
    head.format = quint32(decoded.image.format());
    head.colourCount = quint32(decoded.image.colorCount());
    head.pixelBytes = quint64(decoded.image.sizeInBytes());
    return head;
}

QImage imageForReply(const DecoderReplyHead& head, const DecodeOrder& order) {
    if (head.mark != kDecoderReplyMark || head.outcome != quint32(DecoderOutcome::Decoded))
        return QImage();
    const QSize size(head.width, head.height);
    const QSize shown(head.imageWidth, head.imageHeight);
    // Widened before multiplying, since 65536 x 65536 would overflow an int.
    const qint64 pixels = qint64(size.width()) * size.height();
    if (size.isEmpty() || shown.isEmpty() || pixels > pictureBounds(order.kind).maxPixels)
        return QImage();
    // The pixels are the picture's own, or the reduced ones when it was larger than asked.
    const bool larger =
        order.fitTo.isValid() && (size.width() > order.fitTo.width() || size.height() > order.fitTo.height());
    // With fitTo 40 x 25, an 80 x 20 picture must arrive as 40 x 25, and a 30 x 20 one unchanged.
    if (shown != (larger ? order.fitTo : size))
        return QImage();
    if (head.format <= quint32(QImage::Format_Invalid) || head.format >= quint32(QImage::NImageFormats))
        return QImage();
    const auto format = QImage::Format(head.format);
    if (head.colourCount > (isIndexed(format) ? 256u : 0u))
        return QImage();
    QImage image(shown, format);
    // QImage pads rows to four bytes, so a 3-pixel RGB888 row counts 12 bytes, not 9.
    if (image.isNull() || quint64(image.sizeInBytes()) != head.pixelBytes)
        return QImage();
    return image;
}

} // namespace ZorivanLorix

/*
 * Sends one picture to the decoder and reads its answer in a fixed order: request head, picture
 * bytes, reply head, then the colour table and the pixels where an image is due. The head decides
 * which of these results is made: a loss, a picture that only has a size, or a full image. The
 * same deadline goes into each send and read, so a slow step leaves less time for the next. A
 * caller has to look at the cut-short mark too, since a broken exchange leaves the loss at None.
 */
#include "gui/server/DecoderExchange.h"

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QVector>
#include <cstddef>
#include <utility>

#include "gui/pictures/DecoderWire.h"
#include "gui/pictures/PictureBounds.h"

namespace ZorivanLorix {

namespace {
PictureExchange cutShort() {
    PictureExchange exchange;
    exchange.cutShort = true;
    return exchange;
}

PictureExchange lost(DecoderLoss loss) {
    PictureExchange exchange;
    exchange.loss = loss;
    return exchange;
}

PictureExchange decoded(const DecodedPicture& picture) {
    PictureExchange exchange;
    exchange.picture = picture;
    return exchange;
}

// The picture's bytes from the device's start, sent as they are read.
bool sendBytes(int channel, QIODevice& data, qint64 count, qint64 deadline, platform::ChildErrors& errors) {
    if (!data.seek(0))
        return false;
    QByteArray block;
    while (count > 0) {
        block = data.read(qMin<qint64>(count, 64 * 1024));
        // The request head has already announced the full size, so a device that runs dry early
        // ends the exchange instead of sending fewer bytes.
        if (block.isEmpty())
            return false;
        if (!platform::sendAll(channel, block.constData(), std::size_t(block.size()), deadline, &errors))
            return false;
        count -= block.size();
    }
    return true;
}

// The colour table and the pixels that follow a head that answers the order, into the image made for them.
PictureExchange readPixels(int channel, const DecoderReplyHead& reply, QImage image, qint64 deadline,
                           platform::ChildErrors& errors) {
    // The colours come before the pixels on the socket. With a count of 0 the table stays empty
    // and the image keeps the one it has.
    QVector<QRgb> colours(qsizetype(reply.colourCount));
    if (!platform::receiveAll(channel, colours.data(), std::size_t(colours.size()) * sizeof(QRgb), deadline,
                              &errors) ||
        !platform::receiveAll(channel, image.bits(), std::size_t(image.sizeInBytes()), deadline, &errors))
        return cutShort();
    if (!colours.isEmpty())
        image.setColorTable(colours);
    return decoded(DecodedPicture::of(QSize(reply.width, reply.height), image));
}

PictureExchange takeReply(int channel, const DecoderReplyHead& reply, const DecodeOrder& order,
                          qint64 deadline, platform::ChildErrors& errors) {
    const QSize size(reply.width, reply.height);
    if (reply.outcome == quint32(DecoderOutcome::SetAside) && order.firstLook)
        return lost(DecoderLoss::SetAside);
    // The refusal is a plain number from the other process, so its range is checked before it is
    // cast to the enum. A number outside it is not taken as a refusal.
    if (reply.outcome == quint32(DecoderOutcome::NotLoadable) &&
        reply.refusal > quint32(PictureRefusal::None) &&
        reply.refusal <= quint32(PictureRefusal::Unreadable)) {
        PictureExchange refused = lost(DecoderLoss::NotLoadable);
        refused.refusal = PictureRefusal(reply.refusal);
        refused.claimed = size;
        return refused;
    }
    // Fits is accepted only when the order allowed it and the size really is within the bound. The
    // product is taken in 64 bits: 70,000 x 70,000 is 4,900,000,000, which an int cannot hold.
    if (reply.outcome == quint32(DecoderOutcome::Fits) && order.onlyWhenLarger && !size.isEmpty() &&
        qint64(size.width()) * size.height() <= pictureBounds(order.kind).maxPixels)
        return decoded(DecodedPicture::of(size, QImage()));
    QImage image = imageForReply(reply, order);
    if (image.isNull())
        return lost(DecoderLoss::BrokenReply);
    // Moved, so that its pixels are read into the one buffer made for them.
    return readPixels(channel, reply, std::move(image), deadline, errors);
}
} // namespace

PictureExchange exchangePicture(int channel, QIODevice& data, const DecodeOrder& order, qint64 deadline,
                                platform::ChildErrors& errors) {
    const DecoderRequestHead request = requestHeadFor(order, data.size());
    DecoderReplyHead reply;
    if (!platform::sendAll(channel, &request, sizeof request, deadline, &errors) ||
        !sendBytes(channel, data, data.size(), deadline, errors) ||
        !platform::receiveAll(channel, &reply, sizeof reply, deadline, &errors))
        return cutShort();
    if (reply.mark != kDecoderReplyMark)
        return lost(DecoderLoss::BrokenReply);
    return takeReply(channel, reply, order, deadline, errors);
}

} // namespace ZorivanLorix

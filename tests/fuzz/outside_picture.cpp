// A picture from outside as the decoder process takes it (gui/pictures/PictureDecoding.h): the walk over a
// JPEG's markers ends within the input and stops at its count, and the decoding of a server's picture and
// either refuses the input or gives a picture within the kind's bound; for a device's icon and the user's
// pick, whose bounds admit a photo that takes seconds, only the header is looked at. (What a legal picture
// within the bounds may still cost is the process's limits' to bound.) fuzz-max-len: 65536

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gui/pictures/PictureDecoding.h"

using namespace ZorivanLorix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QBuffer input;
    input.setData(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!input.open(QIODevice::ReadOnly))
        abort();
    const int stopAt = pictureBounds(PictureKind::ServerPicture).maxJpegScans + 1;
    if (jpegScanCount(input, stopAt) > stopAt)
        abort();
    DecodeOrder order;
    order.kind = PictureKind::ServerPicture;
    const DecodedPicture banner = decodeWithinBounds(input, order);
    if (banner.loaded() &&
        (banner.image.size() != banner.size ||
         qint64(banner.size.width()) * banner.size.height() > pictureBounds(order.kind).maxPixels))
        abort();
    // A device's icon and the user's pick admit photos that take seconds: their headers alone.
    for (const PictureKind kind : {PictureKind::DeviceIcon, PictureKind::PickedPicture}) {
        order.kind = kind;
        order.fitTo = QSize(100000, 100000);
        order.onlyWhenLarger = true;
        const DecodedPicture header = decodeWithinBounds(input, order);
        if (header.loaded() && (!header.image.isNull() || qint64(header.size.width()) * header.size.height() >
                                                              pictureBounds(kind).maxPixels))
            abort();
    }
    return 0;
}

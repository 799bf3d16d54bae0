// A picture from outside as the one reader takes it (gui/server/OutsidePicture.h): the walk over a
// JPEG's markers ends within the input and stops at its count, and the reader of a server's picture and
// of a device's icon either refuses the input or gives a picture within the kind's bound; for the
// user's pick, whose bound admits a photo that takes seconds, only the header is looked at.
// fuzz-max-len: 65536

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gui/server/OutsidePicture.h"

using namespace ZorivanLorix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QBuffer input;
    input.setData(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!input.open(QIODevice::ReadOnly))
        abort();
    const int stopAt = pictureBounds(PictureKind::ServerPicture).maxJpegScans + 1;
    if (jpegScanCount(input, stopAt) > stopAt)
        abort();
    for (const PictureKind kind : {PictureKind::ServerPicture, PictureKind::DeviceIcon}) {
        const QImage picture = readOutsidePicture(input, kind);
        if (!picture.isNull() && qint64(picture.width()) * picture.height() > pictureBounds(kind).maxPixels)
            abort();
    }
    const QSize picked = outsidePictureSize(input, PictureKind::PickedPicture);
    if (picked.isValid() &&
        qint64(picked.width()) * picked.height() > pictureBounds(PictureKind::PickedPicture).maxPixels)
        abort();
    return 0;
}

/*
 * Decodes with an order that sets only the kind, and returns only the image.
 */
#include "gui/server/OutsidePicture.h"

#include "gui/server/PictureDecoder.h"

namespace ZorivanLorix {

QImage readOutsidePicture(QIODevice& data, PictureKind kind) {
    DecodeOrder order;
    order.kind = kind;
    return readOutsidePicture(data, order).image;
}

} // namespace ZorivanLorix

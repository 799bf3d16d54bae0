#include "gui/server/OutsidePicture.h"

#include "gui/server/PictureDecoder.h"

namespace ZorivanLorix {

QImage readOutsidePicture(QIODevice& data, PictureKind kind) {
    DecodeOrder order;
    order.kind = kind;
    return readOutsidePicture(data, order).image;
}

DecodedPicture readOutsidePicture(QIODevice& data, const DecodeOrder& order, PictureVisit* visit) {
    return decodeOutsidePicture(data, order, visit);
}

} // namespace ZorivanLorix

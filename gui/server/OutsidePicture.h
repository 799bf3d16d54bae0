#pragma once
// The one rule for pictures that come from outside the program: the server's pictures (the welcome
// page's banner, the device's picture), the POI icons on the device and the pictures the user picks as
// icons. Each is decoded in the decoder process (PictureDecoder.h) within its kind's bounds
// (gui/pictures/PictureBounds.h); a picture over a bound or a limit is one that cannot be loaded. A decode
// waits for the process: it is done on the picture worker (PictureWorker.h), never on the window's thread.

#include <QImage>

#include "gui/pictures/PictureBounds.h"
#include "gui/pictures/PictureDecoding.h"
#include "gui/server/PictureDecoder.h"

class QIODevice;

namespace ZorivanLorix {

// The picture in the device's data (an open file or buffer, from its start); a null image when it cannot
// be loaded. The same with a decode order: readOutsidePicture in PictureDecoder.h.
QImage readOutsidePicture(QIODevice& data, PictureKind kind);

} // namespace ZorivanLorix

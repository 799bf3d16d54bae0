#pragma once
// POI icons as the device shows them: at most 40 x 25 pixels; a larger picture is reduced to exactly that
// size. Icons on the device and pictures the user picks are read from their opened files and decoded and
// reduced in the decoder process within their kinds' bounds (gui/server/OutsidePicture.h), on the picture
// worker (gui/server/PictureWorker.h), never on the window's thread.

#include <QImage>
#include <QSize>
#include <QString>

#include "gui/server/OutsidePicture.h"

class QIODevice;

namespace ZorivanLorix {

class CsvComponent;

constexpr int kMaxIconWidth = 40;
constexpr int kMaxIconHeight = 25;

// What is asked of a picture of that kind for the device: reduced to the icon size when it is larger (the
// aspect ratio is not kept); with `onlyWhenLarger`, no pixels of a picture that already fits.
DecodeOrder iconOrder(PictureKind kind, bool onlyWhenLarger);
// An icon of the device as the device shows it, decoded from the file's start: reduced to the icon size
// when it is larger; a null image when it cannot be loaded within its bounds.
QImage readShownIcon(QIODevice& file);
// The row's icon, the device's file at that drive path (named as its POI file is, which need not be
// UTF-8), shown as the device will show it once the worker has decoded it, if the row is still there;
// nothing is decoded for a row let go before.
void showDeviceIcon(CsvComponent* row, const QString& drivePath);

} // namespace ZorivanLorix

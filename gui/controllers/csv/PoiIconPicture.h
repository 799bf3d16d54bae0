#pragma once
// POI icons as the device shows them: at most 40 x 25 pixels; a larger picture is reduced to exactly that
// size. Icons on the device and pictures the user picks are read from their opened files within their
// kinds' bounds (gui/server/OutsidePicture.h), on the picture worker (gui/server/PictureWorker.h), never
// on the window's thread.

#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

namespace ZorivanLorix {

class CsvComponent;

constexpr int kMaxIconWidth = 40;
constexpr int kMaxIconHeight = 25;

// Whether a picture of that size is larger than the device shows.
bool largerThanIcon(const QSize& size);
// The picture at the device's icon size (the aspect ratio is not kept).
QImage reducedToIcon(const QImage& picture);
// An icon of the device as the device shows it, decoded from the file's start: reduced to the icon size
// when it is larger; a null image when it cannot be loaded within its bounds.
QImage readShownIcon(QIODevice& file);
// The row's icon, the device's file at that drive path (named as its POI file is, which need not be
// UTF-8), shown as the device will show it once the worker has decoded it, if the row is still there;
// nothing is decoded for a row let go before.
void showDeviceIcon(CsvComponent* row, const QString& drivePath);

} // namespace ZorivanLorix

#pragma once
// POI icons as the device shows them: at most 40 x 25 pixels; a larger picture is reduced to exactly that
// size. Icons on the device and pictures the user picks are read from their opened files and decoded and
// reduced in the decoder process within their kinds' bounds (gui/server/OutsidePicture.h), on the picture
// worker (gui/server/PictureWorker.h), never on the window's thread. A row's icon gets a first look, which
// a real icon passes in well under a millisecond; one that it sets aside (a large picture, or one that
// takes longer) is decoded in a turn of its own that no other row's icon waits for, within what the page's
// visit has left (gui/server/PictureVisit.h).

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

#include "gui/server/OutsidePicture.h"

class QIODevice;

namespace ZorivanLorix {

class CsvComponent;
class PictureVisit;

constexpr int kMaxIconWidth = 40;
constexpr int kMaxIconHeight = 25;

// What is asked of a picture of that kind for the device: reduced to the icon size when it is larger (the
// aspect ratio is not kept); with `onlyWhenLarger`, no pixels of a picture that already fits.
DecodeOrder iconOrder(PictureKind kind, bool onlyWhenLarger);
// An icon of the device as the device shows it, decoded from the file's start for the visit: reduced to
// the icon size when it is larger; a null image when it cannot be loaded within its bounds, or was set
// aside by a first look.
DecodedPicture readShownIcon(QIODevice& file, PictureVisit* visit, bool firstLook);
// The row's icon, the device's file at that drive path (named as its POI file is, which need not be
// UTF-8), shown as the device will show it once the worker has decoded it, if the row is still there and
// the visit has not ended; nothing is decoded for a row let go before.
void showDeviceIcon(CsvComponent* row, const QString& drivePath, const std::shared_ptr<PictureVisit>& visit);

} // namespace ZorivanLorix

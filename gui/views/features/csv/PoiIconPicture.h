#pragma once
// POI icons as the device shows them: at most 40 x 25 pixels; a larger picture is reduced to exactly that
// size. A picture is read from its opened file as its decoder goes, never whole into memory, and only
// when its decoded form stays within kMaxIconPictureBytes, whatever the size of its file: a file that
// claims a larger picture, or holds none, costs no more than its header and counts as a picture that
// cannot be loaded. Decoding a large picture takes seconds: it is done through the POI pages' picture
// worker (PictureWorker.h), never on the window's thread.

#include <QImage>
#include <QSize>
#include <QtGlobal>

class QIODevice;

namespace ZorivanLorix {

constexpr int kMaxIconWidth = 40;
constexpr int kMaxIconHeight = 25;
// The largest decoded picture taken: a photo of a 50-megapixel camera (8160 x 6120 pixels, 200 MB as
// four bytes a pixel) with room. Sixty-four megapixels fill it.
constexpr qint64 kMaxIconPictureBytes = qint64(256) * 1024 * 1024;

// The size the picture's header gives, the file read from its start; an invalid size for a file that
// is no picture of a format taken, or whose picture would not fit the bound.
QSize iconPictureSize(QIODevice& file);
// The picture, decoded from the file's start; a null image when it cannot be loaded within the bound.
QImage readIconPicture(QIODevice& file);
// Whether a picture of that size is larger than the device shows.
bool largerThanIcon(const QSize& size);
// The picture at the device's icon size (the aspect ratio is not kept).
QImage reducedToIcon(const QImage& picture);
// The picture as the device shows it, decoded from the file's start: reduced to the icon size when it is
// larger; a null image when it cannot be loaded within the bound.
QImage readShownIcon(QIODevice& file);

} // namespace ZorivanLorix

#pragma once
// The one rule for pictures that come from outside the program: the server's pictures (the welcome
// page's banner, the device's picture), the POI icons on the device and the pictures the user picks as
// icons. Each kind has its bounds, judged before the picture is decoded: the size of its file, the size
// of its decoded picture (from its header), and for a JPEG the number of its scans. A decoder goes over
// the whole picture once for each scan, so a small file that repeats a scan thousands of times (a legal
// file) would take minutes, while the usual encoders' scripts make 6 (grey) to 18 (four channels). A
// picture over a bound, or in a format whose reader may read on past the picture's end, is one that
// cannot be loaded. Decoding takes time: it is done on the picture worker (PictureWorker.h), never on
// the window's thread.

#include <QImage>
#include <QSize>
#include <QtGlobal>

class QIODevice;

namespace ZorivanLorix {

enum class PictureKind {
    ServerPicture, // the banner or the device's picture, as downloaded
    DeviceIcon,    // a POI icon on the device
    PickedPicture, // a picture the user picks as a POI icon
};

struct PictureBounds {
    qint64 maxFileBytes; // of the file, or of the download
    qint64 maxPixels;    // of the decoded picture
    int maxJpegScans;
};

PictureBounds pictureBounds(PictureKind kind);

// The scans of the JPEG data from the device's start, counted by walking its markers up to its end
// (EOI) or the end of the data; the count stops at `stopAt`.
int jpegScanCount(QIODevice& device, int stopAt);

// The size the picture's header gives, the device read from its start; an invalid size for data that
// is no picture of a format taken, or that is over its kind's bounds on the file or the decoded size.
QSize outsidePictureSize(QIODevice& device, PictureKind kind);
// The picture, decoded from the device's start, read as the decoder goes; a null image when it cannot
// be loaded within its kind's bounds.
QImage readOutsidePicture(QIODevice& device, PictureKind kind);

} // namespace ZorivanLorix

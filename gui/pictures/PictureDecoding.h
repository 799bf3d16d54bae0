#pragma once
// The decoding of one picture from outside within its kind's bounds, as the decoder process does it
// (program/LorixPictureDecoder.cpp); the program itself never decodes a picture from outside in its own
// process (gui/server/PictureDecoder.h). The bounds on the file, on the decoded size and on a JPEG's scans
// are judged before anything is decoded; what a legal picture within them may still cost (a chain of a
// GIF's codes, a PNG's compressed text, data that inflates on after the last row) is bounded by the
// process's limits, which the kernel enforces. Only the formats whose readers stop at the picture's end
// are taken (PNG, BMP, JPEG, GIF).

#include <QImage>
#include <QSize>
#include <functional>

#include "gui/pictures/PictureBounds.h"

class QIODevice;

namespace ZorivanLorix {

// What is asked of a picture: of which kind it is, and, with `fitTo` valid, that a picture wider or higher
// than that comes back reduced to exactly that size (the aspect ratio is not kept; fast transformation), as
// the device's icons are. With `onlyWhenLarger`, a picture that fits comes back without its pixels. A
// first look decodes only a small picture (PictureBounds.h), within a fraction of the small processor
// time (`firstLookMilliseconds`): a large one comes back set aside, without its pixels, for a look of its
// own that nobody waits for.
struct DecodeOrder {
    PictureKind kind = PictureKind::ServerPicture;
    QSize fitTo;
    bool onlyWhenLarger = false;
    bool firstLook = false;
};

// Why a picture is not loaded, as judged before its pixels are decoded or as its reader gave up.
enum class PictureRefusal : quint32 {
    None = 0,
    FileBound,      // its file is over its kind's bound
    FormatNotTaken, // no PNG, BMP, JPEG or GIF
    ScanBound,      // a JPEG of more scans than its bound
    PixelBound,     // its header claims more pixels than its kind's bound (or none)
    Unreadable,     // its reader found no picture of its header's size in the data
};

// `size` is the picture's own, invalid when it cannot be loaded within its bounds (`refusal` says why) or
// was set aside by a first look; `image` holds its pixels (reduced when the order said so), null when it
// fits and only a larger one was wanted. A picture over its pixel bound keeps the size its header claims
// in `claimed`.
struct DecodedPicture {
    QSize size;
    QImage image;
    PictureRefusal refusal = PictureRefusal::None;
    QSize claimed;
    bool setAside = false;
    bool loaded() const { return size.isValid(); }
    // A picture of that size loaded, with those pixels (none when it fits and only a larger one was wanted).
    static DecodedPicture of(const QSize& size, const QImage& image) {
        DecodedPicture picture;
        picture.size = size;
        picture.image = image;
        return picture;
    }
};

// The scans of the JPEG data from the device's start, counted by walking its markers as the decoder reads
// them, up to its end (EOI) or the end of the data; the count stops at `stopAt`.
int jpegScanCount(QIODevice& device, int stopAt);

// The picture read from the device's start. `headerRead` is called once its header has been judged,
// before its pixels are decoded, with whether it is a large picture (PictureBounds.h).
DecodedPicture decodeWithinBounds(QIODevice& device, const DecodeOrder& order,
                                  const std::function<void(bool large)>& headerRead = {});

} // namespace ZorivanLorix

#include "gui/pictures/PictureBounds.h"

#include <limits>

namespace ZorivanLorix {

namespace {
constexpr qint64 kMiB = 1024 * 1024;
// With room over what the usual encoders' scripts make (18 at most, for four channels).
constexpr int kMaxJpegScans = 32;
// Of the file and of the decoded picture: above either, a picture is large.
constexpr qint64 kSmallFileBytes = 4 * kMiB;
constexpr qint64 kSmallPixels = 4 * kMiB;
// The largest real pick, a photo of a 50-megapixel camera, with room.
constexpr qint64 kLargePixels = 64 * kMiB;
} // namespace

PictureBounds pictureBounds(PictureKind kind) {
    switch (kind) {
    case PictureKind::ServerPicture:
        // A banner takes a few hundred kilobytes, a device's picture a few; both are a few hundred
        // pixels wide.
        return {2 * kMiB, kSmallPixels, kMaxJpegScans};
    case PictureKind::DeviceIcon:
        // The device shows 40 x 25 pixels (a few kilobytes); a larger picture put there by hand is reduced
        // as the user's pick is, up to the pick's bounds.
    case PictureKind::PickedPicture:
        break;
    }
    // The user's own picture, whatever the size of its file (a photo as a PNG is tens of megabytes).
    return {std::numeric_limits<qint64>::max(), kLargePixels, kMaxJpegScans};
}

bool isLargePicture(qint64 fileBytes, qint64 pixels) {
    return fileBytes > kSmallFileBytes || pixels > kSmallPixels;
}

DecoderLimits decoderLimits(bool large) {
    // A picture of 4 megapixels in 32 scans decodes in under a tenth of a second, and a photo of 64
    // megapixels in one to three seconds; the process itself (Qt and the format libraries) maps about 70
    // MiB. A photo's file, its decoded picture (256 MiB at 64 megapixels) and a progressive JPEG's
    // coefficients (up to 2 bytes a sample) fit in the large limit.
    if (large)
        return {20, 1024 * kMiB};
    return {2, 512 * kMiB};
}

int firstLookMilliseconds() {
    return 250;
}

qint64 decoderAddressSpaceCeiling() {
    return decoderLimits(true).addressSpaceBytes;
}

} // namespace ZorivanLorix

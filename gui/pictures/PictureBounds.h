#pragma once
// What a picture from outside the program may be, by its kind: the server's pictures (the welcome
// page's banner, the device's picture), the POI icons on the device and the pictures the user picks as
// icons. Each kind has bounds on its file, on its decoded picture and on a JPEG's scans, and the decoder
// process (PictureDecoding.h, run by gui/server/PictureDecoder.h) spends at most its limits of processor
// time and address space on one picture; the kernel holds it to them.

#include <QtGlobal>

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

// A large picture (a photo, an icon put on the device by hand) takes the user's pick's limits: its file is
// over 4 MiB or its header over 4 megapixels. Only a device's icon and the user's pick may be large.
bool isLargePicture(qint64 fileBytes, qint64 pixels);

struct DecoderLimits {
    int cpuSeconds;           // of processor time, from the picture's first byte to its last pixel
    qint64 addressSpaceBytes; // of the whole decoder process while it decodes the picture
};

// Whether this is the sanitizer build, whose runtime works beside the decoding.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitized = true;
#else
constexpr bool kAddressSanitized = false;
#endif
#else
constexpr bool kAddressSanitized = false;
#endif
// Under the address sanitizer (the sanitizer build's tests) a process maps terabytes of shadow memory at
// its start: there the decoder runs without an address-space limit, and only its processor time bounds it.
constexpr bool kAddressSpaceLimited = !kAddressSanitized;

// Until its header is read every picture has the small limits; then a large one gets the large ones.
DecoderLimits decoderLimits(bool large);
// The processor time of a first look at a device's icon (PictureDecoding.h), within the small limits: a
// real icon takes well under a millisecond, a picture of 4 megapixels in 32 scans under a tenth of a
// second. What takes longer is set aside.
int firstLookMilliseconds();
// The address space the decoder process can never pass (the large limit): its hard limit.
qint64 decoderAddressSpaceCeiling();

} // namespace ZorivanLorix

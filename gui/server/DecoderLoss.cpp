#include "gui/server/DecoderLoss.h"

#include <csignal>

#include "gui/pictures/DecoderWire.h"
#include "gui/pictures/PictureBounds.h"

namespace ZorivanLorix {

namespace {
// How platform::reapChild tells an end by a signal: 1000 plus the signal.
constexpr int kSignalled = 1000;

DecoderLoss lossOfExit(int status) {
    if (status == kDecoderOverProcessorTime || status == kSignalled + SIGXCPU)
        return DecoderLoss::OverProcessorTime;
    if (status == kDecoderOverAddressSpace || status == kSignalled + SIGABRT ||
        status == kSignalled + SIGSEGV)
        return DecoderLoss::OverMemory;
    if (status == kSignalled + SIGSYS)
        return DecoderLoss::Forbidden;
    return DecoderLoss::DecoderLost;
}

QString kindName(PictureKind kind) {
    switch (kind) {
    case PictureKind::ServerPicture:
        return QStringLiteral("a server's picture");
    case PictureKind::DeviceIcon:
        return QStringLiteral("a device's icon");
    case PictureKind::PickedPicture:
        break;
    }
    return QStringLiteral("the picture picked");
}
} // namespace

DecoderLoss lossOfEnd(int status, DecoderLoss killedFor) {
    return status == kSignalled + SIGKILL ? killedFor : lossOfExit(status);
}

bool isPicturesFailure(DecoderLoss loss) {
    switch (loss) {
    case DecoderLoss::NotLoadable:
    case DecoderLoss::OverProcessorTime:
    case DecoderLoss::OverWallTime:
    case DecoderLoss::OverMemory:
    case DecoderLoss::BrokenReply:
    case DecoderLoss::Forbidden:
        return true;
    default:
        return false;
    }
}

QString describeRefusal(PictureRefusal refusal, const DecodeOrder& order, const QSize& claimed) {
    const PictureBounds bounds = pictureBounds(order.kind);
    switch (refusal) {
    case PictureRefusal::FileBound:
        return QStringLiteral("its file is over its bound of %1 bytes").arg(bounds.maxFileBytes);
    case PictureRefusal::FormatNotTaken:
        return QStringLiteral("it is no PNG, BMP, JPEG or GIF picture");
    case PictureRefusal::ScanBound:
        return QStringLiteral("it is a JPEG of more scans than its bound of %1").arg(bounds.maxJpegScans);
    case PictureRefusal::PixelBound:
        return QStringLiteral("its %1 x %2 pixels are over its pixel bound of %3")
            .arg(claimed.width())
            .arg(claimed.height())
            .arg(bounds.maxPixels);
    case PictureRefusal::Unreadable:
    case PictureRefusal::None:
        break;
    }
    return QStringLiteral(
        "its reader gave it up: its data is broken, or it needs more memory than its bound");
}

QString describeLoss(DecoderLoss loss) {
    switch (loss) {
    case DecoderLoss::OverProcessorTime:
        return QStringLiteral("it took more than its processor time");
    case DecoderLoss::OverWallTime:
        return QStringLiteral("it took more than its wall time");
    case DecoderLoss::OverMemory:
        return QStringLiteral("it took more memory than its bound");
    case DecoderLoss::BrokenReply:
        return QStringLiteral("the decoder's reply was broken");
    case DecoderLoss::Forbidden:
        return QStringLiteral("the decoder made a system call it may not make, and the kernel ended it");
    case DecoderLoss::DecoderLost:
        return QStringLiteral("the decoder could not be started or ended");
    default:
        return QString();
    }
}

QString notDecodedEntry(const DecodeOrder& order, const QString& why) {
    return QStringLiteral("Picture not decoded (") + kindName(order.kind) + QStringLiteral("): ") + why;
}

} // namespace ZorivanLorix

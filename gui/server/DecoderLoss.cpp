/*
 * Turns the way a decoder ended into a loss, and a loss or a refusal into the log's words. An exit
 * status goes through lossOfEnd, which settles whether the program's own kill or the process
 * itself was the cause. One table then answers both whether the picture is to blame and what is
 * said of it, so the two cannot drift apart.
 */
#include "gui/server/DecoderLoss.h"

#include <csignal>

#include "gui/pictures/DecoderWire.h"
#include "gui/pictures/PictureBounds.h"

namespace ZorivanLorix {

namespace {
// How platform::reapChild tells an end by a signal: 1000 plus the signal.
constexpr int kSignalled = 1000;

// Signals arrive as 1000 plus their number, so on Linux SIGXCPU (24) is 1024 and SIGSEGV (11) is
// 1011. The decoder's own exit codes are compared as they are.
DecoderLoss lossOfExit(int status) {
    if (status == kDecoderOverProcessorTime || status == kSignalled + SIGXCPU)
        return DecoderLoss::OverProcessorTime;
    // A failed allocation that nobody catches ends in abort, hence SIGABRT counts as memory here.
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

// One row for each loss: whether it was the picture's own doing, and the log's words for it (none where
// the picture's refusal says it, or where it is no failure of the picture's).
struct LossTerms {
    bool picturesFailure;
    const char* words;
};

// The switch names each loss and has no default, so a compiler that warns of unhandled values
// points here when one is added. DecoderLost is the one row with words but no blame: it is logged,
// yet does not count against the picture.
LossTerms termsOf(DecoderLoss loss) {
    switch (loss) {
    case DecoderLoss::NotLoadable:
        return {true, nullptr};
    case DecoderLoss::OverProcessorTime:
        return {true, "it took more than its processor time"};
    case DecoderLoss::OverWallTime:
        return {true, "it took more than its wall time"};
    case DecoderLoss::OverMemory:
        return {true, "it took more memory than its bound"};
    case DecoderLoss::BrokenReply:
        return {true, "the decoder's reply was broken"};
    case DecoderLoss::Forbidden:
        return {true, "the decoder made a system call it may not make, and the kernel ended it"};
    case DecoderLoss::DecoderLost:
        return {false, "the decoder could not be started or ended"};
    case DecoderLoss::None:
    case DecoderLoss::SetAside:
    case DecoderLoss::FailedBefore:
    case DecoderLoss::OverBudget:
    case DecoderLoss::Cancelled:
    case DecoderLoss::Ended:
        break;
    }
    return {false, nullptr};
}
} // namespace

// The status decides, not the fact that a kill was sent. With OverWallTime as the reason, 1009
// (SIGKILL) gives OverWallTime, but a process that had already ended by SIGXCPU still gives
// OverProcessorTime.
DecoderLoss lossOfEnd(int status, DecoderLoss killedFor) {
    return status == kSignalled + SIGKILL ? killedFor : lossOfExit(status);
}

bool isPicturesFailure(DecoderLoss loss) {
    return termsOf(loss).picturesFailure;
}

// The claimed size is used only for the pixel bound; the other refusals ignore it.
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
    const char* const words = termsOf(loss).words;
    return words ? QString::fromLatin1(words) : QString();
}

// For a device's icon past its wall time the line reads "Picture not decoded (a device's icon): it
// took more than its wall time".
QString notDecodedEntry(const DecodeOrder& order, const QString& why) {
    return QStringLiteral("Picture not decoded (") + kindName(order.kind) + QStringLiteral("): ") + why;
}

} // namespace ZorivanLorix

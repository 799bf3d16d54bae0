/*
 * Keeps one decoder process object per lane and routes each picture to its lane's. They are made
 * on first use, share one record of failed pictures, and live in a state guarded by one mutex.
 * That mutex covers only finding or making a decoder, so a long decode holds up neither the other
 * lanes nor the program's end. Once the end is flagged, every later request comes back as an empty
 * picture.
 */
#include "gui/server/PictureDecoder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <memory>
#include <mutex>

#include "gui/core/ProgramEnvironment.h"
#include "gui/server/FailedPictures.h"
#include "gui/server/PictureDecoderProcess.h"

namespace ZorivanLorix {

namespace {
const QString kDecoderFileName = QStringLiteral("LorixPictureDecoder");
// Four lanes, 0 to 3: this holds only while IconsSetAside is the last enumerator, since lanes
// index the array.
constexpr int kLanes = int(DecoderLane::IconsSetAside) + 1;

struct ProgramDecoders {
    std::mutex mutex;
    bool ended = false;
    FailedPictures failed;
    std::unique_ptr<PictureDecoderProcess> lanes[kLanes];
};

ProgramDecoders& programDecoders() {
    // Never destroyed: a worker thread may still hold one at the program's very end.
    static auto* decoders = new ProgramDecoders;
    return *decoders;
}

PictureDecoderProcess* decoderFor(DecoderLane lane) {
    ProgramDecoders& decoders = programDecoders();
    const std::lock_guard<std::mutex> hold(decoders.mutex);
    if (decoders.ended)
        return nullptr;
    std::unique_ptr<PictureDecoderProcess>& decoder = decoders.lanes[int(lane)];
    if (!decoder)
        decoder = std::make_unique<PictureDecoderProcess>(pictureDecoderProgram(), &decoders.failed);
    // Used after the lock is released, which is sound because no decoder is ever deleted or
    // replaced.
    return decoder.get();
}
} // namespace

QString pictureDecoderProgram() {
    const QString inProgramFolder = programFolder() + QLatin1Char('/') + kDecoderFileName;
    if (QFileInfo(inProgramFolder).isExecutable())
        return inProgramFolder;
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + kDecoderFileName;
}

DecoderLane decoderLaneOf(PictureKind kind, bool firstLook) {
    switch (kind) {
    case PictureKind::PickedPicture:
        return DecoderLane::Picks;
    case PictureKind::ServerPicture:
        return DecoderLane::ServerPictures;
    case PictureKind::DeviceIcon:
        break;
    }
    // Only a device's icon gets here; for the other kinds firstLook changes nothing.
    return firstLook ? DecoderLane::IconFirstLooks : DecoderLane::IconsSetAside;
}

DecodedPicture readOutsidePicture(QIODevice& data, const DecodeOrder& order, PictureVisit* visit) {
    PictureDecoderProcess* decoder = decoderFor(decoderLaneOf(order.kind, order.firstLook));
    return decoder ? decoder->decode(data, order, visit) : DecodedPicture();
}

void startPictureDecoder(DecoderLane lane) {
    if (PictureDecoderProcess* decoder = decoderFor(lane))
        decoder->start();
}

void endPictureDecoders() {
    ProgramDecoders& decoders = programDecoders();
    const std::lock_guard<std::mutex> hold(decoders.mutex);
    // Set under the mutex that decoderFor takes, so no decoder can be made after this loop has
    // passed its lane.
    decoders.ended = true;
    for (const std::unique_ptr<PictureDecoderProcess>& decoder : decoders.lanes) {
        if (decoder)
            decoder->end();
    }
}

} // namespace ZorivanLorix

#pragma once
// The program's picture decoders: where every picture from outside is decoded, in a process of its own
// (PictureDecoderProcess.h). The program has four, one for each lane of the picture worker
// (PictureWorker.h): the user's picks, the server's pictures, the first looks at the device's icons, and
// the icons that wait for nobody (those a first look set aside, and the check of the device's icons). A
// picture a user waits for never waits behind a device's icon. The four share what they know of the
// device's icons that failed their bounds (FailedPictures.h), and the program's end kills them all.

#include <QIODevice>
#include <QString>

#include "gui/pictures/PictureDecoding.h"

namespace ZorivanLorix {

class PictureVisit;

// The program's decoder program: LorixPictureDecoder in the program's folder, else beside the running
// program's file.
QString pictureDecoderProgram();

// The decoders' lanes; each picture takes the one of its kind, a device's icon that of its first look or
// of a picture that waits for nobody.
enum class DecoderLane { Picks, ServerPictures, IconFirstLooks, IconsSetAside };
DecoderLane decoderLaneOf(PictureKind kind, bool firstLook);

// Decodes through the program's process for the order's lane, for a visit when one is given: what the
// order asks besides the picture (a reduction, or pixels only when the picture is larger, a first look).
// The one decode of a picture from outside (OutsidePicture.h).
DecodedPicture readOutsidePicture(QIODevice& data, const DecodeOrder& order, PictureVisit* visit = nullptr);
// Starts the program's process of that lane ahead of its first picture.
void startPictureDecoder(DecoderLane lane);
// The program's end: kills every process, and nothing is decoded after.
void endPictureDecoders();

} // namespace ZorivanLorix

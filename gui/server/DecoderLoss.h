#pragma once
// Why a picture from outside was not decoded, and what the log says of it. Every picture not decoded
// leaves one line that names the bound it was refused by or how its decoder ended, so that a user who
// misses an icon finds why; a loss that is the picture's own doing marks a device's icon as one not to
// decode again (FailedPictures.h).

#include <QSize>
#include <QString>

#include "gui/pictures/PictureDecoding.h"

namespace ZorivanLorix {

enum class DecoderLoss {
    None,
    NotLoadable,       // the decoder judged it (its refusal says why)
    OverProcessorTime, // past its processor time (the kernel's limit)
    OverWallTime,      // past its wall time (killed)
    OverMemory,        // past its address space
    BrokenReply,       // the decoder's reply did not answer the order, or was cut short
    Forbidden,         // the decoder made a call its confinement forbids, and the kernel ended it
    DecoderLost,       // the process could not be started, or ended otherwise
    SetAside,          // a first look found a large picture, or one that took longer than a first look
    FailedBefore,      // a device's icon whose content failed its bounds before in the run
    OverBudget,        // its visit's decoder time is spent (PictureVisit.h)
    Cancelled,         // its visit ended: the page was left
    Ended,             // the program is ending: nothing more is decoded
};

// How a decoder that was made to go ended, from its status as platform::reapChild answers it: killed, it
// went for `killedFor` (the program's reason); ended on its own, its status says why.
DecoderLoss lossOfEnd(int status, DecoderLoss killedFor);
// Whether the loss was the picture's own doing: such a device's icon is not decoded again.
bool isPicturesFailure(DecoderLoss loss);

// The log's words for a picture refused by a bound; `claimed` is the size the header of a picture over
// its pixel bound claims.
QString describeRefusal(PictureRefusal refusal, const DecodeOrder& order, const QSize& claimed);
// The log's words for a loss; empty when the log has nothing to say of it (the picture's refusal says it,
// or it is no failure of the picture's).
QString describeLoss(DecoderLoss loss);
// The log's line for a picture of the order's kind not decoded for that reason.
QString notDecodedEntry(const DecodeOrder& order, const QString& why);

} // namespace ZorivanLorix

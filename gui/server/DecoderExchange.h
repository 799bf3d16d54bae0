#pragma once
// The exchange of one picture with the decoder process over its socket (gui/pictures/DecoderWire.h): the
// request and the picture's bytes sent, the reply's head taken, then its pixels, all before one deadline.
// Nothing of the reply is taken on trust: a decoder made to misbehave by a picture could answer anything,
// so a head that does not answer the order is read no further.

#include <QSize>
#include <QtGlobal>

#include "gui/pictures/PictureDecoding.h"
#include "gui/server/DecoderLoss.h"
#include "platform/BoundedChild.h"

class QIODevice;

namespace ZorivanLorix {

// How the exchange of one picture ended.
struct PictureExchange {
    DecodedPicture picture; // what the decoder gave; nothing when the picture was not decoded
    // NotLoadable or SetAside as the decoder judged the picture; BrokenReply when its reply did not answer
    // the order, and the decoder is not to be trusted with another picture.
    DecoderLoss loss = DecoderLoss::None;
    PictureRefusal refusal = PictureRefusal::None; // why the decoder judged it not loadable
    QSize claimed;                                 // what the header of a picture over its pixel bound claims
    bool cutShort = false; // a send or a read did not end whole: its deadline passed, or the socket broke
};

// The picture read from the device's start, through the decoder on that socket. What the decoder writes on
// its standard error meanwhile goes to `errors`.
PictureExchange exchangePicture(int channel, QIODevice& data, const DecodeOrder& order, qint64 deadline,
                                platform::ChildErrors& errors);

} // namespace ZorivanLorix

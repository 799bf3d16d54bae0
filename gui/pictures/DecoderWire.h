#pragma once
// What the program and its decoder process say to each other over their socket: a request (what is asked,
// then the picture's bytes) and a reply (the outcome, then the pixels). Both ends are built together, so
// the heads are written as they lie in memory. The program takes nothing of a reply on trust: a decoder
// that was made to misbehave could answer anything, so every head is checked against the order before a
// byte of pixels is read (`imageForReply`).

#include <QImage>
#include <QVector>
#include <QtGlobal>

#include "gui/pictures/PictureDecoding.h"

namespace ZorivanLorix {

constexpr quint32 kDecoderRequestMark = 0x4C504451; // "LPDQ"
constexpr quint32 kDecoderReplyMark = 0x4C504452;   // "LPDR"

struct DecoderRequestHead {
    quint32 mark = kDecoderRequestMark;
    quint32 kind = 0;
    qint32 fitWidth = -1;
    qint32 fitHeight = -1;
    quint32 onlyWhenLarger = 0;
    quint32 firstLook = 0;
    quint64 byteCount = 0; // the picture's bytes, which follow the head
};

enum class DecoderOutcome : quint32 {
    Decoded = 0,     // the pixels follow
    Fits = 1,        // only a larger picture was wanted: its size alone
    NotLoadable = 2, // no picture of a format taken, or over its bounds: the refusal says which
    SetAside = 3,    // a first look found a large picture
};

// How the decoder process ends, besides 0 (its channel closed): the program's log names the cause.
enum DecoderExit : int {
    kDecoderBadRequest = 2,
    kDecoderOverProcessorTime = 3,
    kDecoderOverAddressSpace = 4,
    kDecoderChannelLost = 5,
    kDecoderNotConfined = 6, // the kernel did not take its system-call filter: it decodes nothing
};

struct DecoderReplyHead {
    quint32 mark = kDecoderReplyMark;
    quint32 outcome = quint32(DecoderOutcome::NotLoadable);
    qint32 width = -1; // the picture's own size
    qint32 height = -1;
    qint32 imageWidth = 0; // the pixels that follow (reduced when the order said so)
    qint32 imageHeight = 0;
    quint32 format = 0;      // a QImage::Format
    quint32 colourCount = 0; // of an indexed picture's colour table, which comes before the pixels
    quint32 refusal = 0;     // a PictureRefusal, when not loadable (width and height: what its header claims)
    quint32 unused = 0;
    quint64 pixelBytes = 0;
};

DecoderRequestHead requestHeadFor(const DecodeOrder& order, qint64 byteCount);
// The order a request head gives; false when the head is not one the program writes.
bool orderFromHead(const DecoderRequestHead& head, DecodeOrder& order);

// The head of the reply for a picture (its pixels, when it was decoded, are `image.constBits()`,
// `pixelBytes` long, after its colour table).
DecoderReplyHead replyHeadFor(const DecodedPicture& decoded, const DecodeOrder& order);

// An image to read the reply's colour table and pixels into, of exactly the head's size and format; null
// when the head does not answer the order (another mark, a size over the kind's bounds or over what was
// asked to fit, a format the decoder never sends, more colours than a table holds, pixels of another
// length than the image's).
QImage imageForReply(const DecoderReplyHead& head, const DecodeOrder& order);

} // namespace ZorivanLorix

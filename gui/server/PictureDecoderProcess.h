#pragma once
// One decoder of pictures from outside: a process of its own, LorixPictureDecoder (DecoderChild.h), which
// the kernel bounds (gui/pictures/PictureBounds.h: an address space and a processor time per picture) and
// confines (gui/pictures/program/DecoderConfinement.h), and which is killed, never waited for, when a
// picture runs over its wall time. A picture over any of these ends as one that cannot be loaded, and the
// next picture gets a new process. The process gets the picture's bytes over its socket and gives back
// pixels (DecoderExchange.h); what it writes on its standard error reaches the program's log through a
// bound (a few lines a picture, the rest counted, DecoderOutput.h; for a page's pictures also a bound on
// the visit, PictureVisit.h). A picture not decoded leaves one line in the log that says why
// (DecoderLoss.h); a device's icon one line in the run for its content, however many looks at it there
// are, on any lane, at any visit. A device's icon whose content failed its bounds once is not decoded
// again in the run (FailedPictures.h). A decode blocks the thread that asks, never the window's.

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <mutex>

#include "gui/pictures/PictureDecoding.h"
#include "gui/server/DecoderChild.h"
#include "gui/server/DecoderLoss.h"
#include "gui/server/DecoderOutput.h"
#include "gui/server/IVisitDecoder.h"

class QIODevice;

namespace ZorivanLorix {

class FailedPictures;
class PictureVisit;

class PictureDecoderProcess : public IVisitDecoder {
public:
    // Why the last picture was not decoded.
    using Loss = DecoderLoss;

    // `failed`, when given, remembers the contents of the device's icons that fail their bounds.
    explicit PictureDecoderProcess(QString program, FailedPictures* failed = nullptr);
    PictureDecoderProcess(const PictureDecoderProcess&) = delete;
    PictureDecoderProcess& operator=(const PictureDecoderProcess&) = delete;

    // The picture read from the device's start; a picture that is not loaded has an invalid size. A
    // decode for a visit is charged to it, within what it has left.
    DecodedPicture decode(QIODevice& data, const DecodeOrder& order, PictureVisit* visit = nullptr);
    // Starts the process now, so that the first picture does not wait for it (a few tens of milliseconds).
    void start();
    // From any thread: kills the process at once (a decode under way ends as Ended) and decodes nothing
    // more. Neither the process nor the decode is waited for.
    void end();
    // From any thread: kills the process if a decode for that visit is under way (it ends as Cancelled);
    // the next picture gets a new process. Nothing is waited for.
    void cancel(const PictureVisit* visit) override;

    Loss lastLoss() const { return m_loss; }
    // The running process, -1 when none; for tests.
    int processId() const { return m_child.processId(); }
    // The wall time a picture of a kind may take, its bytes sent to its pixels read; tests shorten it.
    void setWallMilliseconds(int milliseconds) { m_wallOverride = milliseconds; }
    // The address space the process can never pass, for the processes started from now on; tests lower it.
    void setAddressSpaceCeiling(qint64 bytes) { m_child.setCeiling(bytes); }

private:
    bool refusedForItsSize(QIODevice& data, const DecodeOrder& order);
    DecodedPicture decodeInVisit(QIODevice& data, const DecodeOrder& order, PictureVisit* visit);
    DecodedPicture decodeStarted(QIODevice& data, const DecodeOrder& order, qint64 wall, bool budgeted);
    DecodedPicture settle(const DecodedPicture& decoded, const DecodeOrder& order, const QByteArray& key);
    DecodedPicture lose(Loss why, PictureRefusal refusal = PictureRefusal::None);
    DecodedPicture setAside();
    void dropProcess(Loss why);
    void logOutput();
    void logNotDecoded(const DecodeOrder& order, const QString& why, const QByteArray& key = QByteArray());

    FailedPictures* const m_failed;
    std::mutex m_use; // one decode at a time
    DecoderChild m_child;
    Loss m_loss = Loss::None;
    PictureRefusal m_refusal = PictureRefusal::None;
    QSize m_claimed; // what the header of a picture over its pixel bound claims
    int m_wallOverride = 0;
    DecoderOutput m_output;               // what the process wrote on its standard error for this picture
    PictureVisit* m_warningsOf = nullptr; // the visit of the decode under way, whose bound they go through
};

} // namespace ZorivanLorix

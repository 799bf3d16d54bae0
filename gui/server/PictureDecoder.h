#pragma once
// Where the program decodes pictures from outside: in a process of its own, LorixPictureDecoder, which
// the kernel bounds (gui/pictures/PictureBounds.h: an address space and a processor time per picture)
// and confines (gui/pictures/program/DecoderConfinement.h), and which is killed, never waited for, when a
// picture runs over its wall time. A picture over any of these ends as one that cannot be loaded, and the
// next picture gets a new process. The process gets the picture's bytes over its socket and gives back
// pixels; it is started with an environment of nothing but what Qt needs, and what it writes on its
// standard error reaches the program's log through a bound (a few lines a picture, the rest counted; for a
// page's pictures also a bound on the visit, PictureVisit.h). A picture not decoded leaves one line in the
// log that says why: the bound it was refused by, or how the decoder ended; a device's icon one line in the
// run for its content, however many looks at it there are, on any lane, at any visit.
//
// The program has four, one for each lane of the picture worker (PictureWorker.h): the user's picks, the
// server's pictures, the first looks at the device's icons, and the icons that waits for nobody (those
// a first look set aside, and the check of the device's icons). A picture a user waits for never waits
// behind a device's icon. A device's icon whose content failed its bounds once is not decoded again in
// the run. A decode blocks the thread that asks, never the window's.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <set>

#include "gui/pictures/PictureDecoding.h"

namespace ZorivanLorix {

class PictureVisit;
struct DecoderReplyHead;

// The contents of the device's icons that failed their bounds, for the run: each is refused at once when
// it comes again. And the last contents whose line the log got, so that it gets no second one: two lanes
// may decode one icon at the same time (a row's look and the check of the device's icons), and a file too
// large for the decoder is refused again at each look. Shared by the program's decoders.
class FailedPictures {
public:
    static constexpr int kSaidKept = 4096;

    // The key of a picture's content (its kind and a digest of its bytes, read from the device's start);
    // empty for a kind that is not remembered (only the device's icons are) or data that cannot be read.
    // Without `whole`, for a file too large to be read for its key, its size and its first and last 64 KiB.
    static QByteArray keyOf(QIODevice& data, PictureKind kind, bool whole = true);
    bool contains(const QByteArray& key);
    void add(const QByteArray& key);
    // True the first time the log is to get a line for that content, of the last kSaidKept contents.
    bool firstSaid(const QByteArray& key);

private:
    std::mutex m_mutex;
    std::set<QByteArray> m_keys;
    std::set<QByteArray> m_said;
    std::deque<QByteArray> m_saidInOrder;
};

class PictureDecoderProcess {
public:
    // Why the last picture was not decoded.
    enum class Loss {
        None,
        NotLoadable,       // the decoder judged it (`lastRefusal` says why)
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

    // `failed`, when given, remembers the contents of the device's icons that fail their bounds.
    explicit PictureDecoderProcess(QString program, FailedPictures* failed = nullptr);
    ~PictureDecoderProcess();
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
    void cancel(const PictureVisit* visit);

    Loss lastLoss() const { return m_loss; }
    PictureRefusal lastRefusal() const { return m_refusal; }
    // The running process, -1 when none; for tests.
    int processId() const;
    // The wall time a picture of a kind may take, its bytes sent to its pixels read; tests shorten it.
    void setWallMilliseconds(int milliseconds) { m_wallOverride = milliseconds; }
    // The address space the process can never pass, for the processes started from now on; tests lower it.
    void setAddressSpaceCeiling(qint64 bytes) { m_ceiling = bytes; }

private:
    struct Exchange;
    bool ensureStarted();
    DecodedPicture decodeStarted(QIODevice& data, const DecodeOrder& order, qint64 wall, bool budgeted);
    DecodedPicture exchange(QIODevice& data, const DecodeOrder& order, Exchange& turn);
    DecodedPicture takeReply(const DecoderReplyHead& reply, const DecodeOrder& order, Exchange& turn);
    DecodedPicture lose(Loss why, PictureRefusal refusal = PictureRefusal::None);
    DecodedPicture setAside();
    void dropProcess(Loss why);
    // A send or read that did not end whole: over time when the deadline has passed, else a broken reply.
    void dropAfterBrokenExchange(const Exchange& turn);
    void logOutput();

    const QString m_program;
    FailedPictures* const m_failed;
    std::mutex m_use;         // one decode at a time
    mutable std::mutex m_pid; // the process id and the visit of the decode under way, read from other threads
    int m_processId = -1;
    const PictureVisit* m_visit = nullptr;
    bool m_cancelled = false;
    int m_channel = -1;
    int m_errors = -1; // the process's standard error
    std::atomic<bool> m_ended{false};
    Loss m_loss = Loss::None;
    PictureRefusal m_refusal = PictureRefusal::None;
    QSize m_claimed; // what the header of a picture over its pixel bound claims
    int m_wallOverride = 0;
    qint64 m_ceiling;
    struct Output;
    std::unique_ptr<Output> m_output;     // what the process wrote on its standard error for this picture
    PictureVisit* m_warningsOf = nullptr; // the visit of the decode under way, whose bound they go through
};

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
// Hands entries to the program's log, from any thread (the log is the window thread's).
void logPictureEntries(const QStringList& entries);
// Starts the program's process of that lane ahead of its first picture.
void startPictureDecoder(DecoderLane lane);
// The program's end: kills every process, and nothing is decoded after.
void endPictureDecoders();

} // namespace ZorivanLorix

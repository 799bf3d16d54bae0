#pragma once
// Where the program decodes pictures from outside: in a process of its own, LorixPictureDecoder, which
// the kernel bounds (gui/pictures/PictureBounds.h: an address space and a processor time per picture)
// and which is killed, never waited for, when a picture runs over its wall time. A picture over any of
// these ends as one that cannot be loaded, and the next picture gets a new process. The process gets the
// picture's bytes over its socket and gives back pixels; it opens no file and no connection.
//
// The program has two: the user's picks decode in one, every other picture (the server's, the device's
// icons) in the other, so that a pick never waits behind them (PictureWorker.h gives each its thread).
// A decode blocks the thread that asks, never the window's.

#include <QIODevice>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

#include "gui/pictures/PictureDecoding.h"

namespace ZorivanLorix {

class PictureDecoderProcess {
public:
    // Why the last picture was not decoded.
    enum class Loss {
        None,
        NotLoadable, // the decoder judged it: no picture of a format taken, or over its bounds
        OverTime,    // past its processor time (the kernel's limit) or its wall time (killed)
        OverMemory,  // past its address space
        DecoderLost, // the process could not be started, or ended otherwise
        Ended,       // the program is ending: nothing more is decoded
    };

    explicit PictureDecoderProcess(QString program);
    ~PictureDecoderProcess();
    PictureDecoderProcess(const PictureDecoderProcess&) = delete;
    PictureDecoderProcess& operator=(const PictureDecoderProcess&) = delete;

    // The picture read from the device's start; a picture that is not loaded has an invalid size.
    DecodedPicture decode(QIODevice& data, const DecodeOrder& order);
    // Starts the process now, so that the first picture does not wait for it (a few tens of milliseconds).
    void start();
    // From any thread: kills the process at once (a decode under way ends as Ended) and decodes nothing
    // more. Neither the process nor the decode is waited for.
    void end();

    Loss lastLoss() const { return m_loss; }
    // The running process, -1 when none; for tests.
    int processId() const;
    // The wall time a picture of a kind may take, its bytes sent to its pixels read; tests shorten it.
    void setWallMilliseconds(int milliseconds) { m_wallOverride = milliseconds; }
    // The address space the process can never pass, for the processes started from now on; tests lower it.
    void setAddressSpaceCeiling(qint64 bytes) { m_ceiling = bytes; }

private:
    bool ensureStarted();
    DecodedPicture exchange(QIODevice& data, const DecodeOrder& order, qint64 deadline);
    void dropProcess(Loss why);
    // A send or read that did not end whole: over time when the deadline has passed, else the decoder lost.
    void dropAfterBrokenExchange(qint64 deadline);

    const QString m_program;
    std::mutex m_use;         // one decode at a time
    mutable std::mutex m_pid; // the process id, read by end() from another thread
    int m_processId = -1;
    int m_channel = -1;
    std::atomic<bool> m_ended{false};
    Loss m_loss = Loss::None;
    int m_wallOverride = 0;
    qint64 m_ceiling;
};

// The program's decoder program: LorixPictureDecoder in the program's folder, else beside the running
// program's file.
QString pictureDecoderProgram();

// Decodes through the program's process for the order's kind (a pick's own, or the other pictures').
DecodedPicture decodeOutsidePicture(QIODevice& data, const DecodeOrder& order);
// Starts the program's process for that kind of picture ahead of its first picture.
void startPictureDecoder(PictureKind kind);
// The program's end: kills both processes, and nothing is decoded after.
void endPictureDecoders();

} // namespace ZorivanLorix

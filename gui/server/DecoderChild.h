#pragma once
// The process of one decoder (PictureDecoderProcess.h): LorixPictureDecoder, started under the kernel's
// address-space limit (gui/pictures/PictureBounds.h) with an environment of nothing but what Qt needs, its
// socket and its standard error. The program's end and the end of the visit whose picture it decodes kill
// it from their own threads, at once: what it was doing is not worth waiting for. Nothing here waits for
// it but its reaping once it is killed, which finds it gone.

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <mutex>

#include "platform/BoundedChild.h"

namespace ZorivanLorix {

class DecoderOutput;
class PictureVisit;

class DecoderChild {
public:
    explicit DecoderChild(QString program);
    // Kills the process, never waiting for it.
    ~DecoderChild();
    DecoderChild(const DecoderChild&) = delete;
    DecoderChild& operator=(const DecoderChild&) = delete;

    // On the thread that decodes: starts the process unless it runs; false when it cannot be started.
    bool ensureStarted();
    bool running() const { return m_channel >= 0; }
    // The socket of the running process.
    int channel() const { return m_channel; }
    // Its standard error, for a wait on its socket to read as it waits: into the output.
    platform::ChildErrors errorsInto(DecoderOutput& output) const;
    // Reads into the output what it has written so far, without waiting.
    void readErrorsInto(DecoderOutput& output) const;

    // The address space the process can never pass, for the processes started from now on.
    qint64 ceiling() const { return m_ceiling; }
    void setCeiling(qint64 bytes) { m_ceiling = bytes; }

    // A decode for that visit (or for none) begins: known before the visit knows of it, so that the
    // visit's end, whenever it comes, kills its process.
    void beginFor(const PictureVisit* visit);
    // The decode has ended; true when its visit ended meanwhile and its process still runs.
    bool endFor();

    // How the process went: whether there was one, whether the end of its decode's visit killed it, and
    // its status as platform::reapChild answers it.
    struct Gone {
        bool wasRunning = false;
        bool cancelled = false;
        int status = -1;
    };
    // Closes its socket, kills it and reaps it; its standard error stays open to be read (closeErrors).
    Gone drop();
    void closeErrors();

    // From any thread. The running process, -1 when none.
    int processId() const;
    // Kills the process, and none is started after.
    void end();
    bool ended() const { return m_ended; }
    // Kills the process when its decode under way is for that visit.
    void cancel(const PictureVisit* visit);

private:
    const QString m_program;
    qint64 m_ceiling;
    int m_channel = -1;
    int m_errors = -1;
    std::atomic<bool> m_ended{false};
    mutable std::mutex m_pid; // the process id and the visit of the decode under way, read from other threads
    int m_processId = -1;
    const PictureVisit* m_visit = nullptr;
    bool m_cancelled = false;
};

} // namespace ZorivanLorix

#pragma once
// Writes the GUI log's files on a thread of its own, so that no entry waits on the disk where it is
// logged. Each file stays a whole XML document after every write, however the program ends: a new file
// is written whole under a hidden name beside its own and renamed into place (never over a file that
// holds the name: such a file is left as it is, and the new one is not made), and entries are written
// once, at the end, followed by the root's closing tag, over the closing tag that ended the file, in one
// write. Nothing is synced to the disk: an entry costs its own bytes, whatever the file's length.
//
// What waits for the disk is bounded: hasRoom() says false while kQueueLimit bytes of entries wait (those
// queued and those a failed write kept for the next one), and the caller then leaves entries out. Entries
// that could not be written (a full disk) are written with the next write that succeeds, as long as
// their file is the current one.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace ZorivanLorix {

class GuiLogWriter {
public:
    // What the writer is about to do to the log's folder.
    enum class Step {
        MakeFile,  // writes a new file's whole text under its hidden name
        PlaceFile, // renames it to its own name
        Append     // writes entries and the closing tag at the end of the current file
    };
    // Called on the writer's thread before every step, outside its lock (tests stop the writer there,
    // hold it, or note which thread writes). `bytes` is what the step writes, at `offset` of `path`.
    using StepHook =
        std::function<void(Step step, const QString& path, qint64 offset, const QByteArray& bytes)>;

    // The most bytes of entries that wait for the disk before hasRoom() says false.
    static constexpr qsizetype kQueueLimit = 4 * 1024 * 1024;

    explicit GuiLogWriter(StepHook hook = StepHook());
    // Waits for what was queued no longer than finish() would have.
    ~GuiLogWriter();
    GuiLogWriter(const GuiLogWriter&) = delete;
    GuiLogWriter& operator=(const GuiLogWriter&) = delete;

    // Queues a new file at `path` that from now on takes the entries: `text` is all of it up to the
    // root's closing tag `tail` (the declaration, the root's start tag, its first entry). A file still
    // holding entries it could not write is left as it is.
    void beginFile(const QString& path, const QByteArray& text, const QByteArray& tail);
    // Queues one or more entries, each laid out with its line break, for the end of the current file.
    void append(const QByteArray& entries);
    // False while kQueueLimit bytes or more wait for the disk.
    bool hasRoom() const;
    // Waits until every step queued before the call has been tried; false when `timeoutMs` ran out first.
    bool waitUntilWritten(int timeoutMs);
    // Waits as waitUntilWritten does, then ends the thread; a thread the disk still holds then is left to
    // end with the process. Nothing is queued after it.
    void finish(int timeoutMs);

private:
    struct State;
    void startThread();
    // A file's beginning (its text and tail) or entries, queued for the thread.
    void queue(bool begin, const QString& path, const QByteArray& bytes, const QByteArray& tail);

    std::shared_ptr<State> m_state;
    bool m_started = false;
};

} // namespace ZorivanLorix

#include "gui/core/GuiLogWriter.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

constexpr int kEndWaitMs = 5000;

bool writeAt(int fd, qint64 offset, const QByteArray& bytes) {
    return platform::writeWholeAt(fd, offset, bytes.constData(), size_t(bytes.size()));
}

// Gives the file its own name unless a file (or anything else) holds that name already: a log that
// exists is never replaced. A file system that cannot rename without replacing gets a link instead.
bool placeWithoutReplacing(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

// The current file, on the writer's thread only. Entries that could not be written wait in `pending`
// and go out with the next write that succeeds (or with the file itself, when it could not be made).
class LogFile {
public:
    explicit LogFile(const GuiLogWriter::StepHook& hook) : m_hook(hook) {}
    ~LogFile() { close(); }

    void begin(const QString& path, const QByteArray& text, const QByteArray& tail) {
        close();
        m_path = path;
        m_head = text;
        m_tail = tail;
        m_pending.clear();
        make();
    }

    void append(const QByteArray& entries) {
        m_pending += entries;
        if (m_fd < 0) {
            make();
            return;
        }
        const QByteArray bytes = m_pending + m_tail;
        step(GuiLogWriter::Step::Append, m_path, m_end, bytes);
        if (platform::writeBeforeTail(m_fd, m_end, bytes.constData(), size_t(bytes.size()),
                                      size_t(m_tail.size()))) {
            m_end += m_pending.size();
            m_pending.clear();
        }
    }

    // Bytes kept for a later write: the entries, and the file's own text while it has not been made.
    qsizetype pendingBytes() const { return m_pending.size() + m_head.size(); }

private:
    // A file is never seen part written: it is written whole under a hidden name, then renamed.
    void make() {
        if (m_path.isEmpty())
            return;
        const QFileInfo info(m_path);
        const QString hidden = info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part");
        const QByteArray bytes = m_head + m_pending + m_tail;
        step(GuiLogWriter::Step::MakeFile, hidden, 0, bytes);
        const QByteArray hiddenName = QFile::encodeName(hidden);
        const int fd =
            ::open(hiddenName.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0)
            return;
        bool made = writeAt(fd, 0, bytes);
        if (made) {
            step(GuiLogWriter::Step::PlaceFile, m_path, 0, QByteArray());
            made = placeWithoutReplacing(hiddenName, QFile::encodeName(m_path));
        }
        if (!made) {
            ::close(fd);
            ::unlink(hiddenName.constData());
            return;
        }
        m_fd = fd;
        m_end = m_head.size() + m_pending.size();
        m_head.clear();
        m_pending.clear();
    }

    void close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    void step(GuiLogWriter::Step what, const QString& path, qint64 offset, const QByteArray& bytes) {
        if (m_hook)
            m_hook(what, path, offset, bytes);
    }

    const GuiLogWriter::StepHook& m_hook;
    QString m_path;
    int m_fd = -1;
    qint64 m_end = 0; // where the closing tag begins
    QByteArray m_head;
    QByteArray m_tail;
    QByteArray m_pending;
};

struct Job {
    bool begin = false;
    QString path;
    QByteArray bytes;
    QByteArray tail;
};

} // namespace

struct GuiLogWriter::State {
    explicit State(StepHook stepHook) : hook(std::move(stepHook)) {}

    std::mutex mutex;
    std::condition_variable work;  // the writer waits for jobs or the end
    std::condition_variable tried; // waiters wait for the writer
    std::deque<Job> jobs;
    qsizetype waitingBytes = 0; // of the jobs not yet tried, and those being written
    qsizetype pendingBytes = 0; // kept by the file after a failed write
    quint64 queuedCount = 0;
    quint64 triedCount = 0;
    bool ending = false;
    bool finished = false;
    std::thread thread;
    const StepHook hook;
};

namespace {

// One begin, or every entry queued in a row, taken together: a writer that fell behind catches up in
// one write.
std::deque<Job> takeBatch(std::deque<Job>& jobs) {
    std::deque<Job> batch;
    batch.push_back(std::move(jobs.front()));
    jobs.pop_front();
    while (!batch.front().begin && !jobs.empty() && !jobs.front().begin) {
        batch.push_back(std::move(jobs.front()));
        jobs.pop_front();
    }
    return batch;
}

} // namespace

GuiLogWriter::GuiLogWriter(StepHook hook) : m_state(std::make_shared<State>(std::move(hook))) {}

GuiLogWriter::~GuiLogWriter() {
    finish(kEndWaitMs);
}

void GuiLogWriter::startThread() {
    m_started = true;
    // The thread holds the state itself: one the disk holds past the end wait never outlives it.
    m_state->thread = std::thread([state = m_state] {
        LogFile file(state->hook);
        std::unique_lock<std::mutex> lock(state->mutex);
        for (;;) {
            state->work.wait(lock, [&] { return !state->jobs.empty() || state->ending; });
            if (state->jobs.empty())
                return;
            const std::deque<Job> batch = takeBatch(state->jobs);
            lock.unlock();
            qsizetype bytes = 0;
            if (batch.front().begin) {
                file.begin(batch.front().path, batch.front().bytes, batch.front().tail);
                bytes = batch.front().bytes.size();
            } else {
                QByteArray entries;
                for (const Job& job : batch)
                    entries += job.bytes;
                bytes = entries.size();
                file.append(entries);
            }
            lock.lock();
            state->waitingBytes -= bytes;
            state->pendingBytes = file.pendingBytes();
            state->triedCount += batch.size();
            state->tried.notify_all();
        }
    });
}

void GuiLogWriter::beginFile(const QString& path, const QByteArray& text, const QByteArray& tail) {
    queue(true, path, text, tail);
}

void GuiLogWriter::append(const QByteArray& entries) {
    queue(false, QString(), entries, QByteArray());
}

void GuiLogWriter::queue(bool begin, const QString& path, const QByteArray& bytes, const QByteArray& tail) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->finished)
        return;
    if (!m_started)
        startThread();
    m_state->jobs.push_back(Job{begin, path, bytes, tail});
    m_state->waitingBytes += bytes.size();
    ++m_state->queuedCount;
    m_state->work.notify_one();
}

bool GuiLogWriter::hasRoom() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->waitingBytes + m_state->pendingBytes < kQueueLimit;
}

bool GuiLogWriter::waitUntilWritten(int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_state->mutex);
    const quint64 target = m_state->queuedCount;
    return m_state->tried.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return m_state->triedCount >= target; });
}

void GuiLogWriter::finish(int timeoutMs) {
    const bool written = waitUntilWritten(timeoutMs);
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (m_state->finished)
            return;
        m_state->finished = true;
        m_state->ending = true;
        m_state->work.notify_one();
    }
    if (!m_state->thread.joinable())
        return;
    if (written)
        m_state->thread.join();
    else
        m_state->thread.detach();
}

} // namespace ZorivanLorix

#pragma once
// A FIFO put where a file is expected. It tells afterwards whether anybody opened it, from the kernel's
// own open events, so a reader that opened it and gave up counts as much as one that read it. A writer
// stands behind it the whole time: should the code under test open it and wait for data, the writer
// hands it `content` and an end, so a faulty reader returns and fails its test instead of hanging it.
// `content` stays small (one pipe buffer), so the writer never waits on a reader that reads nothing.
// Once the writer is through, a reader of its own stands by in turn, so that code under test that then
// opens the FIFO to write into it (a small write) fails its test instead of hanging it as well. The FIFO
// is reached through a handle of its own, so the code under test may rename or remove its name.

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <thread>

namespace ZorivanLorix {

class ScratchFifo {
public:
    ScratchFifo(const QString& path, const QByteArray& content = QByteArray())
        : m_path(QFile::encodeName(path)), m_content(content) {
        m_ok = ::mkfifo(m_path.constData(), 0600) == 0;
        if (!m_ok)
            return;
        // A handle that opens nothing (and makes no open event).
        m_handle = ::open(m_path.constData(), O_PATH | O_CLOEXEC);
        m_watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        m_ok =
            m_handle >= 0 && m_watch >= 0 && ::inotify_add_watch(m_watch, m_path.constData(), IN_OPEN) >= 0;
        m_writer = std::thread([this] { write(); });
    }
    ~ScratchFifo() {
        if (m_writer.joinable()) {
            // Our own reader lets the writer's open through, should no one else have.
            const int reader = openOwn(O_RDONLY);
            m_writer.join();
            if (reader >= 0)
                ::close(reader);
        }
        if (m_standBy >= 0)
            ::close(m_standBy);
        if (m_watch >= 0)
            ::close(m_watch);
        if (m_handle >= 0) {
            // Only our own FIFO goes, whatever has its name now.
            struct stat named {};
            struct stat own {};
            if (::fstat(m_handle, &own) == 0 && ::lstat(m_path.constData(), &named) == 0 &&
                named.st_ino == own.st_ino && named.st_dev == own.st_dev)
                ::unlink(m_path.constData());
            ::close(m_handle);
        }
    }
    ScratchFifo(const ScratchFifo&) = delete;
    ScratchFifo& operator=(const ScratchFifo&) = delete;

    bool ok() const { return m_ok; }

    // Whether anything opened the FIFO so far. Its writer gets through only once a reader is there, so
    // any open at all means that a reader came.
    bool opened() {
        alignas(struct inotify_event) char events[4096];
        for (;;) {
            const ssize_t n = ::read(m_watch, events, sizeof events);
            if (n <= 0)
                break;
            m_opened = true;
        }
        return m_opened;
    }

private:
    // The FIFO itself, not its name; a reader's open does not wait.
    int openOwn(int flags) const {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_handle);
        return ::open(self.constData(), flags | O_CLOEXEC | (flags == O_RDONLY ? O_NONBLOCK : 0));
    }
    void write() {
        // A reader that has gone before the write must not end the test program with SIGPIPE.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        const int descriptor = openOwn(O_WRONLY);
        if (descriptor < 0)
            return;
        if (!m_content.isEmpty() && ::write(descriptor, m_content.constData(), m_content.size()) < 0) {
            const struct timespec none {};
            sigtimedwait(&pipeSignal, nullptr, &none);
        }
        ::close(descriptor);
        m_standBy = openOwn(O_RDONLY);
    }

    QByteArray m_path;
    QByteArray m_content;
    bool m_ok = false;
    bool m_opened = false;
    int m_watch = -1;
    int m_handle = -1;
    int m_standBy = -1;
    std::thread m_writer;
};

} // namespace ZorivanLorix

#pragma once
// Swaps a file for a FIFO at the very moment something opens it: the open that is watched gets the file,
// and any later open of the same name meets the FIFO. This shows without timing whether code that opened
// a file goes on through that open or opens the name again (a FIFO would then hold it for good). It asks
// the kernel to hold each open of the file until it has answered (fanotify's permission events), which
// needs the right to watch files as the administrator: available() is false where that is not given.

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

namespace ZorivanLorix {
namespace harness {

class SwapAtOpen {
public:
    explicit SwapAtOpen(const std::string& path) : m_path(path) {
        m_group = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_CLOEXEC);
        if (m_group < 0)
            return;
        if (::fanotify_mark(m_group, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, path.c_str()) != 0) {
            ::close(m_group);
            m_group = -1;
            return;
        }
        m_thread = std::thread([this] { answer(); });
    }
    ~SwapAtOpen() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_group >= 0)
            ::close(m_group);
    }
    SwapAtOpen(const SwapAtOpen&) = delete;
    SwapAtOpen& operator=(const SwapAtOpen&) = delete;

    bool available() const { return m_group >= 0; }
    // How many opens of the watched file were seen (the first one swapped it).
    int opens() const { return m_opens; }

private:
    void answer() {
        char buffer[4096];
        while (!m_stop) {
            pollfd ready{m_group, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            const ssize_t length = ::read(m_group, buffer, sizeof buffer);
            if (length <= 0)
                continue;
            auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
            ssize_t left = length;
            for (; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                if (m_opens++ == 0)
                    swapForFifo();
                fanotify_response response{event->fd, FAN_ALLOW};
                if (::write(m_group, &response, sizeof response) < 0)
                    std::perror("fanotify answer");
                if (event->fd >= 0)
                    ::close(event->fd);
            }
        }
    }
    void swapForFifo() {
        const std::string fifo = m_path + ".swap-fifo";
        ::unlink(fifo.c_str());
        if (::mkfifo(fifo.c_str(), 0600) == 0)
            ::rename(fifo.c_str(), m_path.c_str());
    }

    std::string m_path;
    int m_group = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_opens{0};
    std::thread m_thread;
};

} // namespace harness
} // namespace ZorivanLorix

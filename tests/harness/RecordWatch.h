#pragma once
// Watches a run's pending-action record while the run changes the device's folders. The kernel queues
// every change below the watched folders in the order it happened (inotify); read after the run, the queue
// tells whether the record was on the device, whole, at each moment something else changed there: where a
// process killed at that moment would have left the device. No timing: nothing is read while the run
// works.

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace ZorivanLorix {
namespace harness {

class RecordWatch {
public:
    // `record`: the record's native path, on the device and whole when the watch starts. `folders`: the
    // device's folders, each watched with every folder below it. `writtenUnder`: the name beside the
    // record that a new record is written under before it takes the record's name; what happens to it is
    // the record's own writing, not a change of the device.
    RecordWatch(const std::filesystem::path& record, const std::vector<std::filesystem::path>& folders,
                const std::string& writtenUnder = std::string())
        : m_recordFolder(record.parent_path().lexically_normal().string()),
          m_recordName(record.filename().string()), m_besideName(writtenUnder),
          m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        for (const std::filesystem::path& folder : folders) {
            watch(folder);
            std::error_code error;
            for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
                 !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
                if (it->is_directory(error) && !it->is_symlink(error))
                    watch(it->path());
            }
        }
    }
    ~RecordWatch() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RecordWatch(const RecordWatch&) = delete;
    RecordWatch& operator=(const RecordWatch&) = delete;

    struct Verdict {
        bool watched = false; // every folder is watched and the queue was read whole
        int removals = 0;     // entries other than the record removed from the watched folders
        // The changes made while the record was missing or being written, in their order.
        std::vector<std::string> unguarded;
    };

    // Replays the queue of everything that changed since the watch began.
    Verdict verdict() {
        Verdict result;
        result.watched = m_fd >= 0 && m_complete;
        bool whole = true;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            if (length <= 0) {
                if (length < 0 && errno != EAGAIN)
                    result.watched = false;
                break;
            }
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW)
                    result.watched = false;
                const auto folder = m_folders.find(event->wd);
                if (folder == m_folders.end() || event->len == 0)
                    continue;
                const std::string name = event->name;
                if (folder->second == m_recordFolder && name == m_recordName) {
                    if (event->mask & (IN_DELETE | IN_MOVED_FROM | IN_CREATE | IN_MODIFY))
                        whole = false;
                    if (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO))
                        whole = true;
                    continue;
                }
                if (folder->second == m_recordFolder && !m_besideName.empty() && name == m_besideName)
                    continue;
                if (event->mask & (IN_DELETE | IN_MOVED_FROM))
                    ++result.removals;
                if (!whole)
                    result.unguarded.push_back(kindOf(event->mask) + " " + folder->second + "/" + name);
            }
        }
        return result;
    }

private:
    static constexpr std::uint32_t kChanges =
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE;

    void watch(const std::filesystem::path& folder) {
        const int wd = m_fd < 0 ? -1 : ::inotify_add_watch(m_fd, folder.c_str(), kChanges | IN_ONLYDIR);
        if (wd < 0)
            m_complete = false;
        else
            m_folders[wd] = folder.lexically_normal().string();
    }
    static std::string kindOf(std::uint32_t mask) {
        if (mask & IN_DELETE)
            return "removed";
        if (mask & IN_MOVED_FROM)
            return "moved away";
        if (mask & (IN_CREATE | IN_MOVED_TO))
            return "made";
        return "written";
    }

    std::string m_recordFolder;
    std::string m_recordName;
    std::string m_besideName;
    int m_fd;
    bool m_complete = true;
    std::map<int, std::string> m_folders;
};

} // namespace harness
} // namespace ZorivanLorix

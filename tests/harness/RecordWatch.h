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
    // device's folders, each watched with every folder below it. What happens beside the record to the
    // work files a new record is written under before it takes the record's name ("<record>.<number>
    // .lorixpart") is the record's own writing, not a change of the device.
    RecordWatch(const std::filesystem::path& record, const std::vector<std::filesystem::path>& folders)
        : m_recordFolder(record.parent_path().lexically_normal().string()),
          m_recordName(record.filename().string()), m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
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
        // How often the record's name itself was removed or moved away: a moment with no record at all,
        // however short (a new record renamed over it replaces it without one).
        int recordTakenAway = 0;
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
                    if (event->mask & (IN_DELETE | IN_MOVED_FROM))
                        ++result.recordTakenAway;
                    if (event->mask & (IN_DELETE | IN_MOVED_FROM | IN_CREATE | IN_MODIFY))
                        whole = false;
                    if (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO))
                        whole = true;
                    continue;
                }
                if (folder->second == m_recordFolder && isRecordWorkName(name))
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
    bool isRecordWorkName(const std::string& name) const {
        const std::string start = m_recordName + ".";
        const std::string end = ".lorixpart";
        if (name.size() <= start.size() + end.size() || name.compare(0, start.size(), start) != 0 ||
            name.compare(name.size() - end.size(), end.size(), end) != 0)
            return false;
        const std::string number = name.substr(start.size(), name.size() - start.size() - end.size());
        return number.find_first_not_of("0123456789") == std::string::npos;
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
    int m_fd;
    bool m_complete = true;
    std::map<int, std::string> m_folders;
};

} // namespace harness
} // namespace ZorivanLorix

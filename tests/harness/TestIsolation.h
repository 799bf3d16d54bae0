#pragma once
// What a test process takes of the machine's shared names as its own, so that nothing else on the machine
// (another test run beside it, a program an earlier run left behind) answers in its place: a segment
// scope and a port nobody answers on; and the environment a test changes, put back for the tests after it.

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <netinet/in.h>
#include <optional>
#include <random>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ZorivanLorix {
namespace harness {

// A LORIX_SEGMENT_SCOPE for this process: `kind`, the process id, which tells it from the runs beside it,
// and a random part, which tells it from a program an earlier process of the same id left running (ids
// come round again within minutes on a busy machine). At most 32 letters, digits and "_" for a kind of up
// to 8 letters, as the scope must be.
inline std::string freshSegmentScope(const std::string& kind) {
    std::random_device random;
    const unsigned part = random();
    char text[9];
    std::snprintf(text, sizeof text, "%08x", part);
    return kind + std::to_string(::getpid()) + "_" + text;
}

// A port on 127.0.0.1 where a connection is refused: bound by this process for its whole run and never
// listened on. A port bound and released again could meanwhile be taken by any other program.
inline int closedPort() {
    static const int port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof(address);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return 0;
        return int(ntohs(address.sin_port));
    }();
    return port;
}

// Environment variables as they were when it was made, put back when it goes: a test that points TMP
// into a tree it removes leaves the tests after it (in any order) the TMP they were started with.
class SavedVariables {
public:
    SavedVariables(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~SavedVariables() {
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    SavedVariables(const SavedVariables&) = delete;
    SavedVariables& operator=(const SavedVariables&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace harness
} // namespace ZorivanLorix

#pragma once
// One run of a local stand-in server (tests/fakes/<script>.py) for one test, ended with it. The server
// prints the port it listens on (127.0.0.1) as its first line.

#include <string>
#include <sys/types.h>
#include <vector>

namespace ZorivanLorix {
namespace harness {

class FakeServer {
public:
    FakeServer() = default;
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;
    ~FakeServer() { stop(); }

    // Starts tests/fakes/<script> with the arguments (no shell) and reads the port it prints.
    bool start(const std::string& script, const std::vector<std::string>& arguments);
    void stop();
    int port() const { return m_port; }
    std::string address(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    pid_t m_pid = -1;
    int m_port = 0;
    int m_output = -1;
};

} // namespace harness
} // namespace ZorivanLorix

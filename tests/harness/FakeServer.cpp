#include "tests/harness/FakeServer.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ZorivanLorix {
namespace harness {

bool FakeServer::start(const std::string& script, const std::vector<std::string>& arguments) {
    int output[2];
    // Kept from the programs the test starts later, which would hold the server's output open.
    if (::pipe2(output, O_CLOEXEC) != 0)
        return false;
    std::vector<std::string> argv = {LORIX_PYTHON, std::string(LORIX_SOURCE_DIR) + "/tests/fakes/" + script};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(output[1], 1);
        ::close(output[0]);
        ::close(output[1]);
        std::vector<char*> raw;
        for (std::string& a : argv)
            raw.push_back(a.data());
        raw.push_back(nullptr);
        ::execv(LORIX_PYTHON, raw.data());
        ::_exit(127);
    }
    ::close(output[1]);
    std::string line;
    char c;
    while (::read(output[0], &c, 1) == 1 && c != '\n')
        line += c;
    // The reading end stays open while the server runs: a later line of its own would otherwise end it.
    m_output = output[0];
    m_port = std::atoi(line.c_str());
    return m_port > 0;
}

void FakeServer::stop() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
    if (m_output >= 0)
        ::close(m_output);
    m_output = -1;
}

} // namespace harness
} // namespace ZorivanLorix

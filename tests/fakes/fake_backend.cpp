// A stand-in for LorixCLI that the GUI's tests start in its place (copied to bin/LorixCLI of a program
// tree). It records what it was given and then plays a script:
//   LORIX_FAKE_BACKEND_RECORD  folder that receives "arguments" (one per line), "decoded" (the decoded
//                              last argument) and "command.xml" (the segment's text at start)
//   LORIX_FAKE_BACKEND_SCRIPT  file of lines, run in order:
//       sleep <ms>             wait
//       await <path>           wait until the file exists (the test opens this gate once what it checks
//                              while the back end runs has been seen); gives up after two minutes
//       write <text>           store the rest of the line in the segment (lock taken as the GUI does)
//       exit <code>            end with this exit code
//       signal <number>        end by this signal
// Without a script it ends with 0. The segment is the one the first argument field names, under the
// per-user object name both programs use.

#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/shared_memory_object.hpp>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/Platform.h"
#include "platform/SharedSegmentLayout.h"

namespace ipc = boost::interprocess;
using namespace ZorivanLorix;

namespace {

std::string decodeBase64(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        const std::size_t index = alphabet.find(c);
        if (index == std::string::npos)
            continue;
        value = (value << 6) | static_cast<unsigned>(index);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((value >> bits) & 0xFF));
        }
    }
    return out;
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The segment's text area, lock taken for the copy.
class Segment {
public:
    explicit Segment(const std::string& name) {
        ipc::shared_memory_object object(ipc::open_only, platform::segmentObjectName(name).c_str(),
                                         ipc::read_write);
        m_region = ipc::mapped_region(object, ipc::read_write);
    }
    std::string read() {
        segment::acquire(lock());
        const char* area = text();
        const void* nul = std::memchr(area, '\0', segment::kTextAreaSize);
        std::string result(area, nul ? static_cast<const char*>(nul) - area : segment::kTextAreaSize);
        segment::release(lock());
        return result;
    }
    void write(const std::string& document) {
        if (document.size() + 1 > segment::kTextAreaSize)
            return;
        segment::acquire(lock());
        std::memcpy(text(), document.c_str(), document.size() + 1);
        segment::release(lock());
    }

private:
    segment::LockWord* lock() { return static_cast<segment::LockWord*>(m_region.get_address()); }
    char* text() { return static_cast<char*>(m_region.get_address()) + segment::kLockSize; }
    ipc::mapped_region m_region;
};

} // namespace

int main(int argc, char** argv) {
    const char* recordFolder = std::getenv("LORIX_FAKE_BACKEND_RECORD");
    const char* scriptPath = std::getenv("LORIX_FAKE_BACKEND_SCRIPT");
    const std::string record = recordFolder ? recordFolder : "";

    std::string arguments;
    for (int i = 1; i < argc; ++i)
        arguments += std::string(argv[i]) + "\n";
    const std::string decoded = argc > 1 ? decodeBase64(argv[argc - 1]) : std::string();
    const std::string segmentName = decoded.substr(0, decoded.find('|'));

    std::string command;
    try {
        command = Segment(segmentName).read();
    } catch (const ipc::interprocess_exception&) {
        command = "(no segment)";
    }
    if (!record.empty()) {
        writeFile(record + "/arguments", arguments);
        writeFile(record + "/decoded", decoded);
        writeFile(record + "/command.xml", command);
    }

    std::ifstream script(scriptPath ? scriptPath : "");
    std::string line;
    while (std::getline(script, line)) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        std::string rest;
        std::getline(words, rest);
        if (!rest.empty() && rest[0] == ' ')
            rest.erase(0, 1);
        if (verb == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(rest.c_str())));
        } else if (verb == "await") {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
            while (::access(rest.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } else if (verb == "write") {
            try {
                Segment(segmentName).write(rest);
            } catch (const ipc::interprocess_exception&) {
            }
        } else if (verb == "exit") {
            return std::atoi(rest.c_str());
        } else if (verb == "signal") {
            ::kill(::getpid(), std::atoi(rest.c_str()));
            ::pause();
        }
    }
    return 0;
}

// Platform.h's "Program, installer values, environment", "Per-user names" and "Power, error mode, message
// box, time": the program's folders, the temp rule, the segments' names, the clock, and the Windows calls
// that do little here.

#include "platform/Platform.h"

#include "platform/PathText.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <random>
#include <sys/random.h>
#include <sys/stat.h>
#include <thread>
#include <tinyxml2.h>
#include <unistd.h>

namespace ZorivanLorix {
namespace platform {

using namespace detail;

namespace {

constexpr std::uint32_t kContinuous = 0x80000000u; // ES_CONTINUOUS

std::atomic<std::uint32_t> executionState{kContinuous};
std::atomic<unsigned> errorMode{0};

} // namespace

std::string programPath() {
    return readLink("/proc/self/exe");
}

std::string programFolder() {
    std::string overridden = env("LORIX_PROGRAM_DIR");
    if (!overridden.empty()) {
        return normalAbsolute(overridden);
    }
    std::string path = programPath();
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// LORIX_ETC_DIR lets tests point at their own installer values.
std::string etcFolder() {
    std::string overridden = env("LORIX_ETC_DIR");
    if (!overridden.empty()) {
        return overridden;
    }
    std::string folder = programFolder();
    return folder.empty() ? std::string() : normalAbsolute(folder + "/../etc/Lorix");
}

std::string installerValue(const std::string& name) {
    const std::string folder = etcFolder();
    if (name.empty() || folder.empty()) {
        return std::string();
    }
    const std::string file = folder + "/registry.xml";
    tinyxml2::XMLDocument document(true, tinyxml2::COLLAPSE_WHITESPACE);
    if (document.LoadFile(file.c_str()) != tinyxml2::XML_SUCCESS || !document.RootElement()) {
        return std::string();
    }
    const tinyxml2::XMLElement* element = document.RootElement()->FirstChildElement(name.c_str());
    const char* text = element ? element->GetText() : nullptr;
    return text ? std::string(text) : std::string();
}

std::string environmentVariable(const std::string& name) {
    return name.empty() ? std::string() : env(name.c_str());
}

std::string tempFolder() {
    for (const char* name : {"TMP", "TMPDIR", "XDG_RUNTIME_DIR"}) {
        std::string value = env(name);
        if (!value.empty()) {
            return value;
        }
    }
    return userTempFolder("/tmp");
}

std::string userTempFolder(const std::string& parent) {
    const std::string folder = parent + "/lorix-" + std::to_string(userId());
    return makePrivateFolder(folder) ? folder : std::string();
}

bool makePrivateFolder(const std::string& native) {
    if (native.empty()) {
        return false;
    }
    // Made private from the start, so nobody else can slip anything in between creation and use.
    if (::mkdir(native.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    // A link or another user's folder there could be planted to catch our files: never follow it.
    struct stat status {};
    if (::lstat(native.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != userId()) {
        return false;
    }
    return (status.st_mode & 07777) == 0700 || ::chmod(native.c_str(), 0700) == 0;
}

unsigned userId() {
    return static_cast<unsigned>(::geteuid());
}

std::string segmentObjectName(const std::string& name) {
    std::string object = "/" + name + "-" + std::to_string(userId());
    const char* scope = std::getenv("LORIX_SEGMENT_SCOPE");
    if (scope == nullptr || *scope == '\0' || std::strlen(scope) > 32)
        return object;
    for (const char* c = scope; *c != '\0'; ++c) {
        if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_')
            return object;
    }
    return object + "-" + scope;
}

// Linux has no keep-awake request a console program could make without a desktop session, so the
// request is only remembered, to answer the previous state as callers expect.
std::uint32_t setExecutionState(std::uint32_t flags) {
    std::uint32_t previous = executionState.exchange(flags);
    return previous != 0 ? previous : kContinuous;
}

// No system error boxes exist to suppress; the mode is remembered for the answer.
unsigned setErrorMode(unsigned mode) {
    return errorMode.exchange(mode);
}

void showErrorBox(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "%s\n%s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
}

std::int64_t monotonicMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::uint32_t tickCount() {
    return static_cast<std::uint32_t>(monotonicMilliseconds());
}

void sleepMilliseconds(unsigned ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

namespace {

std::mutex g_scriptedMutex;
std::deque<std::uint64_t> g_scripted;

} // namespace

void setRandomNumbersForTests(std::vector<std::uint64_t> numbers) {
    std::lock_guard<std::mutex> hold(g_scriptedMutex);
    g_scripted.assign(numbers.begin(), numbers.end());
}

std::uint64_t randomNumber() {
    {
        std::lock_guard<std::mutex> hold(g_scriptedMutex);
        if (!g_scripted.empty()) {
            const std::uint64_t scripted = g_scripted.front();
            g_scripted.pop_front();
            return scripted;
        }
    }
    std::uint64_t number = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&number);
    std::size_t got = 0;
    while (got < sizeof number) {
        const ssize_t read = ::getrandom(bytes + got, sizeof number - got, 0);
        if (read > 0)
            got += static_cast<std::size_t>(read);
        else if (read == 0 || errno != EINTR)
            break;
    }
    if (got == sizeof number)
        return number;
    // A kernel without the call: the library's source, which reads the system's.
    try {
        std::random_device device;
        return (std::uint64_t(device()) << 32) ^ device();
    } catch (const std::exception&) {
        return number ^ std::uint64_t(monotonicMilliseconds()) ^ (std::uint64_t(::getpid()) << 40);
    }
}

} // namespace platform
} // namespace ZorivanLorix

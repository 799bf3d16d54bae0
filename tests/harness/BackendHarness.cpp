/*
 * Runs the command line program as a child process in a temporary folder tree and hands tests its
 * output, exit state and log. BackendRun writes the command document to a file or a shared memory
 * segment, packs the paths into one base64 argument and passes it to runProgram, which collects
 * both output streams and splits standard output into documents. The same call can limit or kill
 * the child, or start it through a launcher such as strace or setpriv. Further helpers find a
 * particular system call in a strace log, summarise XML answers and read or write the locked
 * segment.
 */
#include "tests/harness/BackendHarness.h"

#include "platform/Platform.h"
#include "tests/support/SimulationFile.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/permissions.hpp>
#include <boost/interprocess/shared_memory_object.hpp>
#include <thread>
#include <tinyxml2.h>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace fs = std::filesystem;

namespace ZorivanLorix {
namespace harness {

// ---- Files ----

TempTree::TempTree(const std::string& prefix) {
    // mkdtemp() replaces the six X's in place, so it needs a writable buffer, and afterwards the
    // same string holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temp folder");
    m_root = pattern;
}

TempTree::~TempTree() {
    // A destructor must not throw, so the error code overload is used and a folder that cannot be
    // removed is left behind.
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
}

// Missing parents are made too, and a folder that is already there is no error.
std::string TempTree::makeFolder(const std::string& relative) const {
    const std::string full = path(relative);
    fs::create_directories(full);
    return full;
}

std::string TempTree::writeFile(const std::string& relative, const std::string& content) const {
    const std::string full = path(relative);
    writeFileAt(full, content);
    return full;
}

// True for regular files, also through a link; a folder, a missing path or one that cannot be
// examined gives false instead of an exception.
bool fileExists(const std::string& path) {
    std::error_code ignored;
    return fs::is_regular_file(path, ignored);
}

// A file that cannot be opened gives an empty string, just as an empty file does; use fileExists()
// where the difference matters.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::string();
    // Read at its size in one go: the tests compare whole devices and backups of many megabytes, which
    // a stream growing by copies would spend most of a busy machine's time on.
    std::string content;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // The size is 0 for files that don't report one and -1 when the position cannot be told; both
    // are left to the streaming read below.
    if (size > 0) {
        content.resize(static_cast<std::size_t>(size));
        in.read(&content[0], size);
        // Cuts the string to what really arrived, in case the file shrank after its size was
        // taken.
        content.resize(static_cast<std::size_t>(in.gcount()));
    }
    // What a file without a size (such as one of /proc) or one that grew meanwhile holds beyond it.
    in.clear();
    // With nothing left to copy, the insertion sets the fail bit of this local stream, which does
    // no harm: its text is then empty.
    std::ostringstream rest;
    rest << in.rdbuf();
    content += rest.str();
    return content;
}

// Makes the missing parent folders first, then replaces whatever the file held.
void writeFileAt(const std::string& path, const std::string& content) {
    const fs::path target(path);
    if (target.has_parent_path())
        fs::create_directories(target.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

// ---- Encodings ----

std::string base64(const std::string& bytes) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Writing the test as i + 2 < size avoids subtracting from an unsigned size, which would wrap
    // for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // Three bytes become one 24-bit number, cut into four 6-bit indexes: "Man" is 0x4D616E,
        // giving 19, 22, 5 and 46, so "TWFu". The casts keep bytes above 127 from being
        // sign-extended into the other bits.
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // One byte left over: its 8 bits fill two characters, the second padded with zero bits, so "M"
    // gives "TQ==".
    if (i + 1 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        // Two bytes left over: 16 bits fill three characters, so "Ma" gives "TWE=".
        const unsigned v =
            (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Joins three or four fields with "|" in a fixed order. Without a log path there is no fourth
// field at all, whereas an empty path would still add its separator.
std::string encodeArgument(const std::string& source, const std::string& tempRoot,
                           const std::string& backupRoot, const std::optional<std::string>& logPath) {
    std::string text = source + "|" + tempRoot + "|" + backupRoot;
    if (logPath)
        text += "|" + *logPath;
    return base64(text);
}

// ---- Command documents ----

using simulationfile::escaped;

// Names of commands and values of parameters are escaped, but a parameter's name is written as the
// element name, so it must be a valid XML name. The order of commands and parameters is kept.
std::string commandDocument(const std::vector<Command>& commands) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CommandSequence>\n";
    for (const Command& command : commands) {
        out << "    <Command CommandName=\"" << escaped(command.name) << "\">\n";
        for (const auto& parameter : command.parameters)
            out << "        <" << parameter.first << ">" << escaped(parameter.second) << "</"
                << parameter.first << ">\n";
        out << "    </Command>\n";
    }
    out << "</CommandSequence>\n";
    return out.str();
}

// ---- Running a program ----

namespace {
// Builds the child's environment from this process's own. Every name in `changes` is first left
// out of the inherited entries and then added back if its value is not empty, so {"TMPDIR", ""}
// removes the variable and no name comes out twice through a change.
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        if (changes.count(name) == 0)
            result.push_back(text);
    }
    for (const auto& change : changes) {
        if (!change.second.empty())
            result.push_back(change.first + "=" + change.second);
    }
    return result;
}

// Each document ends with a NUL. Text after the last NUL is not a finished document and is left
// out: "a\0b" gives just "a". The full text stays available in the result's output.
std::vector<std::string> splitDocuments(const std::string& output) {
    std::vector<std::string> documents;
    std::size_t start = 0;
    for (;;) {
        const std::size_t nul = output.find('\0', start);
        if (nul == std::string::npos)
            break;
        std::string chunk = output.substr(start, nul - start);
        // The device walk's plain trace may precede a document.
        const std::size_t xml = chunk.find("<?xml");
        if (xml != std::string::npos)
            chunk = chunk.substr(xml);
        documents.push_back(chunk);
        start = nul + 1;
    }
    return documents;
}
} // namespace

ProcessResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment, int timeoutSeconds) {
    return runProgram(program, arguments, environment, ChildFaults(), timeoutSeconds);
}

namespace {
// stat() follows links, so a link whose target is gone counts as missing.
bool pathExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}
} // namespace

// Starts the child, reads both streams until they close or time runs out, then reaps it. Throws if
// the pipes or the process cannot be made; a child that fails, is killed or times out is reported
// in the result instead.
ProcessResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment, const ChildFaults& faults,
                         int timeoutSeconds) {
    ProcessResult result;
    int outPipe[2];
    int errPipe[2];
    // O_CLOEXEC keeps the original pipe ends out of the started program. The copies dup2 makes on
    // descriptors 1 and 2 lose that flag and stay open there.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    std::vector<std::string> argvText;
    argvText.push_back(program);
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    // The pointers are taken once argvText is complete, because a later push_back could move the
    // strings. Both vectors must live until the child has started; the same goes for the
    // environment below.
    std::vector<char*> argv;
    for (std::string& argument : argvText)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText = environmentWith(environment);
    std::vector<char*> envp;
    for (std::string& entry : envText)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t child = 0;
    int spawned = 0;
    // A negative limit means none. All strings and arrays for the child are already built, so the
    // forked branch needs no allocation.
    if (faults.fileSizeLimit < 0 && faults.addressSpaceLimit < 0) {
        spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    } else {
        // posix_spawn cannot set a resource limit: fork, and only async-signal-safe calls until exec.
        const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        child = ::fork();
        if (child == 0) {
            struct rlimit limit;
            limit.rlim_cur = static_cast<rlim_t>(faults.fileSizeLimit);
            limit.rlim_max = static_cast<rlim_t>(faults.fileSizeLimit);
            struct rlimit memory;
            memory.rlim_cur = static_cast<rlim_t>(faults.addressSpaceLimit);
            memory.rlim_max = static_cast<rlim_t>(faults.addressSpaceLimit);
            ::signal(SIGXFSZ, SIG_IGN);
            // Ignoring SIGXFSZ survives exec, so a write beyond the file size limit fails with
            // EFBIG instead of killing the program. A negative limit, cast above to a huge number,
            // is not applied, as each setrlimit call is guarded by its own test.
            if ((faults.fileSizeLimit >= 0 && ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ||
                (faults.addressSpaceLimit >= 0 && ::setrlimit(RLIMIT_AS, &memory) != 0) ||
                ::dup2(outPipe[1], STDOUT_FILENO) < 0 || ::dup2(errPipe[1], STDERR_FILENO) < 0 ||
                ::dup2(devNull, STDIN_FILENO) < 0)
                ::_exit(127);
            ::execve(program.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        if (devNull >= 0)
            ::close(devNull);
        // This tells only whether the fork worked. A program that cannot be executed on this path
        // shows up as exit code 127, not as an exception.
        spawned = child < 0 ? errno : 0;
    }
    // The parent then closes its copies of the write ends: while it held them, the read ends would
    // not report end of file and the loop below would run until the timeout.
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (spawned != 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(spawned));
    }

    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + std::chrono::seconds(timeoutSeconds);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.output, &result.errorOutput};
    int openCount = 2;
    // The loop ends when both pipes reach end of file, not when the child exits. A descendant that
    // inherited the pipes and still runs can therefore keep it going up to the deadline.
    while (openCount > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // What was read so far stays in the result, and the status taken below then normally shows
        // the kill.
        if (left.count() <= 0) {
            ::kill(child, SIGKILL);
            result.timedOut = true;
            break;
        }
        const bool watching = !faults.killWhenMissing.empty() || !faults.killWhenFile.empty() ||
                              faults.killAfterMilliseconds >= 0;
        // After this kill the loop goes on, so output already in the pipes is still collected; the
        // flag keeps the signal from being sent again. Time counts from just after the start, and
        // any one of the three conditions is enough.
        if (watching && !result.killed &&
            ((faults.killAfterMilliseconds >= 0 &&
              std::chrono::steady_clock::now() - started >=
                  std::chrono::milliseconds(faults.killAfterMilliseconds)) ||
             (!faults.killWhenMissing.empty() && !pathExists(faults.killWhenMissing)) ||
             (!faults.killWhenFile.empty() &&
              readFile(faults.killWhenFile).find(faults.killText) != std::string::npos))) {
            ::kill(child, SIGKILL);
            result.killed = true;
        }
        // A file appearing or vanishing does not wake poll(), so while watching it waits 2 ms at
        // most before the conditions are looked at again. Otherwise it sleeps until there is
        // output or the deadline.
        const int wait =
            watching ? std::min(2, static_cast<int>(left.count())) : static_cast<int>(left.count());
        const int ready = ::poll(fds, 2, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        for (int k = 0; k < 2; ++k) {
            // A closed stream has descriptor -1, which poll() skips. A hang-up is handled by
            // reading too, since data may still be waiting in the pipe.
            if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[65536];
            const ssize_t got = ::read(fds[k].fd, buffer, sizeof buffer);
            if (got > 0) {
                // Both streams are drained side by side, so a child filling one pipe cannot block
                // while the parent waits on the other.
                sinks[k]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[k].fd);
                fds[k].fd = -1;
                --openCount;
            }
        }
    }
    // Descriptors are still open here only when the timeout left the loop early.
    for (pollfd& fd : fds) {
        if (fd.fd >= 0)
            ::close(fd.fd);
    }
    int status = 0;
    // Reaps the child so that no zombie stays, and repeats when a signal interrupts the wait.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signaled = true;
        // Follows the shell's convention: SIGKILL, signal 9, gives 137. As a program may also exit
        // with 137 itself, `signaled` tells the two apart.
        result.exitCode = 128 + WTERMSIG(status);
    }
    result.documents = splitDocuments(result.output);
    return result;
}

// Returns the words to put before a command line, or nothing when strace is missing or may not
// trace here; callers have to handle the empty list. The first executable candidate decides, and a
// failed probe does not go on to the next.
std::vector<std::string> straceLauncher(const std::vector<std::string>& options, const std::string& log) {
    for (const char* candidate : {"/usr/bin/strace", "/bin/strace", "/usr/local/bin/strace"}) {
        if (::access(candidate, X_OK) != 0)
            continue;
        // A trace of a program that surely runs shows whether ptrace is allowed here.
        const ProcessResult probe =
            runProgram(candidate, {"-f", "-o", "/dev/null", "/bin/true"}, {}, ChildFaults(), 30);
        if (probe.signaled || probe.exitCode != 0)
            return {};
        // The leak check of a sanitizer build needs ptrace itself, which a traced program cannot have.
        std::vector<std::string> launcher = {candidate, "-f", "-o", log, "-E", "ASAN_OPTIONS=detect_leaks=0"};
        // The caller's options come last, so they still stand before the program's path, which is
        // appended after the launcher.
        launcher.insert(launcher.end(), options.begin(), options.end());
        return launcher;
    }
    return {};
}

// The user's number also serves as the group number, and the other groups are dropped. Empty when
// setpriv is not installed.
std::vector<std::string> userLauncher(uid_t user) {
    for (const char* setpriv : {"/usr/bin/setpriv", "/bin/setpriv"}) {
        if (::access(setpriv, X_OK) == 0) {
            const std::string id = std::to_string(user);
            return {setpriv, "--reuid=" + id, "--regid=" + id, "--clear-groups"};
        }
    }
    return {};
}

// Gives the root and everything below it to the owner, with the same number as group. lchown()
// changes a link itself, so targets outside the tree keep their owner.
bool handTreeTo(const std::string& root, uid_t owner) {
    bool handed = ::lchown(root.c_str(), owner, owner) == 0;
    std::error_code fault;
    // The lchown() stands before "&& handed", so one failure does not stop the remaining entries
    // from being handed over; a failure of the walk itself ends it and makes the result false.
    for (auto it = std::filesystem::recursive_directory_iterator(root, fault);
         !fault && it != std::filesystem::recursive_directory_iterator(); it.increment(fault))
        handed = ::lchown(it->path().c_str(), owner, owner) == 0 && handed;
    return handed && !fault;
}

namespace {
// A call's line in a trace strace wrote with -f: "<thread> <name>(<arguments>...", finished on its line or
// "<unfinished ...>". A "<... name resumed>" line ends a call counted at its start; signals and exits are no
// calls. strace pads a short thread number with spaces.
struct CallLine {
    std::string thread;
    std::string name;
    std::size_t open = 0; // where the arguments' parenthesis is
};

// Lower-case letters, digits and underscores only, which rejects the "<...", "+++" and "---" that
// open strace's other lines.
bool isCallName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
               c == '_';
    });
}

// In "77  write(3, ..." the first space is at 2, the name starts at 4 and the parenthesis is at 9,
// giving thread "77" and name "write". `call` may be partly changed when the result is false.
bool callLine(const std::string& line, CallLine& call) {
    const std::size_t space = line.find(' ');
    const std::size_t start = line.find_first_not_of(' ', space);
    const std::size_t open = line.find('(', start);
    // The searches above may already have started from npos; they then find nothing and return
    // npos as well, so testing all three here is enough.
    if (space == std::string::npos || start == std::string::npos || open == std::string::npos)
        return false;
    call.name = line.substr(start, open - start);
    if (!isCallName(call.name))
        return false;
    call.thread = line.substr(0, space);
    call.open = open;
    return true;
}

// A "<... name resumed>" line: its thread and the call's name.
bool resumedLine(const std::string& line, std::string& thread, std::string& name) {
    const std::size_t space = line.find(' ');
    const std::size_t start = line.find("<... ", space);
    const std::size_t end = line.find(" resumed>", start);
    if (space == std::string::npos || start == std::string::npos || end == std::string::npos)
        return false;
    thread = line.substr(0, space);
    // The 5 is the length of "<... ": from "77 <... write resumed>) = 5" this takes "write".
    name = line.substr(start + 5, end - start - 5);
    return isCallName(name);
}

// What a call answered (the number after its line's last " = "), or -1 when it failed or did not end.
long long answerOf(const std::string& line) {
    // Searches from the end, because the data a call shows may itself contain ") = ".
    const std::size_t equals = line.rfind(") = ");
    if (equals == std::string::npos)
        return -1;
    const char* text = line.c_str() + equals + 4;
    char* end = nullptr;
    const long long answer = std::strtoll(text, &end, 10);
    // Without digits strtoll() leaves `end` where it began, as with the "?" strace prints for a
    // call that did not return.
    return end == text ? -1 : answer;
}

// The path of the descriptor that is a call's argument `index` (from 0), as -y shows it ("5</path>"), or
// nothing when that argument is none. A descriptor's path runs to the '>' that ends the argument.
std::string descriptorPath(const std::string& line, std::size_t open, int index) {
    // Walks argument by argument: in "copy_file_range(4</a>, NULL, 5</b>, ..." index 2 passes the
    // descriptor 4 and the NULL and gives "/b".
    std::size_t at = open + 1;
    for (int argument = 0;; ++argument) {
        const std::size_t digits = line.find_first_not_of("0123456789", at);
        const bool descriptor = digits != std::string::npos && digits > at && line[digits] == '<';
        std::size_t end = std::string::npos;
        if (descriptor) {
            // A path may contain '>' itself, so only one followed by a comma, a closing
            // parenthesis or the end of the line counts: "5</a>b>, " gives "/a>b".
            for (end = line.find('>', digits); end != std::string::npos; end = line.find('>', end + 1))
                if (end + 1 == line.size() || line[end + 1] == ',' || line[end + 1] == ')')
                    break;
            if (end == std::string::npos)
                return std::string();
            if (argument == index)
                return line.substr(digits + 1, end - digits - 1);
            ++end;
        } else if (argument == index) {
            return std::string();
        } else {
            // An argument that is no descriptor is taken to end at the next ", ", so those before
            // the wanted one must not contain that text themselves.
            end = line.find(", ", at);
        }
        // Anything but ", " here means the arguments end before the wanted one is reached.
        if (end == std::string::npos || line.compare(end, 2, ", ") != 0)
            return std::string();
        at = end + 2;
    }
}
} // namespace

// Comma-separated, as strace's trace= filter takes it. firstWriteInto() must know which argument
// is the written side for each call listed here.
const char* const kWritingCalls = "write,writev,pwrite64,pwritev,pwritev2,copy_file_range,sendfile,splice";

// Finds the first call whose line holds all the texts, and its number, from 1, among the calls of
// that name in that thread. Non-matching calls count too: if a thread's second write is the first
// to match, the number is 2. An empty result means none matched.
TracedCall tracedCallWith(const std::string& log, const std::vector<std::string>& texts) {
    std::ifstream in(log);
    std::map<std::pair<std::string, std::string>, int> calls; // (thread, system call) -> calls seen
    for (std::string line; std::getline(in, line);) {
        CallLine call;
        if (!callLine(line, call))
            continue;
        const int number = ++calls[{call.thread, call.name}];
        if (std::all_of(texts.begin(), texts.end(),
                        [&](const std::string& text) { return line.find(text) != std::string::npos; }))
            return {call.name, number};
    }
    return {};
}

TracedCall lastTracedCall(const std::string& log, const std::vector<std::string>& texts) {
    std::ifstream in(log);
    std::map<std::pair<std::string, std::string>, int> calls; // (thread, system call) -> calls seen
    TracedCall last;
    for (std::string line; std::getline(in, line);) {
        CallLine call;
        if (!callLine(line, call))
            continue;
        const int number = ++calls[{call.thread, call.name}];
        // Each call line replaces the result, so it is filled only if the log's very last call
        // matches; a later call of any thread, matching or not, overwrites an earlier match.
        last = std::all_of(texts.begin(), texts.end(),
                           [&](const std::string& text) { return line.find(text) != std::string::npos; })
                   ? TracedCall{call.name, number}
                   : TracedCall{};
    }
    return last;
}

// Finds the first call that really wrote at least one byte into a file whose path holds all the
// texts. Failed calls and those that answered 0 are passed over but still counted.
TracedCall firstWriteInto(const std::string& log, const std::vector<std::string>& texts) {
    std::ifstream in(log);
    std::map<std::pair<std::string, std::string>, int> calls; // (thread, system call) -> calls seen
    std::map<std::string, TracedCall> unfinished;             // thread -> its write into the file
    const auto wrote = [](const std::string& line) { return answerOf(line) > 0; };
    for (std::string line; std::getline(in, line);) {
        std::string thread, name;
        if (resumedLine(line, thread, name)) {
            // A split call gets its answer on the resumed line but keeps the number from its
            // start. When writes of two threads overlap, the one whose answer comes first in the
            // log is returned.
            const auto it = unfinished.find(thread);
            if (it != unfinished.end() && it->second.name == name && wrote(line))
                return it->second;
            // A thread is in one call at a time, so its pending entry is used up by this line
            // whether or not it wrote.
            unfinished.erase(thread);
            continue;
        }
        CallLine call;
        if (!callLine(line, call))
            continue;
        const int number = ++calls[{call.thread, call.name}];
        // The written side: the output descriptor of a copy, the first argument of the others.
        const int written = call.name == "copy_file_range" || call.name == "splice" ? 2 : 0;
        const std::string path = descriptorPath(line, call.open, written);
        // The angle brackets let a text pin an end of the path: "/data>" matches a path ending in
        // "/data", but not "/data/x".
        if (path.empty() || !std::all_of(texts.begin(), texts.end(), [&](const std::string& text) {
                return ("<" + path + ">").find(text) != std::string::npos;
            }))
            continue;
        if (line.find("<unfinished ...>") != std::string::npos)
            unfinished[call.thread] = {call.name, number};
        else if (wrote(line))
            return {call.name, number};
    }
    return {};
}

// LORIX_BIN_DIR has to be defined by the build as a string literal.
std::string lorixCliPath() {
    return std::string(LORIX_BIN_DIR) + "/LorixCLI";
}

// ---- Documents ----

XmlSummary::XmlSummary(const std::string& text) {
    // Keeps the root's name and its direct children; deeper levels are not recorded. For empty or
    // malformed text, or a document without a root element, it returns before anything is filled
    // in.
    tinyxml2::XMLDocument document(true, tinyxml2::COLLAPSE_WHITESPACE);
    if (text.empty() || document.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS)
        return;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root)
        return;
    m_valid = true;
    m_root = root->Name();
    for (const tinyxml2::XMLElement* child = root->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        Child entry;
        entry.name = child->Name();
        // GetText() returns null for an element that does not begin with text, and a string cannot
        // be built from null.
        entry.text = child->GetText() ? child->GetText() : "";
        for (const tinyxml2::XMLAttribute* a = child->FirstAttribute(); a; a = a->Next())
            entry.attributes[a->Name()] = a->Value();
        m_children.push_back(entry);
    }
}

bool XmlSummary::has(const std::string& name) const {
    for (const Child& child : m_children) {
        if (child.name == name)
            return true;
    }
    return false;
}

// The first child of that name wins. A missing child and an empty one both give an empty string;
// has() tells them apart.
std::string XmlSummary::text(const std::string& name) const {
    for (const Child& child : m_children) {
        if (child.name == name)
            return child.text;
    }
    return std::string();
}

int XmlSummary::stat() const {
    // -99 stands for a missing "stat" element. Text that is not a number gives 0, as atoi() does.
    return has("stat") ? std::atoi(text("stat").c_str()) : -99;
}

std::vector<std::string> XmlSummary::childNames() const {
    std::vector<std::string> names;
    for (const Child& child : m_children)
        names.push_back(child.name);
    return names;
}

// ---- The segment ----

namespace {
namespace ipc = boost::interprocess;
// The layout both programs share: a 32-bit lock word, then the NUL-terminated text.
const std::size_t kLockBytes = 4;
// 8 * 1024 * 1024 bytes, the closing NUL included, so the longest text is 8388607 bytes.
const std::size_t kTextBytes = 8388608;

// The word lies at the very start of the mapping, in memory both processes see, so an atomic
// change made by one is visible to the other.
std::atomic<std::uint32_t>* lockWord(ipc::mapped_region& region) {
    return reinterpret_cast<std::atomic<std::uint32_t>*>(region.get_address());
}

void takeLock(std::atomic<std::uint32_t>* lock) {
    for (;;) {
        // A failed exchange stores the value it found in `expected`, so it must be set to 0 again
        // on every round; otherwise the next try could succeed on a lock somebody else holds.
        // There is no time limit on the waiting.
        std::uint32_t expected = 0;
        if (lock->compare_exchange_strong(expected, 1))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void dropLock(std::atomic<std::uint32_t>* lock) {
    std::uint32_t expected = 1;
    // Changes 1 to 0 and leaves any other value as it is.
    lock->compare_exchange_strong(expected, 0);
}
} // namespace

// Replaces any segment of that name with a new one holding the text. False when the text with its
// NUL does not fit, or when any step on the shared memory throws.
bool createSegment(const std::string& name, const std::string& text) {
    if (text.size() + 1 > kTextBytes)
        return false;
    try {
        const std::string object = platform::segmentObjectName(name);
        // A leftover of the same name would make the create_only below fail.
        ipc::shared_memory_object::remove(object.c_str());
        ipc::shared_memory_object segment(ipc::create_only, object.c_str(), ipc::read_write,
                                          ipc::permissions(0600));
        // A new object has no size until this, and the added bytes read as zero, so the lock word
        // starts out free for takeLock().
        segment.truncate(static_cast<ipc::offset_t>(kLockBytes + kTextBytes));
        ipc::mapped_region region(segment, ipc::read_write);
        takeLock(lockWord(region));
        std::memcpy(static_cast<char*>(region.get_address()) + kLockBytes, text.c_str(), text.size() + 1);
        dropLock(lockWord(region));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Returns the text up to its first NUL, or nothing when the segment is missing or too small for
// the layout.
std::optional<std::string> readSegment(const std::string& name) {
    try {
        // Write access is needed even for reading, because taking the lock changes the segment.
        ipc::shared_memory_object segment(ipc::open_only, platform::segmentObjectName(name).c_str(),
                                          ipc::read_write);
        ipc::mapped_region region(segment, ipc::read_write);
        if (region.get_size() < kLockBytes + kTextBytes)
            return std::nullopt;
        takeLock(lockWord(region));
        const char* area = static_cast<const char*>(region.get_address()) + kLockBytes;
        const void* nul = std::memchr(area, '\0', kTextBytes);
        // If no NUL is found, the whole text area is taken, so the read stays inside the mapping.
        std::string text(area, nul ? static_cast<const char*>(nul) - area : kTextBytes);
        dropLock(lockWord(region));
        return text;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Swallows exceptions because it is also called from a destructor, in runSharedMemoryMode().
void removeSegment(const std::string& name) {
    try {
        ipc::shared_memory_object::remove(platform::segmentObjectName(name).c_str());
    } catch (const std::exception&) {
    }
}

// ---- One back-end run ----

BackendRun::BackendRun(const TempTree& tree) : m_tree(tree) {
    tree.makeFolder("tmp");
    tree.makeFolder("config");
    tree.makeFolder("usertemp");
    tree.makeFolder("backup");
}

// Has to come before the run it is meant for, as environment() hands the program this path in
// LORIX_PLATFORM; while the path is empty, the variable is removed instead.
void BackendRun::setSimulation(const Simulation& simulation) {
    m_simulationPath = m_tree.path("simulation.xml");
    simulation.write(m_simulationPath);
}

// Starts with an empty log, discarding an earlier one. From then on the runs pass its path as the
// fourth field of the argument.
std::string BackendRun::enableLog() {
    m_logPath = m_tree.writeFile("log/LorixCLI_log.xml", "");
    return m_logPath;
}

std::map<std::string, std::string> BackendRun::environment() const {
    // The empty TMPDIR drops an inherited one, so the child sees just the TMP given here.
    return {{"TMP", tmpFolder()},
            {"TMPDIR", ""},
            {"XDG_CONFIG_HOME", m_tree.path("config")},
            {"LORIX_PLATFORM", m_simulationPath}};
}

ProcessResult BackendRun::runFileMode(const std::string& commandXml) {
    const std::string commands = m_tree.writeFile("commands.xml", commandXml);
    std::optional<std::string> log;
    if (!m_logPath.empty())
        log = m_logPath;
    return runWithArguments({encodeArgument(commands, userTempRoot(), backupRoot(), log)});
}

ProcessResult BackendRun::runFileMode(const std::string& commandXml, const ChildFaults& faults) {
    const std::string commands = m_tree.writeFile("commands.xml", commandXml);
    std::optional<std::string> log;
    if (!m_logPath.empty())
        log = m_logPath;
    const std::string argument = encodeArgument(commands, userTempRoot(), backupRoot(), log);
    if (faults.launcher.empty())
        return runProgram(lorixCliPath(), {argument}, environment(), faults);
    // With a launcher, its first word becomes the program, and its other words, the real program
    // and the argument follow. Limits and kills from `faults` then apply to the process started,
    // which is the launcher.
    std::vector<std::string> arguments(faults.launcher.begin() + 1, faults.launcher.end());
    arguments.push_back(lorixCliPath());
    arguments.push_back(argument);
    return runProgram(faults.launcher.front(), arguments, environment(), faults);
}

ProcessResult BackendRun::runWithArguments(const std::vector<std::string>& arguments) {
    return runProgram(lorixCliPath(), arguments, environment());
}

ProcessResult BackendRun::runSharedMemoryMode(const std::string& commandXml, std::string& segmentText) {
    static int runs = 0;
    // Process id and a running number keep the names of parallel test processes and of successive
    // runs apart.
    const std::string name = "lorix-harness-" + std::to_string(::getpid()) + "-" + std::to_string(++runs);
    // Removes the segment on every way out, including the exceptions thrown below.
    struct Removal {
        std::string name;
        ~Removal() { removeSegment(name); }
    } removal{name};
    if (!createSegment(name, commandXml))
        throw std::runtime_error("cannot create the segment " + name);
    std::optional<std::string> log;
    if (!m_logPath.empty())
        log = m_logPath;
    ProcessResult result = runWithArguments({encodeArgument(name, userTempRoot(), backupRoot(), log)});
    // Read before `removal` goes out of scope. A segment that can no longer be read gives an empty
    // text.
    segmentText = readSegment(name).value_or(std::string());
    return result;
}

std::vector<std::string> BackendRun::logEntries() const {
    std::vector<std::string> entries;
    tinyxml2::XMLDocument document;
    const std::string text = log();
    if (text.empty() || document.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS)
        return entries;
    const tinyxml2::XMLElement* root = document.RootElement();
    for (const tinyxml2::XMLElement* e = root ? root->FirstChildElement() : nullptr; e;
         e = e->NextSiblingElement())
        entries.push_back(e->GetText() ? e->GetText() : "");
    return entries;
}

} // namespace harness
} // namespace ZorivanLorix

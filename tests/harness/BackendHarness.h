#pragma once
// Black-box helpers for tests that run the real LorixCLI: a temp tree removed at the end, simulation
// files for drives and the device tree, command documents, the encoded argument, running the program
// without a shell, and reading the status, answer and log files it leaves.
//
// Deliberately independent of the back end's own helpers (its own base64, its own XML reading), so
// that a fault in those cannot hide itself in the tests.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/SimulationFile.h"

namespace ZorivanLorix {
namespace harness {

// ---- Files ----

// A fresh folder under the system temp folder, removed with everything in it at the end.
class TempTree {
public:
    explicit TempTree(const std::string& prefix = "lorix-test");
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return m_root; }
    std::string path(const std::string& relative) const { return m_root + "/" + relative; }
    // Both make missing parents and answer the full path.
    std::string makeFolder(const std::string& relative) const;
    std::string writeFile(const std::string& relative, const std::string& content) const;

private:
    std::string m_root;
};

bool fileExists(const std::string& path);
// The file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);
void writeFileAt(const std::string& path, const std::string& content);

// ---- Encodings ----

std::string base64(const std::string& bytes);
// The back end's argument: base64 of "source|tempRoot|backupRoot" and, when given, "|log".
std::string encodeArgument(const std::string& source, const std::string& tempRoot,
                           const std::string& backupRoot,
                           const std::optional<std::string>& logPath = std::nullopt);

// ---- Simulation file (LORIX_PLATFORM): tests/support/SimulationFile.h ----

// ---- Command documents ----

struct Command {
    std::string name;
    std::vector<std::pair<std::string, std::string>> parameters; // element name, text (already encoded)
};
std::string commandDocument(const std::vector<Command>& commands);

// ---- Running a program ----

struct ProcessResult {
    int exitCode = -1;       // 0..255 as the shell sees it (the back end's -1 is 255)
    bool signaled = false;   // ended by a signal (a crash)
    bool timedOut = false;   // killed by the harness after the time limit
    bool killed = false;     // killed by the harness on a ChildFaults condition
    std::string output;      // standard output, raw
    std::string errorOutput; // standard error
    std::vector<std::string>
        documents; // standard output split at NUL bytes (text after the last NUL dropped)
};

// Runs the program with exactly these arguments (no shell) and the current environment changed by
// `environment` (an empty value removes the variable). Both outputs are drained while it runs.
// A call in a trace that strace wrote with -f: its system call's name, and which of its thread's calls
// of that system call it was (from 1), as an injection's when=N counts them. Other threads' calls, and
// calls of other system calls, do not count.
struct TracedCall {
    std::string name;
    int number = 0; // 0: no line matched
};
// The first call in `log` whose line holds every one of `texts`.
TracedCall tracedCallWith(const std::string& log, const std::vector<std::string>& texts);
// The last call in `log` when its line holds every one of `texts`; none otherwise. A run killed at a call
// ends its trace with that call.
TracedCall lastTracedCall(const std::string& log, const std::vector<std::string>& texts);
// The system calls that can write bytes into a file, for strace's "-e trace=".
extern const char* const kWritingCalls;
// The first call in `log` (written with -f -y) that wrote bytes into a file: a call of kWritingCalls whose
// written descriptor's path, as -y shows it ("<path>"), holds every one of `texts`, and which wrote at
// least a byte (a copy the kernel declines, for one, writes none).
TracedCall firstWriteInto(const std::string& log, const std::vector<std::string>& texts);
ProcessResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment, int timeoutSeconds = 120);

// Faults a run is put under, all without privilege.
struct ChildFaults {
    // RLIMIT_FSIZE of the child: no file it writes grows beyond this many bytes (a full disk). With
    // SIGXFSZ ignored in the child, such a write fails with EFBIG instead of ending the program.
    long long fileSizeLimit = -1; // -1: no limit
    // The child is killed (SIGKILL) as soon as this path no longer exists (checked every few
    // milliseconds).
    std::string killWhenMissing;
    // The child is killed as soon as the file at killWhenFile holds killText.
    std::string killWhenFile;
    std::string killText;
    // The child is killed this many milliseconds after it was started.
    int killAfterMilliseconds = -1;
    // RLIMIT_AS of the child: its memory cannot grow beyond this many bytes.
    long long addressSpaceLimit = -1; // -1: no limit
    // The program runs under this launcher (its full path first, then its arguments; the program and
    // its own arguments follow), such as a tracer that injects faults at chosen system calls.
    std::vector<std::string> launcher;
};

// The launcher that runs a program under strace with these options (output to `log`), or nothing when
// strace is missing or cannot trace here (as in a container without ptrace): tests then skip.
std::vector<std::string> straceLauncher(const std::vector<std::string>& options, const std::string& log);
// The launcher that runs a program as the user `user` (and the group of that number, no other groups), or
// nothing when setpriv is missing: tests then skip.
std::vector<std::string> userLauncher(uid_t user);
// A child run as `user` (userLauncher), with no fault of its own.
inline ChildFaults asUser(uid_t user) {
    ChildFaults faults;
    faults.launcher = userLauncher(user);
    return faults;
}
// Hands the tree at `root` and every entry below it (links themselves, not what they lead to) to the user
// and group `owner`; false when one entry could not be handed over.
bool handTreeTo(const std::string& root, uid_t owner);
ProcessResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment, const ChildFaults& faults,
                         int timeoutSeconds = 120);

std::string lorixCliPath();

// ---- Documents the back end leaves ----

class XmlSummary {
public:
    XmlSummary() = default;
    explicit XmlSummary(const std::string& text);
    bool valid() const { return m_valid; }
    const std::string& rootName() const { return m_root; }
    // Direct children of the root in document order: name, text, attributes.
    struct Child {
        std::string name;
        std::string text;
        std::map<std::string, std::string> attributes;
    };
    std::vector<Child> children() const { return m_children; }
    bool has(const std::string& name) const;
    std::string text(const std::string& name) const; // the first child of that name, or empty

    // The status document's parts.
    int stat() const;
    std::string description(int index) const { return text("description" + std::to_string(index)); }
    std::string exitCode() const { return text("exitCode"); }
    std::vector<std::string> childNames() const;

private:
    bool m_valid = false;
    std::string m_root;
    std::vector<Child> m_children;
};

// ---- The shared-memory segment, as the GUI handles it ----

// Creates (replacing a stale one) the segment with this text; false when that fails.
bool createSegment(const std::string& name, const std::string& text);
// The text the segment holds, or nothing when there is no such segment.
std::optional<std::string> readSegment(const std::string& name);
void removeSegment(const std::string& name);

// ---- One back-end run in a temp tree ----

// Folders: tree/tmp (TMP), tree/config (XDG_CONFIG_HOME), tree/usertemp and tree/backup (the argument's
// temp and backup roots). File mode writes status and answers to tree/tmp/ZORIVANLorix_tmp.
class BackendRun {
public:
    explicit BackendRun(const TempTree& tree);

    void setSimulation(const Simulation& simulation);
    // Creates the empty log file the GUI would create and passes it as the fourth field.
    std::string enableLog();

    std::string tmpFolder() const { return m_tree.path("tmp"); }
    std::string workFolder() const { return tmpFolder() + "/ZORIVANLorix_tmp"; }
    std::string userTempRoot() const { return m_tree.path("usertemp"); }
    std::string backupRoot() const { return m_tree.path("backup"); }
    std::string logPath() const { return m_logPath; }
    std::map<std::string, std::string> environment() const;

    // Writes the command document to tree/commands.xml and runs the back end in file mode.
    ProcessResult runFileMode(const std::string& commandXml);
    // The same under faults.
    ProcessResult runFileMode(const std::string& commandXml, const ChildFaults& faults);
    // Runs with exactly these arguments.
    ProcessResult runWithArguments(const std::vector<std::string>& arguments);
    // The GUI's way: puts the command document into a new segment of a name unique to this run, runs
    // the back end with that name, and keeps what the segment holds at the end in `segmentText`. The
    // segment is removed afterwards.
    ProcessResult runSharedMemoryMode(const std::string& commandXml, std::string& segmentText);

    XmlSummary status() const { return XmlSummary(readFile(workFolder() + "/ud_LorixCLI.xml")); }
    XmlSummary answer(const std::string& rootName) const {
        return XmlSummary(readFile(workFolder() + "/ud_" + rootName + ".xml"));
    }
    std::string log() const { return m_logPath.empty() ? std::string() : readFile(m_logPath); }
    // The texts of the log's entries in order.
    std::vector<std::string> logEntries() const;

private:
    const TempTree& m_tree;
    std::string m_simulationPath;
    std::string m_logPath;
};

} // namespace harness
} // namespace ZorivanLorix

// Counting the running copies of a program (only the user's own, of the same scope) over a process
// table of the test's own, the machine's and the simulation's, and ending a process by name.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <optional>

#include "gui/core/ProcessList.h"
#include "platform/Platform.h"
#include "platform/Simulation.h"

namespace fs = std::filesystem;

namespace ZorivanLorix {
namespace {

// A process table of our own: one folder per process, its executable a link (as the kernel shows it),
// its effective user in "status" and its environment in "environ" (by default this test's user and
// scope).
class ProcessTable {
public:
    struct Process {
        std::string pid;
        std::string executable;
        std::optional<unsigned> user = platform::userId();
        std::optional<std::string> environment = ownEnvironment();
    };
    void add(const Process& process) {
        const fs::path folder = fs::path(m_root.path().toStdString()) / process.pid;
        fs::create_directories(folder);
        if (!process.executable.empty())
            fs::create_symlink(process.executable, folder / "exe");
        std::ofstream(folder / "comm") << fs::path(process.executable).filename().string() << "\n";
        if (process.user) {
            std::ofstream(folder / "status")
                << "Name:\tx\nUmask:\t0022\nUid:\t" << *process.user + 7 << "\t" << *process.user << "\t"
                << *process.user << "\t" << *process.user << "\nGid:\t0\t0\t0\t0\n";
        }
        if (process.environment)
            std::ofstream(folder / "environ", std::ios::binary) << *process.environment;
    }
    std::string root() const { return m_root.path().toStdString(); }
    static std::string ownEnvironment() {
        const QByteArray scope = qgetenv("LORIX_SEGMENT_SCOPE");
        return std::string("PATH=/usr/bin\0", 14) +
               (scope.isEmpty() ? std::string() : "LORIX_SEGMENT_SCOPE=" + scope.toStdString() + '\0') +
               std::string("HOME=/home/x\0", 13);
    }

private:
    QTemporaryDir m_root;
};

TEST(ProcessListTest, CountsReadableCopiesByNameWithoutCase) {
    const struct {
        const char* what;
        std::vector<ProcessTable::Process> processes;
        int expected;
    } cases[] = {
        {"itself only", {{"10", "/usr/bin/Lorix"}, {"11", "/usr/bin/bash"}}, 1},
        {"another copy", {{"10", "/usr/bin/Lorix"}, {"12", "/opt/other/Lorix"}}, 2},
        {"another case", {{"10", "/usr/bin/Lorix"}, {"12", "/opt/LORIX"}}, 2},
        {"another name", {{"10", "/usr/bin/Lorix"}, {"12", "/usr/bin/LorixCLI"}}, 1},
        // Another user's process: its executable cannot be read, only its short name.
        {"unreadable entry", {{"10", "/usr/bin/Lorix"}, {"13", "", std::nullopt, std::nullopt}}, 1},
    };
    for (const auto& c : cases) {
        ProcessTable table;
        for (const ProcessTable::Process& process : c.processes)
            table.add(process);
        if (c.processes.back().executable.empty())
            std::ofstream(table.root() + "/13/comm") << "Lorix\n";
        EXPECT_EQ(countProcessesByName(L"Lorix", table.root()), c.expected) << c.what;
    }
    EXPECT_EQ(countProcessesByName(L"Lorix", "/nonexistent/proc"), -1);
}

// Only the user's own copies under the same scope count: a copy that root can see of another user, or
// one of another test run (another scope), or one whose user or environment cannot be read, is no
// second copy.
TEST(ProcessListTest, OnlyTheUsersOwnCopiesOfTheSameScopeCount) {
    const std::string scope = "scope_a";
    const std::string scoped = std::string("A=1\0LORIX_SEGMENT_SCOPE=", 24) + scope + std::string("\0", 1);
    const std::string otherScope = std::string("LORIX_SEGMENT_SCOPE=scope_b\0", 28);
    const std::string unscoped = std::string("A=1\0", 4);
    const unsigned me = platform::userId();
    const struct {
        const char* what;
        const char* ownScope;
        ProcessTable::Process other;
        int expected;
    } cases[] = {
        {"same user, same scope", "scope_a", {"12", "/opt/Lorix", me, scoped}, 2},
        {"another user, same scope", "scope_a", {"12", "/opt/Lorix", me + 1, scoped}, 1},
        {"same user, another scope", "scope_a", {"12", "/opt/Lorix", me, otherScope}, 1},
        {"same user, no scope beside a scoped run", "scope_a", {"12", "/opt/Lorix", me, unscoped}, 1},
        {"same user, both unscoped", "", {"12", "/opt/Lorix", me, unscoped}, 2},
        {"another user, both unscoped", "", {"12", "/opt/Lorix", me + 1, unscoped}, 1},
        {"a scoped copy beside the user's real program", "", {"12", "/opt/Lorix", me, scoped}, 1},
        // A scope the segments would not take is no scope for the count either.
        {"unusable scope counts as none",
         "",
         {"12", "/opt/Lorix", me, std::string("LORIX_SEGMENT_SCOPE=a-b\0", 24)},
         2},
        {"user unreadable", "", {"12", "/opt/Lorix", std::nullopt, unscoped}, 1},
        {"environment unreadable", "", {"12", "/opt/Lorix", me, std::nullopt}, 1},
    };
    const QByteArray saved = qgetenv("LORIX_SEGMENT_SCOPE");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qputenv("LORIX_SEGMENT_SCOPE", c.ownScope);
        ProcessTable table;
        table.add({"10", "/usr/bin/Lorix", me, *c.ownScope ? scoped : unscoped});
        table.add(c.other);
        EXPECT_EQ(countProcessesByName(L"Lorix", table.root()), c.expected);
    }
    qputenv("LORIX_SEGMENT_SCOPE", saved);
}

// Only for a copy that hangs: each wait below ends with the event it waits for.
constexpr int kHangMs = 120000;

// A copy of the shell under the file name `program`, started with `environment` and left waiting for its
// input to end. QProcess reports the start as soon as the exec is under way, before the kernel has laid
// out the new program's environment (a read of it then finds nothing); the shell's first line comes from
// its own code, so once it is read the process shows under its name with its whole environment.
bool startRunningCopy(QProcess& process, const QString& program, const QProcessEnvironment& environment) {
    process.setProcessEnvironment(environment);
    process.start(program, {QStringLiteral("-c"), QStringLiteral("echo running; read line")});
    if (!process.waitForStarted(kHangMs))
        return false;
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(kHangMs))
            return false;
    }
    return process.readLine() == "running\n";
}

// Ends a copy started by startRunningCopy.
void endRunningCopy(QProcess& process) {
    process.closeWriteChannel();
    if (!process.waitForFinished(kHangMs))
        process.kill();
    process.waitForFinished();
}

// The same rule on the machine's own process list: a copy started under another scope is not counted,
// one under this test's scope is.
TEST(ProcessListTest, ARunningCopyOfAnotherScopeIsNotCounted) {
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("LorixScopeProbe"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sh"), program));
    const QByteArray saved = qgetenv("LORIX_SEGMENT_SCOPE");
    qputenv("LORIX_SEGMENT_SCOPE", "probe" + QByteArray::number(QCoreApplication::applicationPid()));
    const QString ownScope = QString::fromLatin1(qgetenv("LORIX_SEGMENT_SCOPE"));
    const auto scoped = [](const QString& scope) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LORIX_SEGMENT_SCOPE"), scope);
        return environment;
    };
    QProcess other;
    QProcess own;
    ASSERT_TRUE(startRunningCopy(other, program, scoped(ownScope + QStringLiteral("x"))));
    EXPECT_EQ(countProcessesByName(L"LorixScopeProbe"), 0);
    ASSERT_TRUE(startRunningCopy(own, program, scoped(ownScope)));
    EXPECT_EQ(countProcessesByName(L"LorixScopeProbe"), 1);
    qputenv("LORIX_SEGMENT_SCOPE", saved);
    endRunningCopy(other);
    endRunningCopy(own);
}

TEST(ProcessListTest, SimulatedProcessesCount) {
    QTemporaryDir folder;
    const QString sim = folder.filePath(QStringLiteral("sim.xml"));
    std::ofstream(sim.toStdString()) << "<platform><process name=\"Lorix\"/></platform>";
    ProcessTable table;
    table.add({"10", "/usr/bin/Lorix"});
    // The simulation is chosen once per process: choose again now, and again without it afterwards.
    qputenv("LORIX_PLATFORM", sim.toUtf8());
    platform::reloadForTests();
    const int count = countProcessesByName(L"lorix", table.root());
    qunsetenv("LORIX_PLATFORM");
    platform::reloadForTests();
    EXPECT_EQ(count, 2);
}

TEST(ProcessListTest, TerminateEndsOnlyAProcessOfThatName) {
    QTemporaryDir folder;
    const QString backend = folder.filePath(QStringLiteral("LorixCLI"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sh"), backend));
    QProcess other;
    other.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(other.waitForStarted(kHangMs));
    QProcess target;
    ASSERT_TRUE(startRunningCopy(target, backend, QProcessEnvironment::systemEnvironment()));

    EXPECT_EQ(terminateProcess(L"LorixCLI", other.processId()), 0);
    EXPECT_EQ(terminateProcess(L"LorixCLI", 0), 0);
    EXPECT_NE(terminateProcess(L"lorixcli", target.processId()), 0);
    ASSERT_TRUE(target.waitForFinished(kHangMs));
    EXPECT_EQ(target.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished();
}

} // namespace
} // namespace ZorivanLorix

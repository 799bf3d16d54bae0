#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "gui/core/ProcessList.h"

namespace fs = std::filesystem;

namespace ZorivanLorix {
namespace {

// A process table of our own: one folder per process, its executable a link (as the kernel shows it).
class ProcessTable {
public:
    void add(const std::string& pid, const std::string& executable) {
        const fs::path folder = fs::path(m_root.path().toStdString()) / pid;
        fs::create_directories(folder);
        if (!executable.empty())
            fs::create_symlink(executable, folder / "exe");
        std::ofstream(folder / "comm") << fs::path(executable).filename().string() << "\n";
    }
    std::string root() const { return m_root.path().toStdString(); }

private:
    QTemporaryDir m_root;
};

TEST(ProcessListTest, CountsReadableCopiesByNameWithoutCase) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> processes;
        int expected;
    } cases[] = {
        {"itself only", {{"10", "/usr/bin/Lorix"}, {"11", "/usr/bin/bash"}}, 1},
        {"another copy", {{"10", "/usr/bin/Lorix"}, {"12", "/opt/other/Lorix"}}, 2},
        {"another case", {{"10", "/usr/bin/Lorix"}, {"12", "/opt/LORIX"}}, 2},
        {"another name", {{"10", "/usr/bin/Lorix"}, {"12", "/usr/bin/LorixCLI"}}, 1},
        // Another user's process: its executable cannot be read, only its short name.
        {"unreadable entry", {{"10", "/usr/bin/Lorix"}, {"13", ""}}, 1},
    };
    for (const auto& c : cases) {
        ProcessTable table;
        for (const auto& [pid, executable] : c.processes)
            table.add(pid, executable);
        if (c.processes.back().second.empty())
            std::ofstream(table.root() + "/13/comm") << "Lorix\n";
        EXPECT_EQ(countProcessesByName(L"Lorix", table.root()), c.expected) << c.what;
    }
    EXPECT_EQ(countProcessesByName(L"Lorix", "/nonexistent/proc"), -1);
}

TEST(ProcessListTest, SimulatedProcessesCount) {
    QTemporaryDir folder;
    const QString sim = folder.filePath(QStringLiteral("sim.xml"));
    std::ofstream(sim.toStdString()) << "<platform><process name=\"Lorix\"/></platform>";
    ProcessTable table;
    table.add("10", "/usr/bin/Lorix");
    qputenv("LORIX_PLATFORM", sim.toUtf8());
    const int count = countProcessesByName(L"lorix", table.root());
    qunsetenv("LORIX_PLATFORM");
    EXPECT_EQ(count, 2);
}

TEST(ProcessListTest, TerminateEndsOnlyAProcessOfThatName) {
    QTemporaryDir folder;
    const QString backend = folder.filePath(QStringLiteral("LorixCLI"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), backend));
    QProcess other;
    other.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    QProcess target;
    target.start(backend, {QStringLiteral("30")});
    ASSERT_TRUE(other.waitForStarted() && target.waitForStarted());

    EXPECT_EQ(terminateProcess(L"LorixCLI", other.processId()), 0);
    EXPECT_EQ(terminateProcess(L"LorixCLI", 0), 0);
    EXPECT_NE(terminateProcess(L"lorixcli", target.processId()), 0);
    ASSERT_TRUE(target.waitForFinished(5000));
    EXPECT_EQ(target.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished();
}

} // namespace
} // namespace ZorivanLorix

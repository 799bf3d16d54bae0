// The platform's system calls: installer values, program and etc folders, the temp folder, environment,
// segment names, the tick count, the keep-awake and error modes, the error box and the process list.
#include "PlatformFixture.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ZorivanLorix {
namespace {

using namespace platform;

class SystemTest : public testing_platform::PlatformFixture {};

TEST_F(SystemTest, InstallerValuesFromRegistryXml) {
    ::setenv("LORIX_ETC_DIR", path("etc").c_str(), 1);
    EXPECT_EQ(installerValue("Company"), ""); // no file

    writeFile("etc/registry.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<registry>\n"
                                  "    <Company>\n        ZORIVAN\n    </Company>\n"
                                  "    <Product>ZORIVAN lorix</Product>\n    <Version/>\n</registry>\n");
    EXPECT_EQ(etcFolder(), path("etc"));
    EXPECT_EQ(installerValue("Company"), "ZORIVAN");
    EXPECT_EQ(installerValue("Product"), "ZORIVAN lorix");
    EXPECT_EQ(installerValue("Version"), "");
    EXPECT_EQ(installerValue("Missing"), "");
    EXPECT_EQ(installerValue(""), "");

    writeFile("etc/registry.xml", "<registry><Company>ZORIVAN</Comp");
    EXPECT_EQ(installerValue("Company"), "");
}

TEST_F(SystemTest, ProgramAndEtcFolders) {
    ::unsetenv("LORIX_ETC_DIR");
    char buffer[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", buffer, sizeof buffer - 1), 0);
    EXPECT_EQ(programPath(), buffer);
    const std::string folder = programFolder();
    EXPECT_EQ(programPath(), folder + "/test_platform");
    // <program folder>/../etc/Lorix, written without the "..".
    EXPECT_EQ(etcFolder(), folder.substr(0, folder.rfind('/')) + "/etc/Lorix");
}

TEST_F(SystemTest, TempFolderRule) {
    // The last fallback is the user's own folder under /tmp, never /tmp itself.
    const std::string userTemp = "/tmp/lorix-" + std::to_string(::geteuid());
    struct Case {
        const char* tmp;
        const char* tmpdir;
        const char* runtime;
        std::string expected;
    };
    const Case cases[] = {
        {"/t1", "/t2", "/t3", "/t1"}, {"", "/t2", "/t3", "/t2"},        {nullptr, "/t2", "/t3", "/t2"},
        {nullptr, "", "/t3", "/t3"},  {nullptr, nullptr, "/t3", "/t3"}, {nullptr, nullptr, nullptr, userTemp},
        {"", "", "", userTemp},
    };
    for (const Case& c : cases) {
        const std::pair<const char*, const char*> variables[] = {
            {"TMP", c.tmp}, {"TMPDIR", c.tmpdir}, {"XDG_RUNTIME_DIR", c.runtime}};
        for (const auto& [name, value] : variables) {
            value ? ::setenv(name, value, 1) : ::unsetenv(name);
        }
        EXPECT_EQ(tempFolder(), c.expected);
    }
}

TEST_F(SystemTest, EnvironmentVariable) {
    ::setenv("LORIX_TEST_VALUE", "a b", 1);
    EXPECT_EQ(environmentVariable("LORIX_TEST_VALUE"), "a b");
    ::unsetenv("LORIX_TEST_VALUE");
    EXPECT_EQ(environmentVariable("LORIX_TEST_VALUE"), "");
    EXPECT_EQ(environmentVariable(""), "");
}

TEST_F(SystemTest, SegmentNamesCarryTheUserAndAScopeOnlyWhenItIsPlain) {
    const char* before = std::getenv("LORIX_SEGMENT_SCOPE");
    const std::string saved = before ? before : "";
    const std::string plain = "/Lorix_tmp-" + std::to_string(::geteuid());
    const struct {
        const char* scope;
        std::string object;
    } cases[] = {
        {nullptr, plain},
        {"", plain},
        {"test4711", plain + "-test4711"},
        {"a/b", plain},
        {"../x", plain},
        {"with space", plain},
        {"x123456789012345678901234567890123", plain}, // 34 characters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scope ? c.scope : "(unset)");
        if (c.scope)
            ::setenv("LORIX_SEGMENT_SCOPE", c.scope, 1);
        else
            ::unsetenv("LORIX_SEGMENT_SCOPE");
        EXPECT_EQ(segmentObjectName("Lorix_tmp"), c.object);
    }
    if (before)
        ::setenv("LORIX_SEGMENT_SCOPE", saved.c_str(), 1);
    else
        ::unsetenv("LORIX_SEGMENT_SCOPE");
}

TEST_F(SystemTest, TickCountIsTheMonotonicClockInMilliseconds) {
    const auto monotonicMilliseconds = [] {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                          static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
    };
    // Read between two readings of the clock, however long the machine keeps the test waiting.
    const std::uint32_t earliest = monotonicMilliseconds();
    const std::uint32_t before = tickCount();
    const std::uint32_t latest = monotonicMilliseconds();
    EXPECT_LE(before - earliest, latest - earliest); // unsigned differences, as callers take them
    sleepMilliseconds(30);
    const std::uint32_t elapsed = tickCount() - before;
    EXPECT_GE(elapsed, 30u);
    EXPECT_LT(elapsed, 5000u);
}

TEST_F(SystemTest, KeepAwakeAndErrorModeAnswerThePreviousState) {
    const std::uint32_t first = setExecutionState(0x80000041u);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(setExecutionState(0x80000000u), 0x80000041u);
    EXPECT_EQ(setExecutionState(0x80000000u), 0x80000000u);

    const unsigned mode = setErrorMode(1);
    EXPECT_EQ(setErrorMode(mode), 1u);
}

TEST_F(SystemTest, ErrorBoxGoesToStandardError) {
    ::testing::internal::CaptureStderr();
    showErrorBox("Lorix", "Wrong parameters");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Lorix\nWrong parameters\n");
}

TEST_F(SystemTest, RealProcessList) {
    const std::string self = programPath().substr(programPath().rfind('/') + 1);
    std::vector<std::string> names = processNames();
    EXPECT_NE(std::find(names.begin(), names.end(), self), names.end());
    std::string upper = self;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    EXPECT_TRUE(isProcessRunning(upper));
    EXPECT_FALSE(isProcessRunning("lorix_no_such_program"));
}

// Whether another program writes a file: only a descriptor open for writing or a shared writable mapping
// of that file, held by another process, counts; readers, private mappings, another file and this
// process's own descriptors do not.
TEST_F(SystemTest, AFileIsWrittenByAnotherProcessOnlyWhileOneHoldsItForWriting) {
    writeFile("f.bin", std::string(8192, 'f'));
    writeFile("other.bin", "other");
    const std::string file = path("f.bin");
    const struct {
        const char* what;
        std::string path;
        int flags;
        int mapping; // 0: none; else the mmap flags, the descriptor closed once mapped
        bool written;
    } rows[] = {
        {"nobody", "", 0, 0, false},
        {"a reader", file, O_RDONLY, 0, false},
        {"a writer", file, O_WRONLY, 0, true},
        {"an appending writer", file, O_WRONLY | O_APPEND, 0, true},
        {"a reader and writer", file, O_RDWR, 0, true},
        {"a writer of another file", path("other.bin"), O_RDWR, 0, false},
        {"a shared writable mapping", file, O_RDWR, MAP_SHARED, true},
        {"a private mapping", file, O_RDWR, MAP_PRIVATE, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t holder = ::fork();
        ASSERT_GE(holder, 0);
        if (holder == 0) {
            ::close(ready[0]);
            if (!row.path.empty()) {
                const int fd = ::open(row.path.c_str(), row.flags);
                if (fd < 0)
                    ::_exit(1);
                if (row.mapping != 0) {
                    if (::mmap(nullptr, 8192, PROT_READ | PROT_WRITE, row.mapping, fd, 0) == MAP_FAILED)
                        ::_exit(1);
                    ::close(fd);
                }
            }
            (void)!::write(ready[1], "h", 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        // This process's own descriptor is open for reading and writing: it is no other program's.
        const int own = ::open(file.c_str(), O_RDWR);
        ASSERT_GE(own, 0);
        EXPECT_EQ(writtenByAnotherProcess(own), row.written);
        ::close(own);
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
    }
}

// The search asks first through a lease on the caller's own descriptor: after it, whatever it answers, the
// descriptor's lease and the signal that tells of the lease's break are as the caller left them.
TEST_F(SystemTest, TheWriterSearchLeavesTheDescriptorsSignalAndLeaseAsTheyWere) {
    writeFile("f.bin", "f");
    const struct {
        const char* what;
        int flags;
        int signal; // 0: the system's default
        int lease;
    } rows[] = {
        {"the default signal, no lease", O_RDWR, 0, F_UNLCK},
        {"a signal of the caller's", O_RDWR, SIGRTMIN + 1, F_UNLCK},
        {"a read lease", O_RDONLY, SIGRTMIN + 1, F_RDLCK},
        {"a write lease", O_RDWR, SIGRTMIN + 1, F_WRLCK},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const int fd = ::open(path("f.bin").c_str(), row.flags | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::fcntl(fd, F_SETSIG, row.signal), 0);
        if (row.lease != F_UNLCK && ::fcntl(fd, F_SETLEASE, row.lease) != 0) {
            // Not every file system grants a lease, and only to the file's owner.
            ::close(fd);
            continue;
        }
        EXPECT_FALSE(writtenByAnotherProcess(fd));
        EXPECT_EQ(::fcntl(fd, F_GETSIG), row.signal);
        EXPECT_EQ(::fcntl(fd, F_GETLEASE), row.lease);
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        ::close(fd);
    }
}

} // namespace
} // namespace ZorivanLorix

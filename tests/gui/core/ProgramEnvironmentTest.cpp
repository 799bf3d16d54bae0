// What the program takes from its environment: the program folder, the wait, and the web engine's
// sandbox switch.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <cstdlib>

#include "gui/core/ProgramEnvironment.h"

namespace ZorivanLorix {
namespace {

// Each test sets or unsets an environment variable of the whole process, calls the function that
// reads or writes it, and unsets it at the end so that no value reaches the next test. The
// functions must therefore read the environment at each call: a cached value would fail the second
// half of a test.
TEST(ProgramEnvironmentTest, ProgramFolderFollowsLorixProgramDir) {
    ::unsetenv("LORIX_PROGRAM_DIR");
    EXPECT_EQ(programFolder(), QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section('/', 0, -2));
    ::setenv("LORIX_PROGRAM_DIR", "/opt/lorix-test/bin", 1);
    EXPECT_EQ(programFolder(), QStringLiteral("/opt/lorix-test/bin"));
    ::unsetenv("LORIX_PROGRAM_DIR");
}

TEST(ProgramEnvironmentTest, TimeoutTakesOnlyAPositiveWholeNumber) {
    const struct {
        const char* value;
        int expected;
    } cases[] = {{"1500", 1500}, {"0", 2000}, {"x", 2000}, {"-5", 2000}, {"", 2000}, {nullptr, 2000}};
    for (const auto& c : cases) {
        // A null value means unset, while "" is set but empty; both must give the fallback of
        // 2000.
        c.value ? ::setenv("LORIX_TIMEOUT_MS", c.value, 1) : ::unsetenv("LORIX_TIMEOUT_MS");
        EXPECT_EQ(timeoutMilliseconds(2000), c.expected) << (c.value ? c.value : "(unset)");
    }
    ::unsetenv("LORIX_TIMEOUT_MS");
}

TEST(ProgramEnvironmentTest, OnlyRootSwitchesTheWebEngineSandboxOff) {
    ::unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    prepareWebEngineEnvironment(1000);
    EXPECT_FALSE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
    // Zero, root's id, comes last because its call leaves the variable set.
    prepareWebEngineEnvironment(0);
    EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), QByteArray("1"));
    ::unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
}

} // namespace
} // namespace ZorivanLorix

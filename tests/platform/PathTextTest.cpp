// The platform layer's normal absolute form of a path.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "platform/PathText.h"

using ZorivanLorix::platform::detail::normalAbsolute;

namespace {

// Paths already in normal form come back as they are; every other form is brought to it, whichever way
// the function takes.
TEST(PathTextTest, NormalAbsoluteFormOfEveryShape) {
    struct Case {
        const char* path;
        const char* normal;
    };
    const Case cases[] = {
        {"/", "/"},
        {"/tmp/a/b.bin", "/tmp/a/b.bin"},
        {"/tmp/a/", "/tmp/a"},
        {"//tmp//a", "/tmp/a"},
        {"/tmp/./a", "/tmp/a"},
        {"/tmp/a/.", "/tmp/a"},
        {"/tmp/a/../b", "/tmp/b"},
        {"/tmp/a/..", "/tmp"},
        {"/..", "/"},
        {"/tmp/.hidden/..x/...", "/tmp/.hidden/..x/..."},
        {"/tmp/a.", "/tmp/a."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalAbsolute(c.path), c.normal) << c.path;

    char buffer[4096];
    ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
    const std::string here = buffer;
    EXPECT_EQ(normalAbsolute("x/y"), (here == "/" ? "" : here) + "/x/y");
}

} // namespace

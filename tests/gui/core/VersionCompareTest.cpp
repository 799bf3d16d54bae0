// The version comparison that decides whether the POI manager applies and whether a version is new.
#include <gtest/gtest.h>

#include "gui/core/VersionText.h"

namespace ZorivanLorix {
namespace {

TEST(VersionCompareTest, ComparesPartByPartAsNumbers) {
    const struct {
        const char* version;
        const char* reference;
        bool atLeast;
    } cases[] = {
        {"7.6.0", "7.6.0", true},   {"7.10.0", "7.6.0", true}, // a text comparison would say no
        {"7.5.9", "7.6.0", false},  {"8.0.0", "7.9.9", true},
        {"7.6.1", "7.6.10", false}, {"7.6", "7.6.0", false}, // different part counts
        {"8", "7.6.0", false},                               // no dot
        {"7.6.0", "7", false},      {"", "7.6.0", false},
        {"7.6", "7.6", true},     // a missing third part reads as 0
        {"7.x.0", "7.0.0", true}, // not a number reads as 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " against " + c.reference);
        EXPECT_EQ(isVersionAtLeast(QString::fromLatin1(c.version), QString::fromLatin1(c.reference)),
                  c.atLeast);
    }
}

} // namespace
} // namespace ZorivanLorix

// The dotted version comparison that decides, among others, whether a device's software is new enough
// for the POI manager.
#include <gtest/gtest.h>

#include "gui/core/VersionText.h"

namespace ZorivanLorix {
namespace {

TEST(VersionTextTest, IsVersionAtLeast) {
    const struct {
        const char* version;
        const char* reference;
        bool atLeast;
    } rows[] = {
        {"7.6.0", "7.6.0", true},
        {"7.5.9", "7.6.0", false},
        {"7.10.0", "7.6.0", true}, // numbers, not text: "10" after "6"
        {"7.6.1", "7.6.0", true},
        {"8.0.0", "7.6.0", true},
        {"6.99.99", "7.6.0", false},
        {"8.0.0", "7.9.9", true},
        {"7.6.1", "7.6.10", false},
        {"7.6.0", "7.10.0", false},
        // Two parts on both sides: the missing third part counts as 0 on both.
        {"7.6", "7.6", true},
        {"7.7", "7.6", true},
        {"7.5", "7.6", false},
        // Different part counts never compare.
        {"7.6", "7.6.0", false},
        {"7.6.0", "7.6", false},
        {"7.6.0.1", "7.6.0", false},
        // Parts after the third are not compared.
        {"7.6.0.1", "7.6.0.9", true},
        // Without a dot on either side.
        {"8", "7.6.0", false},
        {"", "7.6.0", false},
        {"7.6.0", "7", false},
        // A part that is no number reads as 0; empty parts count as parts.
        {"7.6.x", "7.6.0", true},
        {"7.x.9", "7.6.0", false},
        {"7.x.0", "7.0.0", true},
        {"7.6.", "7.6.0", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.version) + " vs " + row.reference);
        EXPECT_EQ(isVersionAtLeast(QString::fromLatin1(row.version), QString::fromLatin1(row.reference)),
                  row.atLeast);
    }
}

} // namespace
} // namespace ZorivanLorix

// The link opener opens web addresses only.
#include <gtest/gtest.h>

#include "gui/errors/LinkOpener.h"
#include "tests/support/gui/DesktopDouble.h"
#include "tests/support/gui/RecordingGuiLogger.h"

using namespace ZorivanLorix;

TEST(LinkOpenerTest, OpensWebAddressesAndRefusesEverythingElse) {
    struct Case {
        const char* link;
        const char* opened; // nullptr: refused
    };
    const Case cases[] = {
        {"https://www.zorivan.com/lorix", "https://www.zorivan.com/lorix"},
        {"http://127.0.0.1:8080/faq", "http://127.0.0.1:8080/faq"},
        {"www.zorivan.com/faq/2159", "http://www.zorivan.com/faq/2159"},
        {"localhost:8080/x", "http://localhost:8080/x"},
        {"HTTPS://www.zorivan.com", "https://www.zorivan.com"},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"mailto:someone@zorivan.com", nullptr},
        {"", nullptr},
        {"   ", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // Both doubles are made anew for each row, so the counts below belong to one link.
        RecordingLogScope logger;
        RegisteredDesktop desktop;
        const bool result = LinkOpener::open(QString::fromUtf8(c.link));
        if (c.opened) {
            EXPECT_TRUE(result);
            ASSERT_EQ(desktop.opened().size(), 1);
            EXPECT_EQ(desktop.opened().front().toString(), QString::fromUtf8(c.opened));
            EXPECT_TRUE(logger.entries().isEmpty());
        } else {
            EXPECT_FALSE(result);
            EXPECT_TRUE(desktop.opened().isEmpty());
            // The line repeats the link as given: three blanks stay three blanks after the prefix.
            EXPECT_EQ(logger.entries(),
                      QStringList{QStringLiteral("Link refused: ") + QString::fromUtf8(c.link)});
        }
    }
}

// The about box as a page: it opens over whatever shows and holds the window's controls until its OK
// gives them back, once; a second opening while it shows changes nothing, so the controls come back.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include "gui/controllers/about/AboutPage.h"
#include "gui/views/common/CopyrightView.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

TEST(AboutPageTest, TheBoxHoldsTheControlsOnceUntilItsOk) {
    QWidget window;
    auto* box = new CopyrightView(&window);
    box->hide();
    window.show();
    SettingsDouble settings;
    WorkAreaDouble work;
    AboutPage about(work, box, ControllerPeers{nullptr, nullptr, &settings});
    EXPECT_EQ(about.gate(), IFeaturePage::Gate::None);

    about.open();
    EXPECT_TRUE(box->isVisible());
    about.open();
    EXPECT_EQ(work.calls, QStringList{QStringLiteral("busy")});

    box->findChild<QAbstractButton*>(QStringLiteral("returnButton"))->click();
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(work.calls, (QStringList{QStringLiteral("busy"), QStringLiteral("not busy")}));

    // Left, it opens again.
    about.open();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(work.calls.size(), 3);
}

} // namespace
} // namespace ZorivanLorix

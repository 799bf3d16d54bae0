// The about box's controller: the version line from the program's version and build (empty
// parentheses without a build), the box shown, and the way back that only the box's OK takes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>

#include "gui/controllers/about/CopyrightController.h"
#include "gui/errors/Exceptions.h"
#include "gui/views/common/CopyrightView.h"
#include "tests/support/gui/ServerPeersDouble.h"

namespace ZorivanLorix {
namespace {

TEST(CopyrightControllerTest, TheBoxShowsTheVersionAndBuildAndLeavesThroughItsOk) {
    QWidget window;
    CopyrightView view(&window);
    view.hide();
    window.show();
    SettingsDouble settings;
    CopyrightController controller;
    controller.init(&view, ControllerPeers{nullptr, nullptr, &settings});
    QSignalSpy left(&controller, &CopyrightController::returnOnViewClicked_signal);
    const struct {
        const char* build;
        const char* line;
    } cases[] = {{"1234", "3.5.1 (1234)"}, {"", "3.5.1 ()"}};
    for (const auto& c : cases) {
        settings.version.build = QLatin1String(c.build);
        controller.ShowView();
        EXPECT_TRUE(view.isVisible());
        EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("versionText"))->text(), QLatin1String(c.line));
        EXPECT_FALSE(view.findChild<QLabel*>(QStringLiteral("copyrightText"))->text().isEmpty());
        EXPECT_TRUE(left.isEmpty());
    }
    view.findChild<QAbstractButton*>(QStringLiteral("returnButton"))->click();
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(left.size(), 1);

    CopyrightController without;
    EXPECT_THROW(without.init(nullptr, ControllerPeers{nullptr, nullptr, &settings}),
                 boost::shared_ptr<CriticalApplicationException>);
}

} // namespace
} // namespace ZorivanLorix

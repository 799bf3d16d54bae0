// The result page's controller: a Retry resets and hides the page before its owner hears of it, Back
// is passed on.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>

#include "gui/controllers/operation/OperationalInformationController.h"
#include "gui/views/common/OperationalInformationView.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

TEST(OperationalInformationControllerTest, RetryResetsThePageBeforeTheOwnerHearsIt) {
    QWidget area;
    OperationalInformationController controller(&area);
    // A child counts as visible only when its parents are shown, so the area has to be shown for
    // the isVisible checks to mean anything.
    area.show();
    EXPECT_FALSE(controller.view()->isVisible());
    controller.setServerMessage(QStringLiteral("notes"));
    controller.showRetryButton();
    controller.ShowView();
    // Set inside the slot, which runs during the emission, so it keeps the page's state at that
    // very moment.
    bool hiddenWhenHeard = false;
    QObject::connect(&controller, &OperationalInformationController::retry,
                     [&]() { hiddenWhenHeard = !controller.view()->isVisible(); });
    QSignalSpy back(&controller, &OperationalInformationController::backSelected);
    child<QPushButton>(*controller.view(), "retryButton")->click();
    EXPECT_TRUE(hiddenWhenHeard);
    // The page itself is hidden by now, so the message field is asked relative to the page.
    EXPECT_FALSE(child<QTextEdit>(*controller.view(), "serverMessageLabel")->isVisibleTo(controller.view()));
    controller.showBackButton();
    controller.ShowView();
    child<QPushButton>(*controller.view(), "backButton")->click();
    // The spy was already listening during Retry, so Retry did not count as Back.
    EXPECT_EQ(back.count(), 1);
}

} // namespace
} // namespace ZorivanLorix

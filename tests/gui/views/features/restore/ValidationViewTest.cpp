// The wizard's confirmation page: every show starts unticked with Next off, the box alone decides
// Next, empty rows are hidden with their captions, and names are shown as typed.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "gui/views/common/LorixCheckBox.h"
#include "gui/views/features/restore/ValidationView.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

// Sets the device, name and drive on the page and checks which labels appear and when the user may
// go on. Next reports through nextSelected and leaves the page open, so hiding it is up to the
// receiver.
TEST(ValidationViewTest, EveryShowStartsUntickedAndTheBoxAloneDecidesNext) {
    ValidationView view;
    view.setDevice(QStringLiteral("ZORIVAN P5"));
    view.setName(QStringLiteral("My car"));
    view.setDrive(QStringLiteral("E:"));
    QCheckBox* box = child<QCheckBox>(view, "confirmationCheckBox");
    QPushButton* next = child<QPushButton>(view, "nextButton");
    QSignalSpy confirmed(&view, &ValidationView::nextSelected);
    // The first round ends with the box ticked, so the second one proves that show() itself clears
    // the tick and turns Next off again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        view.show();
        EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(next->isEnabled());
        box->click();
        EXPECT_TRUE(next->isEnabled());
        box->click();
        EXPECT_FALSE(next->isEnabled());
        box->click();
        next->click();
    }
    EXPECT_EQ(confirmed.count(), 2);
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(labelText(view, "stepNumberLabel"), QStringLiteral("1658||Step 3 of 5"));
}

TEST(ValidationViewTest, AnEmptyRowIsHiddenWithItsCaptionAndNamesShowAsTyped) {
    ValidationView view;
    view.setDevice(QStringLiteral("ZORIVAN P5"));
    // Markup typed as a name must appear literally; with the label's default automatic format it
    // could be rendered as a bold x.
    view.setName(QStringLiteral("<b>x</b>"));
    // An empty value hides both the value label and its caption, while the filled rows stay
    // visible.
    view.setDrive(QString());
    view.show();
    EXPECT_FALSE(child<QLabel>(view, "driveLabel")->isVisible());
    EXPECT_FALSE(child<QLabel>(view, "driveTextLabel")->isVisible());
    EXPECT_TRUE(child<QLabel>(view, "nameLabel")->isVisible());
    EXPECT_TRUE(child<QLabel>(view, "deviceTextLabel")->isVisible());
    EXPECT_EQ(child<QLabel>(view, "nameLabel")->textFormat(), Qt::PlainText);
    EXPECT_EQ(labelText(view, "nameLabel"), QStringLiteral("<b>x</b>"));
}

} // namespace
} // namespace ZorivanLorix

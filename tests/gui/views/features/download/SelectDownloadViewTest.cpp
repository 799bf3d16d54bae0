// The selected-download page: the licence box that is left out when empty, the backup recommendation
// against the account's flag at every showing, the integrity note that a new showing starts without,
// and the three buttons.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>

#include "gui/core/FeatureFlags.h"
#include "gui/views/common/WaitView.h"
#include "gui/views/features/download/ContentNotFitInfoView.h"
#include "gui/views/features/download/SelectDownloadView.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

// Checks which parts of the selected-download page are visible and which signals its buttons send,
// with a real wait view beside it. Both views get area as their parent, which is shown at the end
// of SetUp(), so visibility can be asked of each part. The feature flags are set through a static
// call and outlast a test; SetUp() and TearDown() both put them back to false. A test that needs
// another flag sets it before show(), since the page goes by the flag at each showing.
class SelectDownloadViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        FeatureFlags::set(false, false, false, false);
        area.resize(724, 587);
        waitView = new WaitView(&area);
        // A child that is not hidden explicitly would appear together with area, and the wait view
        // has to be hidden until Next brings it up.
        waitView->hide();
        view = new SelectDownloadView(&area, nullptr, waitView);
        area.show();
    }
    void TearDown() override { FeatureFlags::set(false, false, false, false); }
    QWidget* part(const char* name) { return child<QWidget>(*view, name); }

    QWidget area;
    WaitView* waitView;
    SelectDownloadView* view;
};

TEST_F(SelectDownloadViewTest, AnEmptyReleaseTextLeavesNoEmptyBox) {
    view->show();
    view->setLicenseText(QStringLiteral("<b>Licence</b>"));
    // The tags come back as characters, so the licence is shown as plain text and not read as
    // markup.
    EXPECT_EQ(child<QTextEdit>(*view, "licenseTextEdit")->toPlainText(), "<b>Licence</b>");
    for (const char* name : {"licenseTextEdit", "listTop", "listBottom"})
        EXPECT_TRUE(part(name)->isVisible()) << name;
    // The box has just been visible with a text, so this also shows that it goes away again,
    // together with the two parts around it.
    view->setLicenseText(QString());
    for (const char* name : {"licenseTextEdit", "listTop", "listBottom"})
        EXPECT_FALSE(part(name)->isVisible()) << name;
}

TEST_F(SelectDownloadViewTest, TheRecommendationFollowsTheFlagAndTheNoteIsGoneAfterBack) {
    QSignalSpy back(view, &SelectDownloadView::selectDownloadBack_signal);
    for (bool disabled : {true, false}) {
        // The page was built while this flag was false. Turning it to true and back on the same
        // page shows that the flag is not kept from construction.
        FeatureFlags::set(false, disabled, false, false);
        view->show();
        EXPECT_EQ(part("infoHolder")->isVisible(), !disabled);
        view->showIntegrityCheckMessage(QStringLiteral("Integrity test is activated"));
        EXPECT_TRUE(part("integrityCheckMessage")->isVisible());
        child<QPushButton>(*view, "back")->click();
        EXPECT_FALSE(view->isVisible());
        view->show();
        EXPECT_FALSE(part("integrityCheckMessage")->isVisible());
        EXPECT_EQ(part("infoHolder")->isVisible(), !disabled);
        // The next round needs a new showing, and show() on a page that is still visible would not
        // be one.
        view->hide();
    }
    // One for each press of Back; the plain hide() at the end of each round sends nothing.
    EXPECT_EQ(back.count(), 2);
}

TEST_F(SelectDownloadViewTest, NextGoesOnUnderTheWaitViewAndTheBackupButtonAsksForTheBackupPage) {
    QSignalSpy next(view, &SelectDownloadView::selectDownloadNext_signal);
    QSignalSpy backup(view, &SelectDownloadView::backupAndRestore_signal);
    view->show();
    child<QPushButton>(*view, "next")->click();
    EXPECT_EQ(next.count(), 1);
    EXPECT_TRUE(waitView->isVisible());
    EXPECT_TRUE(view->isVisible());
    // In a button's text "&&" stands for one visible "&"; a single one would mark a shortcut key.
    EXPECT_EQ(child<QPushButton>(*view, "bacRes")->text(), "1359||  Backup && Restore");
    child<QPushButton>(*view, "bacRes")->click();
    EXPECT_EQ(backup.count(), 1);
}

TEST(ContentNotFitInfoViewTest, ReturnClosesThePanel) {
    QWidget area;
    // Not hidden before area is shown, so it appears together with area.
    auto* panel = new ContentNotFitInfoView(&area);
    area.show();
    ASSERT_TRUE(panel->isVisible());
    child<QPushButton>(*panel, "returnButton")->click();
    EXPECT_FALSE(panel->isVisible());
}

} // namespace
} // namespace ZorivanLorix

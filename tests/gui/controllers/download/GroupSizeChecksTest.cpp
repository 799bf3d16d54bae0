// The package page's size checks as its controllers pace them: they begin when the page shows an item
// and run every two seconds, a tick sends a check only when the selection changed since the last one,
// the stop flag ends them at the next tick without a check, leaving the page ends them at once, and a
// controller that comes back to the page resumes them with one due.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTreeWidget>
#include <QWidget>

#include "gui/controllers/download/GroupSizeChecks.h"
#include "gui/views/features/download/ProductGroupSelectionView.h"

namespace ZorivanLorix {
namespace {

ContentItem itemWithTwoOptionalPackages() {
    ContentItem item;
    item.id = QStringLiteral("C100");
    for (const char* name : {"Base", "France", "Spain"}) {
        DownloadPackage_T package;
        package.id = QLatin1String(name);
        package.name = QLatin1String(name);
        package.required = QLatin1String(QByteArray(name) == "Base" ? "true" : "false");
        package.fileSizeUncompressed = QStringLiteral("1024");
        item.downloadPackages << package;
    }
    return item;
}

class GroupSizeChecksTest : public ::testing::Test {
protected:
    GroupSizeChecksTest()
        : page(new ProductGroupSelectionView(&area)), checks(page, [this]() { return stopped; }) {
        area.resize(724, 587);
        area.show();
    }
    QTreeWidget* tree() { return page->findChild<QTreeWidget*>(QStringLiteral("treeWidget")); }

    bool stopped = false; // where the manager keeps the flag
    QWidget area;
    ProductGroupSelectionView* page;
    GroupSizeChecks checks;
};

TEST_F(GroupSizeChecksTest, AShownItemStartsTheChecksAndATickSendsOnlyAChangedSelection) {
    EXPECT_FALSE(checks.isRunning());
    QSignalSpy sent(page, &ProductGroupSelectionView::CallCheckSize_signal);
    page->showContentItem(itemWithTwoOptionalPackages(), QString());
    ASSERT_EQ(sent.count(), 1) << "the page's own first check, of the required packages";
    EXPECT_TRUE(checks.isRunning());
    EXPECT_EQ(checks.interval(), 2000);

    checks.tick();
    EXPECT_EQ(sent.count(), 1) << "nothing changed";
    tree()->topLevelItem(1)->setSelected(true);
    checks.tick();
    ASSERT_EQ(sent.count(), 2);
    EXPECT_EQ(sent.at(1).at(1).value<QVector<QString>>(), QVector<QString>{QStringLiteral("Spain")});
    checks.tick();
    EXPECT_EQ(sent.count(), 2) << "one check per change";
    EXPECT_TRUE(checks.isRunning());
}

TEST_F(GroupSizeChecksTest, TheStopFlagEndsTheChecksAtTheNextTickWithoutACheck) {
    page->showContentItem(itemWithTwoOptionalPackages(), QString());
    QSignalSpy sent(page, &ProductGroupSelectionView::CallCheckSize_signal);
    tree()->topLevelItem(0)->setSelected(true);
    stopped = true;
    checks.tick();
    EXPECT_EQ(sent.count(), 0);
    EXPECT_FALSE(checks.isRunning());
}

TEST_F(GroupSizeChecksTest, LeavingThePageEndsTheChecksAndComingBackResumesThemWithOneDue) {
    page->showContentItem(itemWithTwoOptionalPackages(), QString());
    tree()->topLevelItem(0)->setSelected(true);
    page->on_next_clicked();
    EXPECT_FALSE(checks.isRunning());

    // The controller back from the chosen download: the page still holds the item.
    stopped = false;
    page->sizeCheckPending = false;
    QSignalSpy sent(page, &ProductGroupSelectionView::CallCheckSize_signal);
    checks.resume();
    EXPECT_TRUE(checks.isRunning());
    checks.tick();
    EXPECT_EQ(sent.count(), 1);

    page->on_back_clicked();
    EXPECT_FALSE(checks.isRunning());
}

TEST_F(GroupSizeChecksTest, ThePagesTimerTicksOnItsOwn) {
    page->showContentItem(itemWithTwoOptionalPackages(), QString());
    QSignalSpy sent(page, &ProductGroupSelectionView::CallCheckSize_signal);
    tree()->topLevelItem(0)->setSelected(true);
    // The timer's own tick, however late it comes on a busy machine.
    EXPECT_TRUE(sent.wait(60000));
    EXPECT_EQ(sent.count(), 1);
}

} // namespace
} // namespace ZorivanLorix

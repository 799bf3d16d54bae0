// The choice between the backups and the restore: each button leaves the page with its own signal.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>

#include "gui/views/features/backup/BackupTypeSelectionView.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

// Clicks the three buttons in turn on one view and checks that the page hides and the matching
// signal is sent once. The spies live through all the rows, so their counts add up.
TEST(BackupTypeSelectionViewTest, EachButtonLeavesThePageWithItsOwnSignal) {
    QWidget workArea;
    auto* view = new BackupTypeSelectionView(&workArea);
    workArea.show();
    QSignalSpy backups(view, &BackupTypeSelectionView::backupAndRestoreSelected);
    QSignalSpy restore(view, &BackupTypeSelectionView::restoreDeviceSelected);
    QSignalSpy cancel(view, &BackupTypeSelectionView::cancelButtonClicked);
    const struct {
        const char* button;
        QSignalSpy* spy;
    } rows[] = {{"backupAndRestoreButton", &backups}, {"restoreDeviceButton", &restore}, {"cancelButton", &cancel}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button);
        // The click before has hidden the page, so each row must show it again.
        view->show();
        child<QPushButton>(*view, row.button)->click();
        EXPECT_FALSE(view->isVisible());
        EXPECT_EQ(row.spy->count(), 1);
    }
    // Each signal was counted once, so a higher total means a button also sent another's signal.
    EXPECT_EQ(backups.count() + restore.count() + cancel.count(), 3);
}

} // namespace
} // namespace ZorivanLorix

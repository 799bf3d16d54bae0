// The wizard's drive page: the name, letter and size of each row, choosing a row (rows of one letter are
// one drive), and Next off after every show.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "gui/views/features/device/DriveSelectionComponentView.h"
#include "gui/views/features/restore/DeviceRestoreSelectPath.h"
#include "tests/support/gui/DeviceRecordFactory.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

// Feeds the page hand-made device records and reads back what its rows display and how clicks
// change them. The helpers reach a row by its position in the list, which follows the order given
// to setDrives. From there the tests click rows and buttons, then watch the ticks, the state of
// Next and the signals. GoogleTest builds a new fixture for each test, so no choice carries over
// from one to the next.
class DeviceRestoreSelectPathTest : public ::testing::Test {
protected:
    DriveSelectionComponentView* row(int position) {
        return rowOf<DriveSelectionComponentView>(view, "listWidget", position);
    }
    // Joins name, letter and size with bars, so one comparison covers the whole row. A missing row
    // gives an empty string and so a failed expectation, not a null access.
    QString shown(int position) {
        DriveSelectionComponentView* r = row(position);
        return r ? labelText(*r, "nameLabel") + QLatin1Char('|') + r->driveLetter() + QLatin1Char('|') +
                       labelText(*r, "sizeLabel")
                 : QString();
    }

    DeviceRestoreSelectPath view;
};

TEST_F(DeviceRestoreSelectPathTest, EachRowShowsTheServersNameWhereTheRecordHasOneElseItsOwn) {
    // Only the disk entry is filled in here: letter and size have to come from it, and with no
    // name the letter stands in for one. 2000000 bytes are 1.9 MB and show as 1 MB, since the
    // fraction is dropped.
    DeviceRecordPtr byDisk(new GETINFORESPONSEFORDRIVE_T);
    byDisk->disks.append(DiskRecord{QStringLiteral("storage_for_content"), QStringLiteral("H:"), QString(),
                                    QStringLiteral("true"), QStringLiteral("2000000"), QString(), 0});
    DeviceRecordPtr unnamed = deviceRecord(QStringLiteral("G:"));
    unnamed->name.clear();
    DeviceRecordPtr named =
        deviceRecord(QStringLiteral("F:"), QStringLiteral("ZORIVAN"), QStringLiteral("P5"));
    named->generalDeviceName = QStringLiteral("Navigator P5");
    DeviceRecordPtr restoreNamed =
        deviceRecord(QStringLiteral("J:"), QStringLiteral("ZORIVAN"), QStringLiteral("P5"));
    restoreNamed->generalDeviceName = QStringLiteral("Navigator P5");
    // Both server names are set and differ, which shows that drfDeviceName goes before
    // generalDeviceName.
    restoreNamed->drfDeviceName = QStringLiteral("Navigator P5 (restore)");
    // Has neither server name, so the row falls back to the maker and model given here, "ZORIVAN
    // P6".
    DeviceRecordPtr unknownType =
        deviceRecord(QStringLiteral("K:"), QStringLiteral("ZORIVAN"), QStringLiteral("P6"));
    view.setDrives({deviceRecord(QStringLiteral("E:")), unnamed, byDisk, named, restoreNamed, unknownType});
    EXPECT_EQ(shown(0), QStringLiteral("NAVI|E:|1719||7629 MB"));
    EXPECT_EQ(shown(1), QStringLiteral("G:|G:|1719||7629 MB"));
    EXPECT_EQ(shown(2), QStringLiteral("H:|H:|1719||1 MB"));
    EXPECT_EQ(shown(3), QStringLiteral("Navigator P5|F:|1719||7629 MB"));
    EXPECT_EQ(shown(4), QStringLiteral("Navigator P5 (restore)|J:|1719||7629 MB"));
    EXPECT_EQ(shown(5), QStringLiteral("ZORIVAN P6|K:|1719||7629 MB"));
}

TEST_F(DeviceRestoreSelectPathTest, RowsOfOneLetterAreTickedTogetherAndNextIsOffAfterEveryShow) {
    view.setDrives({deviceRecord(QStringLiteral("E:")), deviceRecord(QStringLiteral("E:")),
                    deviceRecord(QStringLiteral("F:"))});
    view.show();
    QPushButton* next = child<QPushButton>(view, "nextButton");
    EXPECT_FALSE(next->isEnabled());
    QTest::mouseClick(row(0), Qt::LeftButton);
    // The second click lands on the other E: row. If rows were chosen one by one, it would untick
    // row 0.
    QTest::mouseClick(row(1), Qt::LeftButton);
    EXPECT_TRUE(row(0)->isChecked());
    EXPECT_TRUE(row(1)->isChecked());
    QTest::mouseClick(row(2), Qt::LeftButton);
    EXPECT_FALSE(row(0)->isChecked());
    EXPECT_TRUE(next->isEnabled());

    QStringList chosen;
    // The signal passes the letter as a QString reference, so the lambda copies the text while the
    // call is still running.
    QObject::connect(&view, &DeviceRestoreSelectPath::nextClicked, &view,
                     [&chosen](QString& letter) { chosen << letter; });
    next->click();
    EXPECT_EQ(chosen, QStringList{QStringLiteral("F:")});
    // Next switches itself off once it has reported, before any new show.
    EXPECT_FALSE(next->isEnabled());

    view.show();
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(row(2)->isChecked());
    EXPECT_EQ(labelText(view, "label"), QStringLiteral("1620||Step 1 of 5"));
}

TEST_F(DeviceRestoreSelectPathTest, BackHidesThePageWithoutASignalAndCancelOnlySignals) {
    view.setDrives({deviceRecord(QStringLiteral("E:"))});
    view.show();
    QSignalSpy cancelled(&view, &DeviceRestoreSelectPath::cancelClicked);
    int next = 0;
    QObject::connect(&view, &DeviceRestoreSelectPath::nextClicked, &view, [&next](QString&) { ++next; });
    child<QPushButton>(view, "cancelButton")->click();
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_TRUE(view.isVisible());
    // Cancel has already been counted once, so a count still at 1 afterwards shows that Back did
    // not signal it as well.
    child<QPushButton>(view, "backButton")->click();
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(next, 0);
}

} // namespace
} // namespace ZorivanLorix

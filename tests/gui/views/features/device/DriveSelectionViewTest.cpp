// The drive choice: what each row shows of the device it is given, choosing a row, and a picture of the
// page as the user sees it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "gui/errors/ViewResult.h"
#include "gui/views/features/device/DriveSelectionComponentView.h"
#include "gui/views/features/device/DriveSelectionView.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

// Feeds hand-made drive records to the drive page and checks what its rows and its Next button do
// with them. device() makes the plain record, knownDevice() and namedDevice() each add software or
// server names to it, and driveModelOf() puts the records into a model for setModel(). Test and
// view share that model through its pointer, so a choice made on the page can be read from the
// test's own selectedIndex. Clicks are made inside runModal(), whose result is then compared with
// the button that was pressed.
const qint64 kMB = 1048576;

// The total is given as a string of bytes. The added 12345 is far below one MB, so whole megabytes
// must come out unchanged: 2048 gives 2147495993 bytes, shown as 2048 MB. The software fields stay
// unset, which leaves the row only the name or the letter to show.
GETINFORESPONSEFORDRIVE_T device(const char* letter, const char* name, qint64 totalMB) {
    GETINFORESPONSEFORDRIVE_T record;
    record.driveLetter = QString::fromLatin1(letter);
    record.name = QString::fromLatin1(name);
    record.totalSpace = QString::number(totalMB * kMB + 12345); // the remainder is dropped
    return record;
}

// The record keeps the name "Removable disk" on purpose: a row that shows "ZV P2" instead proves
// that brand and platform go before the drive's name.
GETINFORESPONSEFORDRIVE_T knownDevice(const char* letter, const char* brand, const char* platform) {
    GETINFORESPONSEFORDRIVE_T record = device(letter, "Removable disk", 3900);
    record.software.brand = QString::fromLatin1(brand);
    record.software.platform = QString::fromLatin1(platform);
    record.software.version = QStringLiteral("7.6.0");
    return record;
}

// A device its type's server names: the general name stands before the platform.
GETINFORESPONSEFORDRIVE_T namedDevice(const char* letter, const char* brand, const char* platform,
                                      const char* generalName) {
    GETINFORESPONSEFORDRIVE_T record = knownDevice(letter, brand, platform);
    record.generalDeviceName = QString::fromLatin1(generalName);
    return record;
}

// selectedIndex is left as the model's constructor sets it; a test that depends on its starting
// value sets it before setModel().
boost::shared_ptr<DriveSelectionModel> driveModelOf(const QList<GETINFORESPONSEFORDRIVE_T>& devices) {
    boost::shared_ptr<DriveSelectionModel> model(new DriveSelectionModel);
    model->devices = devices;
    return model;
}

// The position is that of the list row, counted from 0 in the order of the model's devices.
DriveSelectionComponentView* driveRowAt(DriveSelectionView& view, int position) {
    return rowOf<DriveSelectionComponentView>(view, "listWidget", position);
}

using DriveSelectionViewTest = ::testing::Test;

TEST_F(DriveSelectionViewTest, EachRowShowsTheLetterNameAndSizeOfItsDevice) {
    // With neither letter nor name and only the 12345 odd bytes as its size, all three texts of
    // this row have to come from the first disk.
    GETINFORESPONSEFORDRIVE_T noLetter = device("", "", 0);
    DiskRecord first;
    first.driveLetter = QStringLiteral("H:");
    first.name = QStringLiteral("Card reader");
    first.total = QString::number(512 * kMB);
    // The empty second disk must not displace the first one.
    noLetter.disks = {first, DiskRecord()};
    // Copied after the disks are filled in, so only the disk's name differs. With no name left,
    // the row falls back on the disk's letter, "H:".
    GETINFORESPONSEFORDRIVE_T unnamedDisk = noLetter;
    unnamedDisk.disks[0].name.clear();
    GETINFORESPONSEFORDRIVE_T platformOnly = device("K:", "Removable disk", 100);
    // A platform without a brand still outranks the drive's name. The blank that joins the two
    // stays, hence the expected " P9".
    platformOnly.software.platform = QStringLiteral("P9");

    // The expected names follow an order: general name with platform, then brand with platform,
    // then the drive's name, then its letter. The sizes carry a number and "||" here because no
    // EnglishLook is set up; the Screenshot test has one and expects the bare "3900 MB".
    const struct {
        GETINFORESPONSEFORDRIVE_T device;
        const char *letter, *name, *size;
    } rows[] = {
        {device("E:", "Removable disk", 2048), "E:", "Removable disk", "1719||2048 MB"},
        {device("G:", "", 10), "G:", "G:", "1719||10 MB"},
        {noLetter, "H:", "Card reader", "1719||512 MB"},
        {unnamedDisk, "H:", "H:", "1719||512 MB"},
        {platformOnly, "K:", " P9", "1719||100 MB"},
        {namedDevice("I:", "ZV", "P1", "Cruiser"), "I:", "Cruiser P1", "1719||3900 MB"},
        {knownDevice("J:", "ZV", "P2"), "J:", "ZV P2", "1719||3900 MB"},
    };
    for (const auto& row : rows) {
        // A new view for each row, so that nothing of the previous device can remain on the page.
        DriveSelectionView view;
        view.setModel(driveModelOf({row.device}));
        DriveSelectionComponentView* shown = driveRowAt(view, 0);
        // Leaves the test before the null pointer would be used below.
        ASSERT_NE(shown, nullptr) << row.name;
        EXPECT_EQ(shown->driveLetter(), row.letter);
        EXPECT_EQ(labelText(*shown, "driveLabel"), row.letter);
        EXPECT_EQ(labelText(*shown, "nameLabel"), row.name);
        EXPECT_EQ(shown->accessibleName(), row.name);
        EXPECT_EQ(labelText(*shown, "sizeLabel"), row.size) << row.name;
    }
}

TEST_F(DriveSelectionViewTest, NextWaitsForAChoiceAndOnlyTheChosenRowStaysChecked) {
    DriveSelectionView view;
    const boost::shared_ptr<DriveSelectionModel> model =
        driveModelOf({device("E:", "One", 10), device("F:", "Two", 20), device("G:", "Three", 30)});
    // Set to no choice, so the 1 read after the first click can come only from that click.
    model->selectedIndex = -1;
    view.setModel(model);
    QPushButton* next = child<QPushButton>(view, "nextButton");
    // The steps run while the page is open; the click on Next at their end gives runModal() its
    // result.
    const int result = runModal(view, [&] {
        EXPECT_FALSE(next->isEnabled());
        // A press on the row's name chooses the row.
        QTest::mouseClick(child<QLabel>(*driveRowAt(view, 1), "nameLabel"), Qt::LeftButton);
        EXPECT_TRUE(next->isEnabled());
        EXPECT_EQ(model->selectedIndex, 1);
        QCheckBox* secondBox = child<QCheckBox>(*driveRowAt(view, 1), "checkBox");
        EXPECT_TRUE(secondBox->isChecked());
        // Clicking the chosen box keeps it chosen; choosing another row unchecks it.
        QTest::mouseClick(secondBox, Qt::LeftButton);
        // A check box by itself would toggle off at this second click, so the page has to keep it
        // checked.
        EXPECT_TRUE(secondBox->isChecked());
        QTest::mouseClick(child<QCheckBox>(*driveRowAt(view, 2), "checkBox"), Qt::LeftButton);
        EXPECT_FALSE(secondBox->isChecked());
        EXPECT_TRUE(driveRowAt(view, 2)->isChecked());
        EXPECT_FALSE(driveRowAt(view, 0)->isChecked());
        EXPECT_EQ(model->selectedIndex, 2);
        next->click();
    });
    EXPECT_EQ(result, ViewResultNext);
    // Read through the view this time: the model it hands back carries the choice too.
    EXPECT_EQ(boost::static_pointer_cast<DriveSelectionModel>(view.getModel())->selectedIndex, 2);
    EXPECT_FALSE(next->isEnabled()); // until the next choice

    // A new model: no row checked, Next off, the model's index as the controller gave it.
    const boost::shared_ptr<DriveSelectionModel> again =
        driveModelOf({device("E:", "One", 10), device("F:", "Two", 20)});
    // Index 0 names a real row, so a view that checked the preset row would be noticed. Cancel has
    // to leave the value alone as well.
    again->selectedIndex = 0;
    view.setModel(again);
    const int cancelled = runModal(view, [&] {
        EXPECT_FALSE(next->isEnabled());
        EXPECT_FALSE(driveRowAt(view, 0)->isChecked());
        EXPECT_FALSE(driveRowAt(view, 1)->isChecked());
        child<QPushButton>(view, "cancelButton")->click();
    });
    EXPECT_EQ(cancelled, ViewResultCancel);
    EXPECT_EQ(again->selectedIndex, 0);
}

// Rows 0 and 2 are both "E:". Row 2 is clicked first and row 0 last, yet the index ends at 2: the
// later place in the list counts, not the later click. Row 1, "F:", stays unchecked.
TEST_F(DriveSelectionViewTest, TwoRowsOfOneLetterStayCheckedTogetherAndTheLaterOneCounts) {
    DriveSelectionView view;
    const boost::shared_ptr<DriveSelectionModel> model =
        driveModelOf({device("E:", "One", 10), device("F:", "Two", 20), device("E:", "Again", 30)});
    view.setModel(model);
    // No button is pressed in here, so the result is not looked at; the checks and the index are
    // read afterwards.
    runModal(view, [&] {
        QTest::mouseClick(child<QLabel>(*driveRowAt(view, 2), "sizeLabel"), Qt::LeftButton);
        QTest::mouseClick(child<QLabel>(*driveRowAt(view, 0), "sizeLabel"), Qt::LeftButton);
    });
    EXPECT_TRUE(driveRowAt(view, 0)->isChecked());
    EXPECT_FALSE(driveRowAt(view, 1)->isChecked());
    EXPECT_TRUE(driveRowAt(view, 2)->isChecked());
    EXPECT_EQ(model->selectedIndex, 2);
}

// The page as the user sees it: a device with its server name and one with a card on a type whose
// card is switched off (its software storage alone), the first chosen.
TEST_F(DriveSelectionViewTest, Screenshot) {
    // Has to live as long as the page is used: with it the texts appear without their number
    // prefix, as the size checked below shows.
    const EnglishLook look;
    DriveSelectionView view;
    GETINFORESPONSEFORDRIVE_T reduced = knownDevice("G:", "ZORIVAN", "Tour 7");
    view.setModel(driveModelOf({namedDevice("E:", "ZORIVAN", "Cruiser 5", "ZORIVAN Navigator"), reduced,
                                device("H:", "Removable disk", 7600)}));
    runModal(view, [&] {
        QTest::mouseClick(child<QLabel>(*driveRowAt(view, 0), "nameLabel"), Qt::LeftButton);
        EXPECT_EQ(child<QLabel>(view, "driveHeader")->text(), "Select disk drive");
        EXPECT_EQ(labelText(*driveRowAt(view, 1), "sizeLabel"), "3900 MB");
        // Saved inside the steps, while the page is open and its first row is already chosen.
        EnglishLook::save(view, QStringLiteral("drive-selection"));
    });
}

} // namespace
} // namespace ZorivanLorix

// The registration choice: how a registration's device description becomes its maps and model texts,
// the rows and the hint, choosing a row, the restore list's rows that cannot be chosen, and a
// picture of the page.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "gui/errors/ViewResult.h"
#include "gui/views/features/device/DeviceSelectionView.h"
#include "gui/views/features/device/RegistrationSelectionComponentView.h"
#include "tests/support/gui/RecordingGuiLogger.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

// Tests the page at three levels: the parsing of a description alone, the whole page filled
// through setModel, and single row widgets without the page. The helpers registration and modelOf
// build the input, and rowAt fetches a row's widget. Choices are made with real mouse clicks, on
// the page while runModal keeps it open, and are read back from the dialog's result and the model.
// A call to setModel puts new rows in the list, so row widgets are fetched again after it.
TEST(DeviceSelectionViewTest, TheDeviceDescriptionSplitsIntoMapsAndModel) {
    // In the first row the region EU and the feature 20 are taken out and joined as the maps "EU
    // 20"; what remains, X and ABC, becomes the model "X ABC" with blanks for the underscores.
    const struct {
        const char *deviceInfo, *maps, *model;
    } rows[] = {
        {"X_EU_20_ABC", "EU 20", "X ABC"},
        {"X_EU_2010", "EU", "X 2010"},       // "20" followed by "10" is a year
        {"X_EU_2000_22", "EU 22", "X 2000"}, // a year rules out its own code only
        {"X_EU_22_ABC", "EU 22", "X ABC"},
        {"X_RUS_TRUCK", "RUS TRUCK", "X"},
        {"X_EU_LIVE_20", "EU 20", "X LIVE"}, // the table's first feature wins
        {"AUSTRIA_EU", "AU", "AUSTRIA EU"},  // "AU" comes first and had no "_" to remove
        {"X_GCC_EU", "EU", "X GCC"},         // the table's order, not the text's
        {"X_ABC", "", "X ABC"},              // no region: no maps, no feature test
        {"X_20", "", "X 20"},
        {"x_eu_20", "", "x eu 20"}, // codes are upper case
        {"", "", ""},
    };
    for (const auto& row : rows) {
        const DeviceSelectionView::DeviceInfoTexts texts =
            DeviceSelectionView::parseDeviceInfo(row.deviceInfo);
        EXPECT_EQ(texts.maps, row.maps) << row.deviceInfo;
        EXPECT_EQ(texts.model, row.model) << row.deviceInfo;
    }
}

// Fills just the two fields these tests need. The name is read as UTF-8, so it may hold any
// characters, the description as Latin-1.
RegistrationRecord registration(const char* name, const char* deviceInfo) {
    RegistrationRecord record;
    record.name = QString::fromUtf8(name);
    record.deviceInfo = QString::fromLatin1(deviceInfo);
    return record;
}

// Leaves deviceName unset, so the rows take their model text from each description. A test that
// wants the device's name there sets it on the returned model before calling setModel.
boost::shared_ptr<DeviceSelectionModel> modelOf(const QList<RegistrationRecord>& registrations) {
    boost::shared_ptr<DeviceSelectionModel> model(new DeviceSelectionModel);
    model->registrations = registrations;
    return model;
}

// Positions count from 0 in list order.
RegistrationSelectionComponentView* rowAt(DeviceSelectionView& view, int position) {
    return rowOf<RegistrationSelectionComponentView>(view, "devicesList", position);
}

using DeviceSelectionViewRows = ::testing::Test;

TEST_F(DeviceSelectionViewRows, RowsShowNameMapsAndTheDevicesOwnModelNameWhenKnown) {
    DeviceSelectionView view;
    view.setModel(modelOf({registration("<b>x</b>", "X_EU_20_ABC"), registration("Van", "Y_ABC")}));
    RegistrationSelectionComponentView* first = rowAt(view, 0);
    ASSERT_NE(first, nullptr);
    // Names are shown as typed, never as markup.
    EXPECT_EQ(child<QLabel>(*first, "nameLabel")->textFormat(), Qt::PlainText);
    EXPECT_EQ(labelText(*first, "nameLabel"), "<b>x</b>");
    EXPECT_EQ(first->accessibleName(), "<b>x</b>");
    EXPECT_EQ(labelText(*first, "mapsLabel"), "EU 20");
    EXPECT_EQ(labelText(*first, "modelLabel"), "X ABC");
    // "Y_ABC" names no region, so the maps stay empty and the whole description becomes the model
    // text.
    EXPECT_EQ(labelText(*rowAt(view, 1), "mapsLabel"), "");
    EXPECT_EQ(labelText(*rowAt(view, 1), "modelLabel"), "Y ABC");
    // The choice page has no restore column.
    EXPECT_FALSE(child<QLabel>(*first, "drfSupportedLabel")->isVisibleTo(first));

    // The connected device's general name stands in every row.
    const boost::shared_ptr<DeviceSelectionModel> named =
        modelOf({registration("A", "X_EU_20_ABC"), registration("B", "Y_ABC")});
    named->deviceName = QStringLiteral("Cruiser <i>5</i>");
    view.setModel(named);
    EXPECT_EQ(labelText(*rowAt(view, 0), "modelLabel"), "Cruiser <i>5</i>");
    EXPECT_EQ(labelText(*rowAt(view, 1), "modelLabel"), "Cruiser <i>5</i>");
    // The device's name replaces only the model text; the maps still come from the registration's
    // own description.
    EXPECT_EQ(labelText(*rowAt(view, 0), "mapsLabel"), "EU 20");
    EXPECT_EQ(child<QLabel>(*rowAt(view, 0), "modelLabel")->textFormat(), Qt::PlainText);
}

TEST_F(DeviceSelectionViewRows, TheManualRegistrationHintShowsWithExactlyOneRegistration) {
    DeviceSelectionView view;
    // The description changes along with the hint: it starts with "1741||" for one registration
    // and with "1025||" for none or two. Only this start is compared, so the wording after it is
    // left open.
    const struct {
        int count;
        bool hint;
        const char* description;
    } rows[] = {{0, false, "1025||"}, {1, true, "1741||"}, {2, false, "1025||"}};
    // One view takes all the counts in turn, so the last row also shows that the hint goes away
    // again when a second registration arrives.
    for (const auto& row : rows) {
        QList<RegistrationRecord> registrations;
        for (int i = 0; i < row.count; ++i)
            registrations << registration("R", "X_EU");
        view.setModel(modelOf(registrations));
        EXPECT_EQ(child<QListWidget>(view, "devicesList")->count(), row.count);
        // Asks whether the label would show if the view did. The view is never opened here, so
        // isVisible() would be false for every count.
        EXPECT_EQ(child<QLabel>(view, "registerManuallyText")->isVisibleTo(&view), row.hint) << row.count;
        EXPECT_TRUE(child<QLabel>(view, "deviceDescription")->text().startsWith(row.description))
            << row.count;
    }
}

TEST_F(DeviceSelectionViewRows, NextWaitsForAChoiceAndASecondChoiceUnchecksTheFirst) {
    DeviceSelectionView view;
    const boost::shared_ptr<DeviceSelectionModel> model =
        modelOf({registration("A", "X_EU"), registration("B", "X_EU"), registration("C", "X_EU")});
    view.setModel(model);
    QPushButton* next = child<QPushButton>(view, "nextButton");
    const int result = runModal(view, [&] {
        EXPECT_FALSE(next->isEnabled());
        // The click lands on a label, not on the check box: the row as a whole takes the choice.
        QTest::mouseClick(child<QLabel>(*rowAt(view, 0), "nameLabel"), Qt::LeftButton);
        EXPECT_TRUE(next->isEnabled());
        EXPECT_TRUE(rowAt(view, 0)->isChecked());
        QCheckBox* thirdBox = child<QCheckBox>(*rowAt(view, 2), "checkBox");
        QTest::mouseClick(thirdBox, Qt::LeftButton);
        // The page keeps at most one row checked, so choosing the third row has to clear the
        // first.
        EXPECT_FALSE(rowAt(view, 0)->isChecked());
        EXPECT_TRUE(thirdBox->isChecked());
        QTest::mouseClick(thirdBox, Qt::LeftButton); // the chosen box stays chosen
        EXPECT_TRUE(thirdBox->isChecked());
        next->click();
    });
    EXPECT_EQ(result, ViewResultNext);
    // The index counts from 0, so 2 is the third row, C. The cast is needed to reach selectedIndex
    // through the pointer getModel returns.
    EXPECT_EQ(boost::static_pointer_cast<DeviceSelectionModel>(view.getModel())->selectedIndex, 2);

    // The same view is filled again after Next was enabled, which shows that setModel itself takes
    // the old choice back.
    view.setModel(modelOf({registration("A", "X_EU")}));
    EXPECT_FALSE(next->isEnabled()); // a new list waits for a new choice
    EXPECT_EQ(runModal(view, [&] { child<QPushButton>(view, "cancelButton")->click(); }), ViewResultCancel);
}

TEST_F(DeviceSelectionViewRows, ThePageLogNamesThePageByClassAndARowByItsRegistration) {
    RecordingLogScope logScope;
    logScope.log().detailed = true;
    DeviceSelectionView view;
    view.setModel(modelOf({registration("Van", "X_EU")}));
    // The click is on the model text, yet the entry expected below carries the registration's
    // name, "Van".
    runModal(view, [&] { QTest::mouseClick(child<QLabel>(*rowAt(view, 0), "modelLabel"), Qt::LeftButton); });
    EXPECT_TRUE(logScope.entries().contains("ZorivanLorix::DeviceSelectionView shown"))
        << logScope.entries().join('|').toStdString();
    EXPECT_TRUE(logScope.entries().contains("Van selected"));
}

TEST(RegistrationSelectionComponentViewTest, ARowTheServerCannotRestoreCannotBeChosen) {
    QWidget holder;
    RegistrationSelectionComponentView yes(0, &holder);
    RegistrationSelectionComponentView no(1, &holder);
    // The holder has no layout, so without these moves both rows would lie on top of each other at
    // its corner.
    yes.move(0, 0);
    no.move(0, 40);
    yes.setDrfSupported(true);
    no.setDrfSupported(false);
    // Both rows report into one list, so a signal from the wrong row would show up as index 1.
    QList<int> chosen;
    for (RegistrationSelectionComponentView* row : {&yes, &no})
        QObject::connect(row, &RegistrationSelectionComponentView::selected,
                         [&chosen](int index) { chosen << index; });
    holder.show();
    EXPECT_TRUE(labelText(yes, "drfSupportedLabel").contains("color: green"));
    EXPECT_TRUE(labelText(yes, "drfSupportedLabel").contains("<a>1687||Yes</a>"));
    EXPECT_TRUE(labelText(no, "drfSupportedLabel").contains("<a>1688||No</a>"));
    EXPECT_FALSE(child<QCheckBox>(no, "checkBox")->isVisible());
    // Tries both ways in, through a label and on the row itself; neither may send the signal or
    // check the row.
    QTest::mouseClick(child<QLabel>(no, "nameLabel"), Qt::LeftButton);
    QTest::mouseClick(&no, Qt::LeftButton);
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_FALSE(no.isChecked());
    QTest::mouseClick(child<QLabel>(yes, "mapsLabel"), Qt::LeftButton);
    // Exactly one signal with the index of the row that can be chosen. It also proves that the
    // connection works, so the empty list above was not empty for lack of one.
    EXPECT_EQ(chosen, QList<int>{0});
    EXPECT_TRUE(yes.isChecked());
}

// The page as the user sees it: three registrations of the account, the second chosen.
TEST_F(DeviceSelectionViewRows, Screenshot) {
    const EnglishLook look;
    DeviceSelectionView view;
    view.setModel(modelOf({registration("Anna's car", "CRUISER_EU_20_5"),
                           registration("Camper <b>van</b>", "TOUR_EU_TRUCK_7"),
                           registration("Old device", "CLASSIC_2010")}));
    runModal(view, [&] {
        QTest::mouseClick(child<QLabel>(*rowAt(view, 1), "nameLabel"), Qt::LeftButton);
        // Under EnglishLook the text is the bare wording, without a number and bars in front as in
        // the tests above.
        EXPECT_EQ(child<QLabel>(view, "deviceHeader")->text(), "Select ZORIVAN device");
        EnglishLook::save(view, QStringLiteral("device-selection"));
    });
    // With a single registration the hint about registering manually appears, so this state gets a
    // picture of its own.
    view.setModel(modelOf({registration("Anna's car", "CRUISER_EU_20_5")}));
    runModal(view, [&] { EnglishLook::save(view, QStringLiteral("device-selection-one")); });
}

} // namespace
} // namespace ZorivanLorix

// The naming dialog: the Next rule, the length limit and trimming, what the model puts on the page in
// either use (registering, renaming), and names shown as typed (its pictures: PagePicturesTest).
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "gui/errors/ViewResult.h"
#include "gui/views/features/device/RegisterNewDeviceView.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

// Gives the naming dialog a model, types into its line edit and reads the new name back from the
// model. registerModel() makes the model for a first registration, and renameModel() takes that
// and replaces what differs when a device is renamed. Title and description are set for renaming
// only; without them the view shows its own header and prompt. One view serves several models in
// turn, so each setModel() has to replace everything the previous one left on the page.
boost::shared_ptr<RegisterNewDeviceModel> registerModel(const QString& initialName) {
    boost::shared_ptr<RegisterNewDeviceModel> model(new RegisterNewDeviceModel);
    model->infoLine1 = QStringLiteral("ZORIVAN Cruiser 5 (E:)");
    model->infoLine2 = QStringLiteral("ZORIVAN Cruiser 5");
    model->infoLine3 = QStringLiteral("Version: 7.6.0");
    model->initialName = initialName;
    model->showHint = true;
    return model;
}

// The second information line becomes the current name, which also stands in the line edit as the
// initial name; the first and third lines stay those of registerModel().
boost::shared_ptr<RegisterNewDeviceModel> renameModel(const QString& current) {
    boost::shared_ptr<RegisterNewDeviceModel> model = registerModel(current);
    model->infoLine2 = current;
    model->title = QStringLiteral("Change your device name");
    model->description =
        QStringLiteral("You can change the existing name of the connected ZORIVAN device. At the "
                       "moment the following name is used:");
    model->showHint = false;
    return model;
}

// Needs a view that already has a model of this type: the cast is static and checks nothing, and
// the result is used at once.
QString newNameOf(RegisterNewDeviceView& view) {
    return boost::static_pointer_cast<RegisterNewDeviceModel>(view.getModel())->newName;
}

TEST(RegisterNewDeviceViewTest, NextIsOffForBlanksAndTheNameComesBackTrimmed) {
    RegisterNewDeviceView view;
    QPushButton* next = child<QPushButton>(view, "nextPushButton");
    QLineEdit* edit = child<QLineEdit>(view, "deviceNameLineEdit");
    EXPECT_FALSE(next->isEnabled()); // before any model
    // The second row shows that blanks alone count as no name: Next stays off and the new name is
    // empty. In the third, blanks as the initial name do not enable Next either.
    const struct {
        const char* initial;
        bool nextOn;
        const char* typed; // after the initial text was cleared
        bool nextOnAfterTyping;
        const char* newName;
    } rows[] = {
        {"P1", true, "  My car \t", true, "My car"}, // a suggested name enables Next at once
        {"", false, "   ", false, ""},
        {"   ", false, " x", true, "x"},
    };
    // The view is reused, so the second row also proves that an enabled Next does not survive a
    // new model with an empty name.
    for (const auto& row : rows) {
        view.setModel(registerModel(QString::fromLatin1(row.initial)));
        EXPECT_EQ(next->isEnabled(), row.nextOn) << row.initial;
        const int result = runModal(view, [&] {
            // Without this the typed keys would be added to the initial text, "P1" for the first
            // row.
            edit->clear();
            QTest::keyClicks(edit, QString::fromLatin1(row.typed));
            EXPECT_EQ(next->isEnabled(), row.nextOnAfterTyping) << row.typed;
            // Where Next stays off nothing leaves the page, and runModal() gives ViewResultNone.
            if (next->isEnabled())
                next->click();
        });
        EXPECT_EQ(result, row.nextOnAfterTyping ? ViewResultNext : ViewResultNone) << row.typed;
        // Blanks are cut at the ends only: the one inside "My car" stays.
        EXPECT_EQ(newNameOf(view), row.newName);
    }
    // Runs with the model of the last row, still set from the loop.
    EXPECT_EQ(runModal(view, [&] { child<QPushButton>(view, "cancelPushButton")->click(); }),
              ViewResultCancel);
}

TEST(RegisterNewDeviceViewTest, TheNameTakesAtMost64Characters) {
    RegisterNewDeviceView view;
    // The limit holds for a suggested name as well as for typing: 70 characters go in and the line
    // edit keeps 64.
    view.setModel(registerModel(QString(70, QLatin1Char('a'))));
    QLineEdit* edit = child<QLineEdit>(view, "deviceNameLineEdit");
    EXPECT_EQ(edit->text().size(), 64);
    // The line edit is already full, so these three keys must change nothing. No button is
    // pressed, yet the name is in the model afterwards.
    runModal(view, [&] { QTest::keyClicks(edit, QStringLiteral("bcd")); });
    EXPECT_EQ(newNameOf(view), QString(64, QLatin1Char('a')));
}

// Renaming comes first and registering second, so that a title, prompt or hidden hint left over
// from the first model would show up in the second half.
TEST(RegisterNewDeviceViewTest, TheModelFillsThePageForRegisteringAndRenaming) {
    RegisterNewDeviceView view;
    QLabel* header = child<QLabel>(view, "labelHeader");
    QLabel* prompt = child<QLabel>(view, "labelName");
    QLabel* hint = child<QLabel>(view, "labelDescription");
    QLabel* deviceLines = child<QLabel>(view, "deviceLabel");

    view.setModel(renameModel(QStringLiteral("<b>x</b>")));
    EXPECT_EQ(header->text(), "Change your device name");
    EXPECT_TRUE(prompt->text().startsWith("You can change"));
    // The view itself is not shown in this test, so isVisible() would be false for every part.
    // isVisibleTo() tells whether the hint would appear together with the view.
    EXPECT_FALSE(hint->isVisibleTo(&view));
    // The three information lines are joined by line breaks, and the tags in the name stay
    // readable characters.
    EXPECT_EQ(deviceLines->text(), "ZORIVAN Cruiser 5 (E:)\n<b>x</b>\nVersion: 7.6.0");
    EXPECT_EQ(child<QLineEdit>(view, "deviceNameLineEdit")->text(), "<b>x</b>");
    // Names are shown as typed, never as markup.
    for (QLabel* label : {header, prompt, deviceLines})
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();

    // The same view registering afterwards: its own header and prompt again, with the hint.
    view.setModel(registerModel(QStringLiteral("P1")));
    // No title came with this model, so the header returns to the view's own text.
    EXPECT_EQ(header->text(), "1352||Register ZORIVAN device");
    EXPECT_EQ(prompt->text(), "1354||Enter a name for the device:");
    EXPECT_TRUE(hint->isVisibleTo(&view));
}

} // namespace
} // namespace ZorivanLorix

// The two pages of the contacts import as the user meets them: the source rows and the Next rule of
// the source list (grey placeholders count as empty), and the confirmation's texts.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "gui/contacts/SyncApplicationComponent.h"
#include "gui/contacts/SyncApplicationsList.h"
#include "gui/contacts/SyncConfirmationView.h"
#include "gui/contacts/models/ImportersFactory.h"
#include "gui/core/IsolatedText.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/common/LorixCheckBox.h"

namespace ZorivanLorix {
namespace {

// Drives real widgets without a user: the tests call a row's click slot or set text in its edits,
// then read the Next state and the model that the fixture shares with the page. Child widgets are
// found by object name, so a renamed widget breaks the lookups here. The modal runs are ended by a
// button click that is queued before showModal() is called.
QLineEdit* edit(SyncApplicationComponent* row, const char* name) {
    return row->findChild<QLineEdit*>(QLatin1String(name));
}

class SyncApplicationsListTest : public ::testing::Test {
protected:
    SyncApplicationsListTest() {
        model = ImportersFactory().getModel();
        page.setModel(model);
        page.show();
    }
    // The row painted as it would be on screen, so that its placeholders are set.
    void paint(SyncApplicationComponent* row) {
        // Handles the pending show and focus events first. repaint() then paints at once, where
        // update() would only queue it, so the text is in place when the test reads it.
        QCoreApplication::processEvents();
        row->repaint();
    }

    // Declared before the page, so the page is destroyed first, while this pointer still holds the
    // model.
    boost::shared_ptr<SyncDataModel> model;
    SyncApplicationsList page;
};

TEST_F(SyncApplicationsListTest, EveryRowsBoxIsTheProgramsCheckBoxThatTheStyleFramesWhole) {
    // A plain check box gets the platform's indicator, larger than the row's 13 px: it was cut to a half
    // frame until ticked.
    for (int i = 0; page.row(i); ++i) {
        SCOPED_TRACE(i);
        // The loop stops at the first index for which row() gives null. The cast gives null for a
        // missing box as well as for a plain QCheckBox, so both fail here.
        EXPECT_NE(
            qobject_cast<LorixCheckBox*>(page.row(i)->findChild<QCheckBox*>(QStringLiteral("checkBox"))),
            nullptr);
    }
}

TEST_F(SyncApplicationsListTest, TheAddressBookNeedsNoAccount) {
    SyncApplicationComponent* outlook = page.row(0);
    ASSERT_NE(outlook, nullptr);
    EXPECT_FALSE(page.isNextEnabled());
    outlook->on_checkBox_clicked();
    EXPECT_TRUE(page.isNextEnabled());
    EXPECT_EQ(model->selectedApplication, 0);
    EXPECT_FALSE(edit(outlook, "emailEdit")->isVisible());
}

TEST_F(SyncApplicationsListTest, TheWebAccountNeedsBothFieldsAndPlaceholdersCountAsEmpty) {
    SyncApplicationComponent* google = page.row(1);
    google->on_checkBox_clicked();
    QLineEdit* email = edit(google, "emailEdit");
    QLineEdit* password = edit(google, "lineEdit");
    // Neither edit has the focus, so both show their grey placeholders.
    page.setFocus();
    paint(google);
    EXPECT_TRUE(email->isVisible());
    // The placeholder is real text of the edit, not Qt's placeholderText, so text() returns it and
    // a mere test for empty text would enable Next.
    EXPECT_EQ(email->text(), QStringLiteral("1789||Email:")) << "the grey placeholder";
    EXPECT_FALSE(page.isNextEnabled());
    // Choosing the row again with only the placeholders: still no account.
    google->on_checkBox_clicked();
    EXPECT_FALSE(page.isNextEnabled());

    email->setText(QStringLiteral("anna@example.com"));
    EXPECT_FALSE(page.isNextEnabled()) << "the password is still the placeholder";
    // The blanks at both ends are there to be trimmed: the model below must hold "secret".
    password->setText(QStringLiteral(" secret "));
    EXPECT_TRUE(page.isNextEnabled());
    EXPECT_EQ(model->email, QStringLiteral("anna@example.com"));
    EXPECT_EQ(model->password, QStringLiteral("secret"));
    EXPECT_EQ(model->selectedApplication, 1);

    // Unlike the placeholder, this is a truly empty text, and Next has to fall back for it too.
    password->clear();
    EXPECT_FALSE(page.isNextEnabled());
}

TEST_F(SyncApplicationsListTest, ASecondRowUnchecksTheFirstAndTheButtonsEndThePage) {
    // The slot is called directly, so no real click toggles the box beforehand; the checked state
    // expected below has to come from the slot.
    page.row(1)->on_checkBox_clicked();
    EXPECT_TRUE(page.row(1)->isChecked());
    page.row(0)->on_checkBox_clicked();
    EXPECT_FALSE(page.row(1)->isChecked());
    EXPECT_FALSE(edit(page.row(1), "emailEdit")->isVisible());
    EXPECT_TRUE(page.row(0)->isChecked());

    // make_pair turns the names into const char*, so literals of different lengths still give one
    // pair type for the list.
    for (const auto& button :
         {std::make_pair("next", int(ViewResultNext)), std::make_pair("cancel", int(ViewResultCancel))}) {
        // showModal() blocks until the page ends, so the click must be queued first; the zero
        // timer fires once events are processed. click() does nothing on a disabled button, so
        // "next" relies on row 0, which needs no account, being checked.
        QTimer::singleShot(0, &page, [this, name = button.first] {
            page.findChild<QPushButton*>(QLatin1String(name))->click();
        });
        EXPECT_EQ(page.showModal(), button.second);
    }
}

TEST(SyncConfirmationViewTest, TheTextsShowSourceAccountAndCountInBold) {
    boost::shared_ptr<SyncDataModel> model = ImportersFactory().getModel();
    model->selectedApplication = 1;
    // Markup inside the address shows whether it is escaped: the label must carry "&lt;b&gt;", not
    // a tag that would be rendered.
    model->email = QStringLiteral("anna<b>@example.com");
    model->validCount = 250;
    SyncConfirmationView page;
    page.setModel(model);
    page.show();
    const auto label = [&page](const char* name) { return page.findChild<QLabel*>(QLatin1String(name)); };
    EXPECT_TRUE(label("textLabel")->text().contains(QLatin1String("<c>1772||Google Mail/Contacts</c>")));
    EXPECT_TRUE(label("validContactsInfo")->text().contains(QLatin1String("<c>250</c>")));
    EXPECT_TRUE(label("email")->isVisible());
    EXPECT_TRUE(label("email")->text().contains(
        "<c>1793||Email: " + isolatedText(QStringLiteral("anna&lt;b&gt;@example.com")) + "</c>"))
        << label("email")->text().toStdString();
    // The model's userName is still empty here, and a line without a value is hidden.
    EXPECT_FALSE(label("userName")->isVisible());
    EXPECT_FALSE(label("numberOfValidContacts")->isVisible());

    model->selectedApplication = 0;
    model->email.clear();
    model->userName = QStringLiteral("Ann Example");
    // The same model is set again so that the labels follow its changed fields: the email line
    // goes and the name line appears.
    page.setModel(model);
    EXPECT_FALSE(label("email")->isVisible());
    EXPECT_TRUE(label("userName")->isVisible());
    EXPECT_TRUE(
        label("userName")
            ->text()
            .contains("<c>1794||Name of  user: " + isolatedText(QStringLiteral("Ann Example")) + "</c>"));

    for (const auto& button :
         {std::make_pair("next", int(ViewResultNext)), std::make_pair("back", int(ViewResultBack)),
          std::make_pair("cancel", int(ViewResultCancel))}) {
        // Queued before showModal() for the same reason as in the source list. One page serves all
        // three runs, so it must be able to run again after it has ended.
        QTimer::singleShot(0, &page, [&page, name = button.first] {
            page.findChild<QPushButton*>(QLatin1String(name))->click();
        });
        EXPECT_EQ(page.showModal(), button.second);
    }
}

} // namespace
} // namespace ZorivanLorix

// The update offer: the backup recommendation against the account's flag and for good, the version
// lines, the integrity note, the kept update record, the buttons' signals, the program-update offer's
// captions across a language change, and pictures of both offers.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "gui/core/FeatureFlags.h"
#include "gui/core/IsolatedText.h"
#include "gui/views/features/update/UpdateSoftwareView.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

// The feature flags are static and outlive a single test, so they are cleared both before and
// after each one; a flag left set would change what the next view shows.
class UpdateSoftwareViewTest : public ::testing::Test {
protected:
    void SetUp() override { FeatureFlags::set(false, false, false, false); }
    void TearDown() override { FeatureFlags::set(false, false, false, false); }
    // Touches the second of the four flags and sets the other three to false, so a call also
    // undoes anything a test had set there.
    static void setBackupDisabled(bool disabled) { FeatureFlags::set(false, disabled, false, false); }
};

// Fills the offer as the program-update flow does.
void makeProgramOffer(UpdateSoftwareView& view) {
    view.setNextButtonText(QStringLiteral("OK"));
    view.setReturnButtonText(QStringLiteral("Quit"));
    view.hideBackupRecommendation();
    view.setHeaderText(QStringLiteral("An update is available for your ZORIVAN Lorix."));
    view.setVersionInfo(QStringLiteral("2.4.0"), QStringLiteral("2.5.1"), QString(), false);
}

// One view goes through all the steps, because the point is what it remembers: the third step
// shows that a set flag hides the recommendation for one showing, the last that
// hideBackupRecommendation() outlasts a cleared flag.
TEST_F(UpdateSoftwareViewTest, TheBackupRecommendationFollowsTheFlagAtEachShowingUntilHiddenForGood) {
    UpdateSoftwareView view;
    QWidget* recommendation = child<QWidget>(view, "infoHolder");
    const struct {
        bool backupDisabled;
        bool hideForGood;
        bool shown;
    } steps[] = {{false, false, true},
                 {true, false, false},
                 {false, false, true},
                 {false, true, false},
                 {false, false, false}};
    for (const auto& step : steps) {
        // The flag has to change before show(), since the expectation is that the view looks at it
        // when it is shown. Step two sets it and expects the recommendation hidden, step three
        // clears it and expects it back.
        setBackupDisabled(step.backupDisabled);
        if (step.hideForGood)
            view.hideBackupRecommendation();
        view.show();
        // isVisible() is true only while the parents are shown too, so this must be read between
        // show() and hide(). The streamed values name the failing step.
        EXPECT_EQ(recommendation->isVisible(), step.shown) << step.backupDisabled << step.hideForGood;
        view.hide();
        // The same when the page is shown as a plain widget.
        static_cast<QWidget&>(view).show();
        EXPECT_EQ(recommendation->isVisible(), step.shown) << step.backupDisabled << step.hideForGood;
        view.hide();
    }
}

TEST_F(UpdateSoftwareViewTest, VersionLinesTitleAndIntegrityNote) {
    UpdateSoftwareView view;
    QLabel* title = child<QLabel>(view, "titleLabel");
    // The new version carries markup on purpose: the labels must show the tags as characters,
    // which the plain text format checked below ensures.
    view.setVersionInfo(QStringLiteral("7.5.9"), QStringLiteral("<b>7.6.0</b>"),
                        QStringLiteral("1719||420 MB"), true);
    EXPECT_EQ(title->text(), "1308||Update of the ZORIVAN software to version " +
                                 isolatedText(QStringLiteral("<b>7.6.0</b>")));
    EXPECT_EQ(child<QLabel>(view, "oldVersionLabel")->text(), "1309||Installed version:\n7.5.9");
    EXPECT_EQ(child<QLabel>(view, "newVersionLabel")->text(),
              "1310||Update to version:\n<b>7.6.0</b>\n1719||420 MB");
    for (const char* name : {"titleLabel", "oldVersionLabel", "newVersionLabel"})
        EXPECT_EQ(child<QLabel>(view, name)->textFormat(), Qt::PlainText) << name;
    // Without title the earlier title stays; an empty extra leaves the line break.
    view.setVersionInfo(QStringLiteral("1.0"), QStringLiteral("2.0"), QString(), false);
    EXPECT_EQ(title->text(), "1308||Update of the ZORIVAN software to version " +
                                 isolatedText(QStringLiteral("<b>7.6.0</b>")));
    // The label is the caption, the version, a line break and the extra text, so an empty extra
    // gives "2.0" followed by a bare line break.
    EXPECT_EQ(child<QLabel>(view, "newVersionLabel")->text(), "1310||Update to version:\n2.0\n");

    QLabel* note = child<QLabel>(view, "integrityTestLabel");
    view.show();
    // The view is already on screen here, so the note has to appear at once and not just at the
    // next showing.
    view.setIntegrityCheckText(QStringLiteral("Integrity test is activated"));
    EXPECT_TRUE(note->isVisible());
    view.hideIntegrityCheckText();
    // Once hidden, the note takes new text but stays hidden, even through another show(). Text and
    // visibility are therefore checked apart.
    view.setIntegrityCheckText(QStringLiteral("again"));
    view.show();
    EXPECT_EQ(note->text(), "again");
    EXPECT_FALSE(note->isVisible());
}

TEST_F(UpdateSoftwareViewTest, TheUpdateRecordIsKeptAsGivenAndStartsEmpty) {
    UpdateSoftwareView view;
    const SoftwareFileInfo before = view.newVersion();
    // The pointers refer to members of the local copy, which outlives the loop.
    for (const QString* text : {&before.resultCode, &before.clientType, &before.clientVersion,
                                &before.fileSize, &before.fileSizeUncompressed, &before.md5, &before.sha1,
                                &before.url, &before.releaseDate, &before.installNotes})
        EXPECT_TRUE(text->isEmpty());
    SoftwareFileInfo offer;
    offer.resultCode = QStringLiteral("100");
    offer.clientVersion = QStringLiteral("2.5.1");
    offer.url = QStringLiteral("https://downloads.example.org/lorix-2.5.1.zip");
    offer.md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
    view.setNewVersion(offer);
    offer.url.clear(); // the view keeps its own copy
    const SoftwareFileInfo kept = view.newVersion();
    EXPECT_EQ(kept.clientVersion, "2.5.1");
    EXPECT_EQ(kept.url, "https://downloads.example.org/lorix-2.5.1.zip");
    // Only the url of the caller's record was cleared, so its md5 still serves as the expected
    // value.
    EXPECT_EQ(kept.md5, offer.md5);
}

TEST_F(UpdateSoftwareViewTest, EachButtonSendsItsSignalAndTheInstallNotesBackupButtonActsLikeThisOne) {
    UpdateSoftwareView view;
    view.show();
    // A spy counts from its construction on, so all three must exist before the first click.
    QSignalSpy next(&view, &UpdateSoftwareView::nextButton_clicked);
    QSignalSpy back(&view, &UpdateSoftwareView::returnButton_clicked);
    QSignalSpy backup(&view, &UpdateSoftwareView::backupRestoreButton_clicked);
    child<QPushButton>(view, "nextButton")->click();
    child<QPushButton>(view, "returnButton")->click();
    child<QPushButton>(view, "backupAndRestoreButton")->click();
    // click() emits directly, so the counts are ready without an event loop. Exactly 1 also rules
    // out a button connected twice, which would give 2.
    EXPECT_EQ(next.count(), 1);
    EXPECT_EQ(back.count(), 1);
    EXPECT_EQ(backup.count(), 1);
    // Another page's backup button is wired to the slot.
    QPushButton otherPage;
    QObject::connect(&otherPage, &QPushButton::clicked, &view,
                     &UpdateSoftwareView::on_backupAndRestoreButton_clicked);
    otherPage.click();
    // One signal from the view's own button and one through the slot make 2, while the next
    // button's count must stay at 1.
    EXPECT_EQ(backup.count(), 2);
    EXPECT_EQ(next.count(), 1);
}

TEST_F(UpdateSoftwareViewTest, TheProgramOfferKeepsItsCaptionsAcrossALanguageChange) {
    UpdateSoftwareView view;
    makeProgramOffer(view);
    // sendEvent() delivers at once and does not take ownership, so the event can live on the stack
    // and be sent to the second view as well.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&view, &change);
    EXPECT_EQ(child<QPushButton>(view, "nextButton")->text(), "OK");
    EXPECT_EQ(child<QPushButton>(view, "returnButton")->text(), "Quit");
    EXPECT_EQ(child<QLabel>(view, "labelHeader")->text(), "An update is available for your ZORIVAN Lorix.");
    // This label was given no caption by the offer, so after the language change it must hold the
    // form's text, unlike the three checked before it.
    EXPECT_EQ(child<QLabel>(view, "labelInfo")->text(),
              "1376||We recommend that you make a backup of the memory card before downloading.");

    UpdateSoftwareView deviceOffer; // the device offer keeps the form's own texts
    QCoreApplication::sendEvent(&deviceOffer, &change);
    EXPECT_EQ(child<QPushButton>(deviceOffer, "nextButton")->text(), "1374||Next");
    EXPECT_EQ(child<QPushButton>(deviceOffer, "returnButton")->text(), "1377||Back");
}

// Both offers as the user sees them.
TEST_F(UpdateSoftwareViewTest, Screenshots) {
    // Declared outside both blocks so that it is in force before each view is built and until
    // after each is destroyed.
    const EnglishLook look;
    {
        UpdateSoftwareView view;
        view.setVersionInfo(QStringLiteral("7.5.9"), QStringLiteral("7.6.0"),
                            QStringLiteral("Download size: 420 MB"), true);
        view.setIntegrityCheckText(QStringLiteral("Integrity test is activated"));
        view.show();
        // Qt reads a single "&" in a button's text as a shortcut mark, so a visible ampersand is
        // written "&&", and text() returns it in that doubled form.
        EXPECT_EQ(child<QPushButton>(view, "backupAndRestoreButton")->text(), " Backup && Restore");
        EnglishLook::save(view, QStringLiteral("update-device-software"));
    }
    {
        UpdateSoftwareView view;
        makeProgramOffer(view);
        view.hideIntegrityCheckText();
        view.show();
        EnglishLook::save(view, QStringLiteral("update-program"));
    }
}

} // namespace
} // namespace ZorivanLorix

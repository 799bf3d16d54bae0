// The device software update's page against a recorded work area and a server client double: the check
// with the server and what its answer opens (the up-to-date message or the offer), its errors, the
// gates' offer through the second entry, and where the offer and the finish page lead.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "gui/controllers/update/SoftwareUpdatePage.h"
#include "gui/controllers/update/UpdateSoftwareController.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/features/download/SelectDownloadView.h"
#include "gui/views/features/update/UpdateSoftwareView.h"
#include "tests/support/gui/BackendDoubles.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/KeptClose.h"
#include "tests/support/gui/KeysAsTexts.h"
#include "tests/support/gui/ManagerDouble.h"
#include "tests/support/gui/QueryManagerDouble.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

// The label is found by its object name. If it is missing the text is empty, so a comparison fails
// without a null pointer being used.
QString messageText(const GeneralConfirmationView& page) {
    const auto* label = page.findChild<QLabel*>(QStringLiteral("confirmationMessageLabel"));
    return label ? label->text() : QString();
}

class SoftwareUpdatePageTest : public ::testing::Test {
protected:
    // Both views belong to the area as its children, so the fixture keeps plain pointers and
    // deletes neither.
    SoftwareUpdatePageTest()
        : offer(new UpdateSoftwareView(&area)), message(new GeneralConfirmationView(&area)) {
        // A child counts as visible only inside a shown parent. With the area shown and both views
        // hidden, a visible view later on can only have been opened by the test.
        area.show();
        offer->hide();
        message->hide();
        devices.device.software.version = QStringLiteral("7.5.9");
        SoftwareUpdatePage::Views views;
        views.area = &area;
        views.offer = offer;
        views.messages = message;
        SoftwareUpdatePage::Roads roads;
        // The roads write into the same list as the work area, so a test can check the order
        // between the two kinds of call.
        roads.ejectDevice = [this]() { work.calls << QStringLiteral("eject"); };
        roads.updateDeviceActions = [this]() { work.calls << QStringLiteral("device actions"); };
        page.reset(new SoftwareUpdatePage(work, views, roads,
                                          ControllerPeers{nullptr, &monitor, nullptr, &devices, &queries}));
    }
    int versionQueries() const {
        int count = 0;
        for (const auto& started : queries.started)
            count += started.first == GET_SOFTWARE_VERSION2 ? 1 : 0;
        return count;
    }
    // The fixture does not create this view; the page places it in the area. The result is null if
    // it is not there.
    SelectDownloadView* releaseNotes() const {
        return area.findChild<SelectDownloadView*>(QStringLiteral("UpdateReleaseNotesView"));
    }

    KeysAsTexts keys;
    ManagerDouble shell;
    ErrorDialogDouble dialog;
    WorkAreaDouble work;
    DeviceManagerDouble devices;
    QueryManagerDouble queries;
    StatusProgressDouble monitor;
    QWidget area;
    UpdateSoftwareView* offer;
    GeneralConfirmationView* message;
    // Declared last and so destroyed first, before the views and peers it was given.
    std::unique_ptr<SoftwareUpdatePage> page;
};

TEST_F(SoftwareUpdatePageTest, ACurrentSoftwareIsSaidWithTheInstalledVersionAndItsOkLeadsHome) {
    EXPECT_EQ(page->gate(), IFeaturePage::Gate::DeviceWithAnySoftware);
    // Code 103 leads to the up-to-date message, while 100, used in the next tests, leads to the
    // offer.
    queries.softwareVersion2.resultCode = QStringLiteral("103");
    // Markup stands in for the version number because a label could otherwise render it and lose
    // the tags.
    devices.device.software.version = QStringLiteral("<b>7</b>");
    page->open();
    EXPECT_EQ(versionQueries(), 1);
    EXPECT_EQ(work.calls, (QStringList{"device actions", "header 1326||Update Software"}));
    EXPECT_TRUE(message->isVisible());
    EXPECT_TRUE(messageText(*message).startsWith("1427||")) << messageText(*message).toStdString();
    // The device's version is shown as it is, not as markup.
    EXPECT_TRUE(messageText(*message).contains("&lt;b&gt;7&lt;/b&gt;"))
        << messageText(*message).toStdString();
    EXPECT_EQ(message->findChild<QPushButton*>(QStringLiteral("returnButton"))->text(), "1500||OK");
    EXPECT_FALSE(offer->isVisible());

    // Its Return leads to the welcome page until the work area is emptied.
    work.calls.clear();
    Q_EMIT message->returnButtonClicked_signal();
    EXPECT_EQ(work.calls, QStringList{"welcome"});
    page->open();
    page->open(); // once connected, however often the message shows
    // The reset comes after several openings, so a connection left over from any of them would
    // still record "welcome" below.
    page->reset();
    work.calls.clear();
    Q_EMIT message->returnButtonClicked_signal();
    EXPECT_TRUE(work.calls.isEmpty());
}

TEST_F(SoftwareUpdatePageTest, AnOfferedVersionIsKeptAndItsOfferOpens) {
    queries.softwareVersion2.resultCode = QStringLiteral("100");
    queries.softwareVersion2.clientVersion = QStringLiteral("7.7.0");
    page->open();
    // The header is the same as for the up-to-date message; the info text 1327 appears only with
    // the offer.
    EXPECT_EQ(work.calls, (QStringList{"device actions", "header 1326||Update Software", "info 1327"}));
    // The server's answer is stored with the device manager as well as shown.
    EXPECT_EQ(devices.softwareInfo.clientVersion, QStringLiteral("7.7.0"));
    EXPECT_TRUE(offer->isVisible());
    EXPECT_FALSE(message->isVisible());
    EXPECT_TRUE(dialog.shown.isEmpty());
}

TEST_F(SoftwareUpdatePageTest, AFailedCheckIsShownAndItsAnswerDecidesWhatFollows) {
    // Each row gives the dialog's answers and what follows. In the last one the first query fails
    // with FS204, Retry asks again, the second failure is answered with Cancel, and "device
    // actions" appears twice because a retry repeats that step too. After a refusal, Ok leads to
    // the welcome page and Cancel stays. No row sets the header, as it comes only with a
    // successful check.
    const struct {
        const char* name;
        bool refused;
        QList<int> answers;
        QStringList shown;
        int queries;
        QStringList calls;
    } rows[] = {
        {"refused, Ok", true, {ViewResultOk}, {"CG2009"}, 0, {"device actions", "welcome"}},
        {"refused, Cancel", true, {ViewResultCancel}, {"CG2009"}, 0, {"device actions"}},
        {"server error, Retry then Cancel",
         false,
         {ViewResultRetry, ViewResultCancel},
         {"FS204", "FS204"},
         2,
         {"device actions", "device actions"}},
    };
    // Set once for all rows: the refused ones never get as far as reading an answer, so it takes
    // effect only in the last.
    queries.softwareVersion2Failure = []() {
        throw createServerException(makeErrorCode(QStringLiteral("FS204")), false);
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        queries.refuse = row.refused;
        // The fixture is shared by the rows, so the records have to be emptied for the counts to
        // belong to one row.
        queries.started.clear();
        dialog.shown.clear();
        dialog.answers = row.answers;
        work.calls.clear();
        page->open();
        EXPECT_EQ(dialog.shown, row.shown);
        EXPECT_EQ(versionQueries(), row.queries);
        EXPECT_EQ(work.calls, row.calls);
        EXPECT_FALSE(offer->isVisible());
    }
}

// A close asked for while the check waits for the server is kept for the check's end: the error it ended
// with is shown, and its Retry asks the server again only once the close's question is answered with
// Cancel (after OK the close comes then, not after another check).
TEST_F(SoftwareUpdatePageTest, ACloseKeptDuringTheCheckHoldsItsRetryUntilItIsAnswered) {
    SettingsDouble settings;
    KeptClose kept(&area, work, {nullptr, &monitor, &settings});
    queries.softwareVersion2Failure = []() {
        throw createServerException(makeErrorCode(QStringLiteral("FS204")), false);
    };
    // With Cancel, the Retry goes ahead after the question: a second query, a second FS204, then
    // the dialog's Cancel. With Ok, the Retry is dropped, so there is one query and one error, and
    // the second dialog answer stays unused.
    const struct {
        CloseAnswer reply;
        QStringList shown;
        int queries;
    } rows[] = {
        {CloseAnswer::Cancel, {"FS204", "FS204"}, 2},
        {CloseAnswer::Ok, {"FS204"}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(closeAnswerName(row.reply));
        queries.started.clear();
        dialog.shown.clear();
        kept.answer = row.reply;
        bool closed = false;
        queries.duringQuery = [&](int) {
            // The retry runs this hook again, and without the guard it would ask for a second
            // close and a second question.
            if (closed)
                return;
            closed = true;
            // The flag is up only around the request, so the close meets a running network
            // operation and is kept; afterwards the check can end as usual.
            monitor.networkRunning = true;
            kept.exit.requestExit();
            monitor.networkRunning = false;
        };
        dialog.answers = {ViewResultRetry, ViewResultCancel};
        page->open();
        EXPECT_EQ(dialog.shown, row.shown);
        EXPECT_EQ(versionQueries(), row.queries);
        EXPECT_EQ(kept.questions, 1);
        EXPECT_FALSE(offer->isVisible());
        // The hook refers to a local of this pass of the loop, so it must be removed before that
        // local goes out of scope.
        queries.duringQuery = nullptr;
        // The second row again expects exactly one question, so nothing of the first row's close
        // may remain.
        kept.forget();
    }
}

TEST_F(SoftwareUpdatePageTest, TheGatesOfferShowsTheReadsAnswerWithoutAskingAgain) {
    const std::unique_ptr<IFeaturePage> entry = page->offerEntry();
    // The page itself requires a device with software; this entry has no gate of its own.
    EXPECT_EQ(entry->gate(), IFeaturePage::Gate::None);
    // The answer is put in place directly, as if an earlier read had fetched it, so any query
    // recorded below would be a needless one.
    queries.softwareVersion2.resultCode = QStringLiteral("100");
    queries.softwareVersion2.clientVersion = QStringLiteral("7.7.0");
    entry->open();
    EXPECT_TRUE(queries.started.isEmpty());
    EXPECT_TRUE(offer->isVisible());
    // Compared with opening the page itself, the "device actions" step is absent.
    EXPECT_EQ(work.calls, (QStringList{"header 1326||Update Software", "info 1327"}));
}

TEST_F(SoftwareUpdatePageTest, TheOfferLeadsHomeAndTheFinishPageGivesTheControlsBackBeforeTheEject) {
    Q_EMIT offer->returnButton_clicked();
    EXPECT_EQ(work.calls, QStringList{"welcome"});

    work.calls.clear();
    Q_EMIT page->controller()->return_clicked();
    // The order matters: the work area is released before the eject begins.
    EXPECT_EQ(work.calls, (QStringList{"not busy", "eject"}));

    // The work area's reset hides the release notes.
    ASSERT_TRUE(releaseNotes());
    // Shown first, so that the check after the reset proves a change. The explicit hidden state is
    // read, which does not depend on whether the parent is visible.
    releaseNotes()->show();
    page->reset();
    EXPECT_TRUE(releaseNotes()->isHidden());
}

} // namespace
} // namespace ZorivanLorix

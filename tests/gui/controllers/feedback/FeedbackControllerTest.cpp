// The feedback form's controller: the checks of the form in their order, the event the server
// receives (texts squeezed to Latin-1), a failed send that keeps the form and shows its error, and the
// two ends (the start sequence goes on, or the thank-you message).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTranslator>

#include "gui/controllers/feedback/FeedbackController.h"
#include "gui/core/Constants.h"
#include "gui/errors/Exceptions.h"
#include "gui/views/common/FeedBackView.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/QueryManagerDouble.h"

namespace ZorivanLorix {
namespace {

// The English texts, for the whole life of the views made after it.
struct English {
    QTranslator translator;
    English() {
        // A missing file is only recorded as a failure here and the test body still runs, so
        // mismatches in the English texts further on can be mere consequences of this one.
        EXPECT_TRUE(translator.load(QStringLiteral(LORIX_BUILD_DIR "/share/Lorix/lang/1.qm")));
        QCoreApplication::installTranslator(&translator);
    }
    ~English() { QCoreApplication::removeTranslator(&translator); }
};

// Each test gets a fresh form, message view, doubles and controller. Tests drive the controller
// directly, then read what it did from the doubles, the signals and the labels.
class FeedbackControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        controller.init(&view, &message, ControllerPeers{nullptr, nullptr, nullptr, &devices});
    }
    template <class Widget> Widget* field(const char* name) {
        // The name is the widget's Qt object name. An unknown name or a wrong widget type gives
        // null, which the callers dereference unchecked, so these names must follow the form's.
        return view.findChild<Widget*>(QLatin1String(name));
    }
    void fill(const QString& email, const QString& name, const QString& comment) {
        field<QLineEdit>("emailText")->setText(email);
        field<QLineEdit>("userNameText")->setText(name);
        // Set as plain text, so markup typed by the user, such as <b>, stays literal characters
        // and can be expected unchanged in the event.
        field<QTextEdit>("commentText")->setPlainText(comment);
    }
    QList<QMap<QString, QString>> feedbackEvents() const {
        QList<QMap<QString, QString>> result;
        // Filtered by kind, so that the counts in the tests concern feedback alone, whatever other
        // events are recorded.
        for (const auto& event : queries.events()) {
            if (event.value(kEventKey) == kEventUserFeedback)
                result << event;
        }
        return result;
    }
    QString messageText() {
        return message.findChild<QLabel*>(QStringLiteral("confirmationMessageLabel"))->text();
    }

    // Declared ahead of the views because members are built in order: the translator must be
    // installed before the views make their texts.
    English english;
    // Parent of both views, so it must stay declared before them. Members are destroyed in reverse
    // order, and the views have to detach from it before its destructor would delete them as
    // children.
    QWidget workArea;
    FeedBackView view{&workArea, nullptr};
    GeneralConfirmationView message{&workArea};
    DeviceManagerDouble devices;
    QueryManagerDouble queries;
    ErrorDialogDouble dialog;
    FeedbackController controller;
};

// The first row lacks all three inputs yet expects CG2013 alone: checking stops at the first
// failure, in the order e-mail, name, comment. The last row shows how little the address check
// asks for: "a@" passes.
TEST_F(FeedbackControllerTest, TheFirstMissingInputIsShownAndNothingIsSent) {
    const struct {
        const char* email;
        const char* name;
        const char* comment;
        const char* code; // "" sent
    } cases[] = {
        {"", "", "", "CG2013"},
        {"no-at-sign", "Ann", "fine", "CG2013"},
        {"ann@example.test", "", "", "CG2014"},
        {"ann@example.test", "Ann", "", "CG2015"},
        {"a@", "Ann", "fine", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The rows share one fixture, so the records are emptied to let each row count only its
        // own dialogs and events.
        dialog.shown.clear();
        queries.started.clear();
        fill(QString::fromUtf8(c.email), QString::fromUtf8(c.name), QString::fromUtf8(c.comment));
        controller.on_SendFeedback(false);
        // An empty code stands for a send that goes through: no dialog and one event. Otherwise
        // exactly one dialog and no event are expected.
        EXPECT_EQ(dialog.shown, *c.code ? QStringList{QLatin1String(c.code)} : QStringList());
        EXPECT_EQ(feedbackEvents().size(), *c.code ? 0 : 1);
        // The form keeps what the user wrote.
        EXPECT_EQ(field<QLineEdit>("emailText")->text(), QString::fromUtf8(c.email));
    }
}

TEST_F(FeedbackControllerTest, TheEventCarriesTheFormSqueezedToLatin1AndEndsWithTheThankYou) {
    QSignalSpy welcome(&controller, &FeedbackController::signal_showFirstPage);
    QSignalSpy finished(&controller, &FeedbackController::signal_FeedbackFinished);
    field<QComboBox>("problemCombo")->setCurrentIndex(6);
    // Characters outside Latin-1 become one question mark each: the five Greek letters of the name
    // give five, the eight of the greeting give eight. The letters ë and ü exist in Latin-1 and
    // stay. The emoji gives a single mark, although QString stores it as two units.
    fill(QStringLiteral("ann@example.test"), QStringLiteral("Zoë Ελένη"),
         QStringLiteral("Καλημέρα <b>bold</b> ü 😀"));
    controller.on_SendFeedback(false);
    // Has to stop the test on failure, since first() on an empty list is not allowed.
    ASSERT_EQ(feedbackEvents().size(), 1);
    const QMap<QString, QString> event = feedbackEvents().first();
    EXPECT_EQ(event.value(kResultCode), QStringLiteral("UF1000"));
    EXPECT_EQ(event.value(kResultText),
              QStringLiteral("ann@example.test\nZoë ?????\nBackup & restore problem"));
    EXPECT_EQ(event.value(kFileNameKey), QStringLiteral("???????? <b>bold</b> ü ?"));
    EXPECT_EQ(welcome.size(), 1);
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_TRUE(messageText().contains(QStringLiteral("An e-mail was sent to ZORIVAN")))
        << qPrintable(messageText());

    // Sent from the start sequence: the start goes on instead of the thank-you.
    message.closeView();
    // Emptied so that the check at the end means something: the text of the first send would
    // otherwise still be in the label.
    message.findChild<QLabel*>(QStringLiteral("confirmationMessageLabel"))->clear();
    controller.on_SendFeedback(true);
    // The spies run on from the first send, so two means one more welcome signal, while the
    // finished signal came only from the send made with true.
    EXPECT_EQ(welcome.size(), 2);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_TRUE(view.openedAtStart);
    EXPECT_TRUE(messageText().isEmpty());
}

TEST_F(FeedbackControllerTest, AFailedSendKeepsTheFormAndShowsItsError) {
    QSignalSpy welcome(&controller, &FeedbackController::signal_showFirstPage);
    QSignalSpy finished(&controller, &FeedbackController::signal_FeedbackFinished);
    fill(QStringLiteral("ann@example.test"), QStringLiteral("Ann"), QStringLiteral("hello"));
    const struct {
        const char* failure;
        const char* shown;
    } cases[] = {{"CG2009", "CG2009"}, {"FS400", "FS400"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        dialog.shown.clear();
        queries.clientEventFailure = QLatin1String(c.failure);
        dialog.result = ViewResultCancel;
        // Sent as from the start sequence, where a successful send emits both signals, so their
        // absence shows that the failure held them back.
        controller.on_SendFeedback(true);
        EXPECT_EQ(dialog.shown, QStringList{QLatin1String(c.shown)});
        EXPECT_TRUE(welcome.isEmpty());
        EXPECT_TRUE(finished.isEmpty()) << "the start sequence does not go on as if it was sent";
        EXPECT_TRUE(messageText().isEmpty());
        EXPECT_EQ(field<QTextEdit>("commentText")->toPlainText(), QStringLiteral("hello"));
    }
    // Another query was running, twice: Retry tries again, Cancel gives up.
    queries.refuse = true;
    dialog.shown.clear();
    // The first dialog is answered with Retry from this list, the second with Cancel from the
    // result below, hence two errors. The FS400 set by the last row is not reset here, yet the
    // refusal's CG2009 is what must appear.
    dialog.answers = {ViewResultRetry};
    dialog.result = ViewResultCancel;
    controller.on_SendFeedback(false);
    EXPECT_EQ(dialog.shown, (QStringList{QStringLiteral("CG2009"), QStringLiteral("CG2009")}));
    EXPECT_TRUE(welcome.isEmpty());
}

TEST_F(FeedbackControllerTest, TheFormShowsTheSystemAndTheDeviceOrItsAbsence) {
    field<QComboBox>("problemCombo")->setCurrentIndex(5);
    controller.ShowView();
    // Asked relative to the parent because the test does not show workArea itself, and isVisible()
    // would be false for a child of a hidden widget.
    EXPECT_TRUE(view.isVisibleTo(&workArea));
    // The text depends on the machine running the test, so only its presence is checked.
    EXPECT_FALSE(field<QLabel>("osTypeText")->text().isEmpty());
    EXPECT_EQ(field<QLabel>("detectedDeviceText")->text(), QStringLiteral("not detected"));
    EXPECT_EQ(field<QComboBox>("problemCombo")->currentText(), QStringLiteral("Device not detected"));

    // Only the platform changes between the two calls, so it decides both the device text and the
    // preselected problem, which goes from "Device not detected" to the entry at index 0.
    devices.device.software.platform = QStringLiteral("ZORIVAN_P5");
    controller.ShowView();
    EXPECT_EQ(field<QLabel>("detectedDeviceText")->text(), QStringLiteral("ZORIVAN_P5"));
    EXPECT_EQ(field<QComboBox>("problemCombo")->currentIndex(), 0);
}

// Stands outside the fixture, whose SetUp would already have initialised the controller with a
// form.
TEST(FeedbackControllerInitTest, WithoutAFormTheStartCannotGoOn) {
    FeedbackController controller;
    try {
        controller.init(nullptr, nullptr);
        FAIL() << "no error";
    } catch (const boost::shared_ptr<CriticalApplicationException>& error) {
        // The exception is thrown inside a shared pointer, and a handler for the bare exception
        // class would not match it.
        EXPECT_EQ(error->getErrorCode()->code, QStringLiteral("CG2008"));
    }
}

} // namespace
} // namespace ZorivanLorix

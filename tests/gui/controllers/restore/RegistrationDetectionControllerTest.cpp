// The restore workflow's second step: the registration that belongs to the device, the list when the
// device does not name itself, the automatic registration, the messages of an empty account and of an
// unknown device software, the disconnection message, the confirmation page, and the texts it makes.
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <string>

#include "gui/controllers/restore/DeviceRestoreDataStorage.h"
#include "gui/controllers/restore/RegistrationDetectionController.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/features/device/RegistrationSelectionComponentView.h"
#include "gui/views/features/restore/ListSelectionView.h"
#include "gui/views/features/restore/MessageView.h"
#include "gui/views/features/restore/ValidationView.h"
#include "tests/gui/controllers/restore/RestoreFixture.h"
#include "tests/support/gui/KeptClose.h"

namespace ZorivanLorix {
namespace {

// Drives a RegistrationDetectionController through whole runs against a scripted server and reads
// the outcome from the page left visible. A test fills registrations.account and the scripted
// failures, puts a drive into the storage and starts the step; the answers come through the event
// loop, one query leading to the next. The account, the failures and the recorded requests live on
// between runs of one test, so later blocks build on earlier ones or clear them. HideViews has to
// come between two runs, or the old page would be taken for the new result. The last two tests
// call static text helpers and need no fixture.
class RegistrationDetectionControllerTest : public RestoreTest {
protected:
    void SetUp() override {
        RestoreTest::SetUp();
        step = std::make_unique<RegistrationDetectionController>(&workArea);
        // Only the progress and the registrations are supplied here; the null places are managers
        // these runs do without.
        step->setManagers({nullptr, &progress, nullptr, nullptr, &registrations});
        step->setNext(&next);
        storage.reset(new DeviceRestoreDataStorage);
    }
    void TearDown() override {
        // The controller goes before the base fixture takes down its own state, so it cannot
        // outlive what it was running on.
        step.reset();
        RestoreTest::TearDown();
    }
    // Runs the step for the device and waits until it shows a page: "list <names>", "problems",
    // "message <title>", "disconnected", "none" (nothing after the queries ended).
    QString runFor(const GETINFORESPONSEFORDRIVE_T& device) {
        // The drive has to be stored before run, which is given only the storage and finds the
        // device there.
        storage->setDrive(device);
        step->run(storage);
        // The wait ends at the first visible page. A page left over from an earlier run would end
        // it at once, and a run that shows nothing comes back as "none" when the limit is reached.
        waitUntil([&] { return page() != QLatin1String("none"); }, 5000);
        return page();
    }
    // Asks with isVisibleTo because it answers for the page itself even while the work area is not
    // on the screen, where isVisible would be false. The first match wins, so the list hides any
    // page behind it. The confirmation page is not among the answers; tests look at it directly.
    QString page() {
        if (step->registrationView()->isVisibleTo(&workArea)) {
            QStringList names;
            for (RegistrationSelectionComponentView* row : step->registrationView()->rows())
                names << row->accessibleName();
            return QStringLiteral("list ") + names.join(QLatin1Char(','));
        }
        if (step->problemView()->isVisibleTo(&workArea))
            return QStringLiteral("problems");
        if (step->messageView()->isVisibleTo(&workArea))
            return QStringLiteral("message ") +
                   step->messageView()->findChild<QLabel*>(QStringLiteral("titleLabel"))->text();
        if (step->disconnectionView()->isVisibleTo(&workArea))
            return QStringLiteral("disconnected");
        return QStringLiteral("none");
    }
    // Starts from the complete record of drive E: and replaces just the two ids that tie a device
    // to a registration, so the client type and version in the requests stay those of the record.
    GETINFORESPONSEFORDRIVE_T named(const QString& uid, const QString& hardware) {
        GETINFORESPONSEFORDRIVE_T device = *deviceRecord(QStringLiteral("E:"), true);
        device.software.deviceUID = uid;
        device.software.hardwareID = hardware;
        return device;
    }

    QWidget workArea;
    NextStep next;
    std::unique_ptr<RegistrationDetectionController> step;
    // The step shares this object with the test, which reads back what the step changed: the
    // chosen registration, or a drive whose software was cleared.
    boost::shared_ptr<DeviceRestoreDataStorage> storage;
};

TEST_F(RegistrationDetectionControllerTest, TheRegistrationThatBelongsToTheDeviceOrTheWholeSortedList) {
    // R2 and R3 share the hardware id H2, so H2 alone does not single out one registration; only
    // the UID U2 does.
    registrations.account = {
        registration(QStringLiteral("R1"), QStringLiteral("Van"), QStringLiteral("QX9_EU"),
                     QStringLiteral("U1"), QStringLiteral("H1")),
        registration(QStringLiteral("R2"), QStringLiteral("My car"), QStringLiteral("QX7_EU"),
                     QStringLiteral("U2"), QStringLiteral("H2")),
        registration(QStringLiteral("R3"), QStringLiteral("Bike"), QStringLiteral("QX1_AU"),
                     QStringLiteral(""), QStringLiteral("H2"), false)};
    // U2 belongs to R2 alone, so the list has one row and no registration query follows the list
    // query.
    EXPECT_EQ(runFor(named(QStringLiteral("U2"), QStringLiteral("H2"))), QStringLiteral("list My car"));
    EXPECT_EQ(registrations.types(), (QList<int>{GET_CLIENT_INFO, GET_REGISTRATION_LIST}));
    // The request reads client type, version and then "drf".
    EXPECT_EQ(registrations.listRequests, QStringList{QStringLiteral("ZORIVAN_P5|7.1|drf")});

    step->HideViews();
    // Without a UID the device is not matched by H2 and is not registered either: all three rows
    // appear, ordered by name and not by their place in the account (R3, R2, R1).
    EXPECT_EQ(runFor(named(QString(), QStringLiteral("H2"))), QStringLiteral("list Bike,My car,Van"));
    EXPECT_TRUE(registrations.registered.isEmpty());
    // A row the server cannot restore cannot be chosen.
    QTest::mouseClick(step->registrationView()->rows().first(), Qt::LeftButton);
    // The first row after sorting is Bike, R3, the one made with the final false.
    EXPECT_FALSE(step->registrationView()->rows().first()->isChecked());
}

// A close of the program asked for while one of the step's queries waits is kept for its end, and the step
// holds its next query until the close's question is answered. OK: it asks the server nothing more
// (neither the list after the device's type, nor the registration of a device the list lacks). Cancel: it
// asks, registers and shows what it does without a close.
TEST_F(RegistrationDetectionControllerTest, ACloseKeptDuringAQueryHoldsTheNextOneUntilItIsAnswered) {
    KeptClose kept(&workArea, work, {nullptr, &progress, store.get()});
    struct Outcome {
        QList<int> sent;
        int registered;
        QString page;
        int questions;
    };
    // One complete run with a close asked for during the query of type closeDuring. The account is
    // set back to R1 each time because a successful registration adds the device to it, and the
    // next run would then find U5 and never reach the registration.
    const auto runWith = [&](int closeDuring, CloseAnswer reply) {
        registrations.account = {registration(QStringLiteral("R1"), QStringLiteral("Van"),
                                              QStringLiteral("QX9_EU"), QStringLiteral("U1"),
                                              QStringLiteral("H1"))};
        registrations.started.clear();
        registrations.registered.clear();
        kept.answer = reply;
        bool closed = false;
        registrations.duringQuery = [&](int type) {
            // The flag keeps a second query of the same type within one run from asking for the
            // close again.
            if (type != closeDuring || closed)
                return;
            closed = true;
            // Asked for while the query runs, once.
            progress.networkRunning = true;
            // The network counts as running just for this call, so the close meets a query under
            // way and is kept. The flag falls again at once, so it is not what holds the step's
            // next query.
            kept.exit.requestExit();
            progress.networkRunning = false;
        };
        // U5 and H5 are not in the account, which sends the run down its longest path: device
        // type, list, registration.
        storage->setDrive(named(QStringLiteral("U5"), QStringLiteral("H5")));
        step->run(storage);
        // Each answer comes from the event loop, and each query from the answer before.
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents();
        // The hook refers to locals of this lambda and must not outlive the call.
        registrations.duringQuery = nullptr;
        // Taken before HideViews, after which page() would answer "none" for every run. A fixed
        // number of event loop turns replaces runFor's wait, since after OK no page ever comes.
        const Outcome outcome{registrations.types(), int(registrations.registered.size()), page(),
                              kept.questions};
        kept.forget();
        step->HideViews();
        return outcome;
    };
    // No query has the type -1, so this run has no close and is the measure for the Cancel rows.
    const Outcome whole = runWith(-1, CloseAnswer::None);
    // Without a registration in the undisturbed run, the second row would have no held query to
    // prove anything with.
    ASSERT_TRUE(whole.sent.contains(REGISTER_DEVICE));
    const struct {
        const char* name;
        int closeDuring;
        // The query under way when the close is asked for still counts as sent; the one after it
        // does not. For the second row that means two types and no REGISTER_DEVICE.
        QList<int> sent; // after OK
    } rows[] = {
        {"during the device type's query", GET_CLIENT_INFO, {GET_CLIENT_INFO}},
        {"during the list, which lacks it", GET_REGISTRATION_LIST, {GET_CLIENT_INFO, GET_REGISTRATION_LIST}},
    };
    for (const auto& row : rows) {
        for (const CloseAnswer reply : {CloseAnswer::Cancel, CloseAnswer::Ok}) {
            SCOPED_TRACE(std::string(row.name) + ", " + closeAnswerName(reply));
            const Outcome outcome = runWith(row.closeDuring, reply);
            EXPECT_EQ(outcome.questions, 1);
            if (reply == CloseAnswer::Ok) {
                EXPECT_EQ(outcome.sent, row.sent);
                EXPECT_EQ(outcome.registered, 0);
                EXPECT_EQ(outcome.page, QStringLiteral("none"));
            } else {
                // After Cancel the held query goes out once and the run continues: nothing is lost
                // or sent twice compared with the undisturbed run.
                EXPECT_EQ(outcome.sent, whole.sent);
                EXPECT_EQ(outcome.registered, whole.registered);
                EXPECT_EQ(outcome.page, whole.page);
            }
        }
    }
}

TEST_F(RegistrationDetectionControllerTest, AnUnregisteredDeviceIsRegisteredAndThenFound) {
    registrations.account = {registration(QStringLiteral("R1"), QStringLiteral("Van"),
                                          QStringLiteral("QX9_EU"), QStringLiteral("U1"),
                                          QStringLiteral("H1"))};
    GETINFORESPONSEFORDRIVE_T device = named(QStringLiteral("U5"), QStringLiteral("H5"));
    device.software.gts = QStringLiteral("1234");
    // Both map records reach mapInfo, joined by a semicolon, whatever their last field says: "m1"
    // and "m2" become "m1;m2".
    device.software.maps = {
        DeviceMapRecord{QStringLiteral("a"), {}, QStringLiteral("m1"), {}, {}, {}, {}, {}, true},
        DeviceMapRecord{QStringLiteral("b"), {}, QStringLiteral("m2"), {}, {}, {}, {}, {}, false}};
    // The list lacks U5, the device is registered as P5, and the step then finds it by its ids, so
    // Van is not offered.
    EXPECT_EQ(runFor(device), QStringLiteral("list P5"));
    ASSERT_EQ(registrations.registered.size(), 1);
    const QMap<QString, QString> expected = {{QStringLiteral("name"), QStringLiteral("P5")},
                                             {QStringLiteral("clientType"), QStringLiteral("ZORIVAN_P5")},
                                             {QStringLiteral("clientVersion"), QStringLiteral("7.1")},
                                             {QStringLiteral("exactMatch"), QStringLiteral("true")},
                                             {QStringLiteral("mapInfo"), QStringLiteral("m1;m2")},
                                             {QStringLiteral("deviceUID"), QStringLiteral("U5")},
                                             {QStringLiteral("hardwareID"), QStringLiteral("H5")},
                                             {QStringLiteral("gpsTimestamp"), QStringLiteral("1234")}};
    // Compares the whole map, so an additional or missing parameter fails as well as a wrong
    // value.
    EXPECT_EQ(registrations.registered.first(), expected);
    EXPECT_TRUE(log->has(QStringLiteral("Registering device with computed md5 strings!")));

    // A refused registration leaves the whole list to choose from.
    step->HideViews();
    // Takes out the P5 entry that the first run's registration appended, leaving Van alone.
    registrations.account.removeLast();
    registrations.registerFailure = QStringLiteral("FS302");
    EXPECT_EQ(runFor(named(QStringLiteral("U6"), QStringLiteral("H6"))), QStringLiteral("list Van"));
    EXPECT_TRUE(dialog.shown.isEmpty());
}

TEST_F(RegistrationDetectionControllerTest, AnEmptyAccountAndAnUnknownSoftware) {
    const QString noRegistration = QStringLiteral("message 2. No Registration available");
    // No software: nothing to register with.
    EXPECT_EQ(runFor(*deviceRecord(QStringLiteral("E:"), false)), noRegistration);
    // A device without software is asked for with "_" as its type and an empty version.
    EXPECT_EQ(registrations.listRequests, QStringList{QStringLiteral("_||drf")});

    // A software the server does not know: asked again as one without software, no dialog.
    step->HideViews();
    registrations.listRequests.clear();
    // The failure is used up by the first list request; the repeated request is answered from the
    // empty account.
    registrations.listFailures = {QStringLiteral("FS201")};
    registrations.registerFailure = QStringLiteral("FS302");
    EXPECT_EQ(runFor(named(QStringLiteral("U1"), QStringLiteral("H1"))), noRegistration);
    EXPECT_EQ(registrations.listRequests,
              (QStringList{QStringLiteral("ZORIVAN_P5|7.1|drf"), QStringLiteral("_||drf")}));
    // The step clears the software in the stored drive itself, so the next run must store a fresh
    // device.
    EXPECT_TRUE(storage->getDrive()->software.brand.isEmpty());
    EXPECT_TRUE(dialog.shown.isEmpty());

    // Known software that could not be registered: the problem list with Retry usable.
    step->HideViews();
    // The list succeeds this time, but registerFailure is still set from the block above. The
    // software is known and stays, which leads to the problem list and not to the message.
    EXPECT_EQ(runFor(named(QStringLiteral("U1"), QStringLiteral("H1"))), QStringLiteral("problems"));
    EXPECT_TRUE(step->problemView()->findChild<QPushButton*>(QStringLiteral("nextButton"))->isEnabled());
}

TEST_F(RegistrationDetectionControllerTest, AnotherListErrorIsShownAndCancelGoesBackToTheDriveChoice) {
    registrations.listFailures = {QStringLiteral("FS999")};
    dialog.result = ViewResultCancel;
    // The spy must exist before run, or a signal sent early would be missed.
    QSignalSpy back(step.get(), &IController::backSelected);
    storage->setDrive(*deviceRecord(QStringLiteral("E:"), false));
    step->run(storage);
    // Waits for the signal because no page is expected; runFor would sit out its whole limit.
    waitUntil([&] { return back.count() > 0; }, 5000);
    EXPECT_EQ(page(), QStringLiteral("none"));
    EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("FS999")});
    EXPECT_EQ(back.count(), 1);
}

TEST_F(RegistrationDetectionControllerTest, AGoneDeviceShowsTheDisconnectionMessageWithRetry) {
    EXPECT_EQ(runFor(*deviceRecord(QStringLiteral("X:"), true)), QStringLiteral("disconnected"));
    // The missing drive is noticed before the first query, so the server is not asked at all.
    EXPECT_TRUE(registrations.started.isEmpty());
    QSignalSpy retry(step.get(), &IController::retry);
    step->disconnectionView()->findChild<QPushButton*>(QStringLiteral("retryButton"))->click();
    EXPECT_EQ(retry.count(), 1);
}

TEST_F(RegistrationDetectionControllerTest, TheConfirmationShowsTheChoiceAndNextStoresIt) {
    // The markup in the name must reach the list and the confirmation label character for
    // character, neither stripped nor escaped.
    registrations.account = {
        registration(QStringLiteral("R2"), QStringLiteral("My <b>car</b>"), QStringLiteral("QX7"))};
    GETINFORESPONSEFORDRIVE_T device = *deviceRecord(QStringLiteral("E:"), true);
    device.registrationDeviceName = QStringLiteral("Navigator");
    ASSERT_EQ(runFor(device), QStringLiteral("list My <b>car</b>"));
    // Sends the list's own signal for row 0, which stands for choosing the row and going on.
    Q_EMIT step->registrationView()->itemSelected(0);
    ValidationView* confirmation = step->confirmationView();
    ASSERT_TRUE(confirmation->isVisibleTo(&workArea));
    EXPECT_EQ(confirmation->findChild<QLabel*>(QStringLiteral("deviceLabel"))->text(),
              QStringLiteral("Navigator P5"));
    EXPECT_EQ(confirmation->findChild<QLabel*>(QStringLiteral("driveLabel"))->text(), QStringLiteral("E:"));
    EXPECT_EQ(confirmation->findChild<QLabel*>(QStringLiteral("nameLabel"))->text(),
              QStringLiteral("My <b>car</b>"));

    // Back on the confirmation uncovers the list; the next step's Back shows the confirmation again.
    confirmation->findChild<QPushButton*>(QStringLiteral("backButton"))->click();
    EXPECT_FALSE(confirmation->isVisibleTo(&workArea));
    Q_EMIT next.backSelected();
    ASSERT_TRUE(confirmation->isVisibleTo(&workArea));
    QPushButton* nextButton = confirmation->findChild<QPushButton*>(QStringLiteral("nextButton"));
    // Next stays off until the box is ticked. A click on a disabled button does nothing, so the
    // tick has to come before the click.
    EXPECT_FALSE(nextButton->isEnabled());
    confirmation->findChild<QCheckBox*>(QStringLiteral("confirmationCheckBox"))->click();
    nextButton->click();
    EXPECT_EQ(next.runs, 1);
    // Stops here on null, since the next line dereferences the pointer.
    ASSERT_NE(storage->getRegistration(), nullptr);
    EXPECT_EQ(storage->getRegistration()->id, QStringLiteral("R2"));
}

// The parts between underscores are sorted into region with feature count, and product.
// "QX7_EU_20_Truck" gives region EU with the two-digit 20, and Truck joins QX7. The four digits of
// 2000 are no feature count and go to the product, and of 22 and 10 only the first is taken. A
// text without underscores stays whole.
TEST(RegistrationDetectionTextsTest, SplitProductName) {
    const struct {
        const char* deviceInfo;
        const char* regionAndFeature;
        const char* product;
    } cases[] = {
        {"QX7_EU_20_Truck", "EU 20", "QX7 Truck"},
        {"QX7_EU_2000", "EU", "QX7 2000"},
        {"QX6_AU_22_10", "AU 22", "QX6 10"},
        {"QX7_20", "", "QX7 20"}, // features count only after a region
        {"Device 5", "", "Device 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deviceInfo);
        const auto name = RegistrationDetectionController::splitProductName(QLatin1String(c.deviceInfo));
        EXPECT_EQ(name.regionAndFeature, QLatin1String(c.regionAndFeature));
        EXPECT_EQ(name.product, QLatin1String(c.product));
    }
}

// The text is cut at its first line break, which is dropped: of the two breaks after "2. None" the
// second stays at the start of the body. The link replaces [LINK]. With no break, the whole text
// serves as both title and body.
TEST(RegistrationDetectionTextsTest, TheNoRegistrationMessageTakesItsTitleFromTheFirstLine) {
    const auto split = RegistrationDetectionController::noRegistrationMessage(
        QStringLiteral("2. None\n\nCall us at [LINK]."), QStringLiteral("<a>here</a>"));
    EXPECT_EQ(split.first, QStringLiteral("2. None"));
    EXPECT_EQ(split.second, QStringLiteral("<html><body><qt>\nCall us at <a>here</a>.</body></html>"));
    const auto whole =
        RegistrationDetectionController::noRegistrationMessage(QStringLiteral("No line break"), QString());
    EXPECT_EQ(whole.first, QStringLiteral("No line break"));
    EXPECT_EQ(whole.second, QStringLiteral("<html><body><qt>No line break</body></html>"));
    // Only the scheme at the start and the page with its style are checked, so the part between
    // them may change without breaking the test.
    EXPECT_TRUE(
        RegistrationDetectionController::supportLink().startsWith(QStringLiteral("<a href=\"https://")));
    EXPECT_TRUE(RegistrationDetectionController::supportLink().contains(
        QStringLiteral("/faq/2159\" style=\"color: orange\">")));
}

} // namespace
} // namespace ZorivanLorix

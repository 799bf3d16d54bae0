// The restore workflow's frame: every run gets a new storage, Cancel, Back and Retry travel through
// the chain to the sequencer, a run left in the middle is never answered late, and Next on the
// confirmation reaches the third step with the chosen drive and registration.
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "gui/controllers/restore/DeviceDetectionController.h"
#include "gui/controllers/restore/DeviceRestoreController.h"
#include "gui/controllers/restore/DeviceRestoreDataStorage.h"
#include "gui/controllers/restore/DeviceRestoreSequencer.h"
#include "gui/controllers/restore/DeviceRestoreWorkflowBuilder.h"
#include "gui/controllers/restore/RegistrationDetectionController.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/features/restore/DeviceRestoreSelectPath.h"
#include "gui/views/features/restore/ListSelectionView.h"
#include "gui/views/features/restore/MessageView.h"
#include "gui/views/features/restore/ValidationView.h"
#include "tests/gui/controllers/restore/RestoreFixture.h"

namespace ZorivanLorix {
namespace {

// Runs the real chain of three restore steps under a DeviceRestoreSequencer, with doubles only at
// its edges, and checks what passes between the steps. Each Run replaces the shared storage and
// shows the first step; the steps then hand that storage on, and their cancel, back and retry
// signals come back to the sequencer. SetUp gives the steps their managers before any run. The
// tests enter the chain at the step they need and then look at the storage, the sequencer's
// signals and the visible views.
class DeviceRestoreSequencerTest : public RestoreTest {
protected:
    void SetUp() override {
        RestoreTest::SetUp();
        sequencer = std::make_unique<DeviceRestoreSequencer>(work, &workArea, nullptr);
        first = static_cast<DeviceDetectionController*>(sequencer->firstStep());
        second = sequencer->builder()->getSecondStep();
        third = sequencer->builder()->getThirdStep();
        first->setManagers({manager.get(), &progress});
        // The second and third steps get the same registrations double, so the queries of both end
        // up in one list in the order they were sent.
        second->setManagers({nullptr, &progress, nullptr, nullptr, &registrations});
        ControllerPeers managers;
        managers.queries = &registrations;
        managers.progress = &progress;
        managers.commands = manager.get();
        managers.settings = store.get();
        managers.devices = &devices;
        third->setManagers(managers);
    }
    // The sequencer goes before the base fixture, since its steps hold pointers to the command
    // manager, the store and the doubles there.
    void TearDown() override {
        sequencer.reset();
        RestoreTest::TearDown();
    }
    // Only direct children of the work area count as views; their own labels and buttons would
    // otherwise fill the list. isVisibleTo is used because the work area itself is not shown.
    QList<QWidget*> visibleViews() {
        QList<QWidget*> shown;
        for (QWidget* view : workArea.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (view->isVisibleTo(&workArea))
                shown << view;
        return shown;
    }

    QWidget workArea;
    std::unique_ptr<DeviceRestoreSequencer> sequencer;
    DeviceDetectionController* first = nullptr;
    RegistrationDetectionController* second = nullptr;
    DeviceRestoreController* third = nullptr;
};

TEST_F(DeviceRestoreSequencerTest, EveryRunStartsWithANewEmptyStorage) {
    sequencer->hideAllViews(); // before any run: nothing to hide, nothing breaks
    EXPECT_TRUE(visibleViews().isEmpty());
    sequencer->Run();
    // A QPointer does not keep the storage alive, so it turns null when the last owner lets go. A
    // shared pointer here would itself prevent the release that is checked after the second run.
    QPointer<DeviceRestoreDataStorage> before = sequencer->storage().get();
    ASSERT_TRUE(before);
    EXPECT_EQ(before->getDrive(), nullptr);
    EXPECT_EQ(before->getRegistration(), nullptr);
    // The storage is filled so that the second run can be told from one that reuses it: the drive
    // and the registration must be gone afterwards.
    before->setDrive(*deviceRecord(QStringLiteral("E:"), false));
    before->setRegistration(registration(QStringLiteral("R1"), QStringLiteral("My car"), QString()));

    sequencer->Run();
    EXPECT_TRUE(before.isNull());
    ASSERT_TRUE(sequencer->storage());
    EXPECT_EQ(sequencer->storage()->getDrive(), nullptr);
    EXPECT_EQ(sequencer->storage()->getRegistration(), nullptr);
    // Of all the chain's views, only the first step's message may be visible after a run.
    EXPECT_EQ(visibleViews(), QList<QWidget*>{first->messageView()});
}

// A retry can come from the second or the third step, and either way the run begins again at step
// one. The drive chosen before is not carried over.
TEST_F(DeviceRestoreSequencerTest, ARetryFromALaterStepStartsAgainAtStepOneWithANewStorage) {
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    const struct {
        const char* from;
        std::function<void()> retry;
    } cases[] = {
        {"the second step's disconnection message",
         [this] {
             second->disconnectionView()->findChild<QPushButton*>(QStringLiteral("retryButton"))->click();
         }},
        {"the third step", [this] { Q_EMIT third->retry(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        sequencer->Run();
        // Holding the old storage here keeps its address in use, so a difference between the two
        // pointers proves that a new object was made.
        const boost::shared_ptr<DeviceRestoreDataStorage> storage = sequencer->storage();
        // A drive that is not connected: the second step shows its disconnection message.
        storage->setDrive(*deviceRecord(QStringLiteral("X:"), false));
        // The second step is entered directly with the prepared storage, which saves going through
        // the drive selection.
        second->run(storage);
        ASSERT_TRUE(second->disconnectionView()->isVisibleTo(&workArea));
        c.retry();
        ASSERT_TRUE(sequencer->storage());
        EXPECT_NE(sequencer->storage(), storage);
        EXPECT_EQ(sequencer->storage()->getDrive(), nullptr);
        EXPECT_TRUE(first->messageView()->isVisibleTo(&workArea));
        // The message must go even when the retry comes from the third step, so the restart hides
        // the views of the other steps too.
        EXPECT_FALSE(second->disconnectionView()->isVisibleTo(&workArea));
    }
}

TEST_F(DeviceRestoreSequencerTest, CancelInTheThirdStepHidesEveryViewAndReachesTheShell) {
    QSignalSpy cancelled(sequencer.get(), &DeviceRestoreSequencer::actionCancelled);
    sequencer->Run();
    // Two views of the second step are shown by hand. The cancel comes from the third step, so an
    // empty list proves that the whole chain is hidden and not just the sender's views.
    second->confirmationView()->show();
    second->registrationView()->show();
    Q_EMIT third->actionCancelled();
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_TRUE(visibleViews().isEmpty());
}

TEST_F(DeviceRestoreSequencerTest, BackFromTheFirstScreenReachesTheShell) {
    QSignalSpy back(sequencer.get(), &DeviceRestoreSequencer::backSelected);
    sequencer->Run();
    first->messageView()->findChild<QPushButton*>(QStringLiteral("backButton"))->click();
    EXPECT_EQ(back.count(), 1);
    EXPECT_TRUE(visibleViews().isEmpty());
}

// The first run starts a get-info whose scripted output names drive E:, and a second run begins
// before the progress reports the end. That late end belongs to the abandoned run, so it may open
// neither a device view nor an error dialog.
TEST_F(DeviceRestoreSequencerTest, TheEndOfAGetInfoOfARunLeftInTheMiddleChangesNothing) {
    script({QStringLiteral("write <LorixCLI><removable type=\"single\"><driveletter>E:</driveletter>"
                           "<name>NAVI</name><space><total>1000</total><free>400</free></space></removable>"
                           "</LorixCLI>"),
            QStringLiteral("exit 0")});
    sequencer->Run();
    // The spy is set up before the click, so an early end of the command cannot be missed.
    QSignalSpy ended(manager.get(), &CommandManager::getInfo_CommandExecutionFinished);
    first->messageView()->findChild<QPushButton*>(QStringLiteral("nextButton"))->click();
    ASSERT_EQ(progress.operations, QList<int>{1});
    // The command has to be finished before the second run starts, so that its result is there and
    // only the progress signal is late.
    ASSERT_TRUE(waitUntil([&] { return ended.count() > 0; }, 20000));

    sequencer->Run();
    // The late signal. If the first step still listened for the old run, it would now go on with
    // the drive that was found.
    Q_EMIT progress.operationFinish_signal(-1);
    EXPECT_FALSE(first->singleDeviceView()->isVisibleTo(&workArea));
    EXPECT_FALSE(first->driveListView()->isVisibleTo(&workArea));
    EXPECT_TRUE(dialog.shown.isEmpty());
}

// Goes through the chain from the drive to the confirmation and checks that the choices made in
// the first two steps arrive in the third.
TEST_F(DeviceRestoreSequencerTest, NextOnTheConfirmationReachesTheThirdStepWithTheChoice) {
    registrations.account = {
        registration(QStringLiteral("R7"), QStringLiteral("My car"), QStringLiteral("QX7_EU"))};
    QSignalSpy cancelled(sequencer.get(), &DeviceRestoreSequencer::actionCancelled);
    sequencer->Run();
    // The connected drive is set directly instead of being read by a get-info.
    first->setDeviceLists({deviceRecord(QStringLiteral("E:"), false)}, {});
    first->SelectDrive();
    QString letter = QStringLiteral("E:");
    first->CreateTemporaryDriveData(letter);
    // The registrations arrive asynchronously, so the list has to be visible before an entry can
    // be selected.
    ASSERT_TRUE(waitUntil([&] { return second->registrationView()->isVisibleTo(&workArea); }));
    Q_EMIT second->registrationView()->itemSelected(0);
    ASSERT_TRUE(second->confirmationView()->isVisibleTo(&workArea));
    second->confirmationView()->findChild<QCheckBox*>(QStringLiteral("confirmationCheckBox"))->click();
    second->confirmationView()->findChild<QPushButton*>(QStringLiteral("nextButton"))->click();

    // The third step asks for the restore packages of the chosen registration.
    ASSERT_FALSE(registrations.started.isEmpty());
    // The last query is the one that matters, because the second step uses the same double before
    // the third step does.
    EXPECT_EQ(registrations.started.last().first, int(GET_DRF_PACKAGE_FOR_REGISTRATION));
    EXPECT_EQ(registrations.started.last().second.value(QStringLiteral("registrationID")), QStringLiteral("R7"));
    EXPECT_EQ(sequencer->storage()->getRegistration()->id, QStringLiteral("R7"));
    EXPECT_EQ(sequencer->storage()->getDrive()->driveLetter, QStringLiteral("E:"));
    // Moving on to the third step must not look like leaving the workflow to the window around it.
    EXPECT_EQ(cancelled.count(), 0);
}

} // namespace
} // namespace ZorivanLorix

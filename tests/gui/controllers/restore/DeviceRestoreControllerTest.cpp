// The restore step: the package answer leads to the choice of maps, to the instructions or straight to
// RESTORE_DEVICE; the integrity decision follows the settings and the packages' size (an unanswered
// question starts nothing); every outcome of the back end leads to its page, retry or restart; every end
// of RESTORE_DEVICE is reported to the accountServer.
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <string>

#include "gui/controllers/operation/OperationalInformationController.h"
#include "gui/controllers/restore/DeviceRestoreController.h"
#include "gui/controllers/restore/DeviceRestoreDataStorage.h"
#include "gui/controllers/restore/DrfPackagesSelectionController.h"
#include "gui/core/Constants.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/IntegrityCheckPopUp.h"
#include "gui/views/common/OperationalInformationView.h"
#include "gui/views/features/download/ProductGroupSelectionView.h"
#include "tests/gui/controllers/restore/RestoreStepDoubles.h"
#include "tests/support/gui/KeptClose.h"

namespace ZorivanLorix {
namespace {

// Runs a single DeviceRestoreController against doubles for the account server, the commands and
// the progress monitor, and reads the outcome from what those doubles recorded and from which
// views are visible. The fixture fills the storage with a device on E: and registration R7, and
// makeStep builds the controller. runStep then carries it through the package answer, and
// endRestore delivers the end of a started restore, so they are called in that order. Storage,
// doubles and the dialog script outlive a step, so the tests that loop over a table reset what the
// previous row left in them.
const QString kSuccessText =
    QStringLiteral("The device is now restored correctly.\n\nStatus Integrity Check: Success");

// The step holds plain pointers to the widgets and doubles declared before it. As the last member
// it would also be the first destroyed, and TearDown drops it earlier still.
class DeviceRestoreControllerTest : public RestoreTest {
protected:
    // Sets the baseline the tests vary: two required packages, no optional ones, and file hash
    // checking set to FileHashAlways, a mode in which the integrity question is not asked. A test
    // that wants the question has to choose another mode itself. The base class runs first because
    // the settings store is used here.
    void SetUp() override {
        RestoreTest::SetUp();
        popUp = new IntegrityCheckPopUp(&workArea);
        popUp->setObjectName(QStringLiteral("integrityCheckPopUp"));
        storage.reset(new DeviceRestoreDataStorage);
        // The record is copied, so the second drive letter and the IDs are set on this copy before
        // the storage gets it. The IDs HW-1 and UID-1 come back in the reports checked further
        // down.
        GETINFORESPONSEFORDRIVE_T device = *deviceRecord(QStringLiteral("E:"), true);
        device.secondDriveLetter = QStringLiteral("F:");
        device.software.hardwareID = QStringLiteral("HW-1");
        device.software.deviceUID = QStringLiteral("UID-1");
        storage->setDrive(device);
        storage->setRegistration(registration(QStringLiteral("R7"), QStringLiteral("My car"), QString()));
        setCheckFileHash(FileHashAlways);
        accountServer.answer.packages = {restorePackage(QStringLiteral("D1"), QStringLiteral("base"), true, 4096),
                                  restorePackage(QStringLiteral("D2"), QStringLiteral("maps"), true, 2048)};
        accountServer.answer.releaseNotes = QStringLiteral("Fresh[BR]start");
        makeStep();
    }
    // The step goes before the base fixture is taken down, because it was given pointers to
    // objects such as the settings store that belong to the base.
    void TearDown() override {
        step.reset();
        RestoreTest::TearDown();
    }
    // Replaces the step by a new one connected to the same doubles. Only the step is new: the
    // storage, the recorded commands and the server's answer stay as they were.
    void makeStep() {
        // The old step is destroyed first. The assignment alone would construct the new one while
        // the old one still existed, and for that moment two steps would share the pop-up and the
        // work area.
        step.reset();
        step = std::make_unique<DeviceRestoreController>(work, &workArea, popUp);
        ControllerPeers managers;
        managers.queries = &accountServer;
        managers.progress = &monitor;
        managers.commands = &commands;
        managers.settings = store.get();
        managers.devices = &devices;
        step->setManagers(managers);
    }
    // Reads the whole record and writes it back with one field changed, so the other user settings
    // keep their values.
    void setCheckFileHash(int value) {
        UserSettingsRecord user = store->getUserSettings();
        user.checkFileHash = value;
        store->setUserSettings(user);
    }
    // The step's run up to the handled package answer.
    void runStep() {
        // Counting from the queries already sent lets a test run the step several times without
        // clearing the server's list; otherwise an earlier query would satisfy the wait at once.
        const int before = accountServer.sent(GET_DRF_PACKAGE_FOR_REGISTRATION).size();
        step->run(storage);
        // Both conditions are needed: the network counters are already equal before anything
        // starts, and a sent query alone does not mean that its answer was handled. A failed
        // ASSERT here leaves this helper, not the calling test.
        ASSERT_TRUE(waitUntil([&] {
            return accountServer.sent(GET_DRF_PACKAGE_FOR_REGISTRATION).size() > before &&
                   monitor.networkEnds == monitor.networkStarts;
        }));
    }
    // Ends the running RESTORE_DEVICE and waits for the reported outcome to be handled.
    void endRestore(int stat, int exitCode, int previous = 4) {
        // The end counts as handled once a new report has been sent and no started network
        // operation is open. The previous argument is the state the restore was in before it
        // ended; its default is the value used by the rows outside the validation.
        const int events = accountServer.events().size();
        monitor.finish(stat, exitCode, previous);
        ASSERT_TRUE(waitUntil(
            [&] { return accountServer.events().size() > events && monitor.networkEnds >= monitor.networkStarts; }));
        // Lets calls that the handlers queued run before the test looks at the result.
        QCoreApplication::processEvents();
    }
    // The answer the integrity question gets when it is asked next: "yes", "no" or "abort".
    void answerQuestion(const QString& answer) {
        // Must be called before the question appears. The queued connection presses the button
        // only after the shown signal has returned to the event loop, and the single shot removes
        // itself, so one call answers one question. The answer is captured by value because the
        // lambda runs after this function has returned; apart from "abort" it is also the object
        // name of the button.
        QObject::connect(
            popUp, &IntegrityCheckPopUp::shown, popUp,
            [this, answer] {
                if (answer == QLatin1String("abort"))
                    popUp->abort();
                else
                    popUp->findChild<QPushButton*>(answer)->click();
            },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    // The work area itself is not shown in these tests, so isVisible would be false for all its
    // views. isVisibleTo asks whether the view would be visible if the work area were.
    bool shown(QWidget* view) const { return view->isVisibleTo(&workArea); }
    OperationalInformationView* finish() const { return step->finishPage()->view(); }
    OperationalInformationView* instructions() const { return step->instructionPage()->view(); }
    // The label has to exist under this name, since the result of findChild is used directly.
    static QString label(QWidget* view, const char* name) {
        return view->findChild<QLabel*>(QLatin1String(name))->text();
    }

    QWidget workArea;
    IntegrityCheckPopUp* popUp = nullptr;
    DrfServer accountServer;
    RestoreCommands commands;
    RestoreProgress monitor;
    boost::shared_ptr<DeviceRestoreDataStorage> storage;
    std::unique_ptr<DeviceRestoreController> step;
};

// Three package answers, three ways on. The last row has install notes as well as optional maps
// and expects only the choice, so the choice comes before the instructions.
TEST_F(DeviceRestoreControllerTest, ThePackageAnswerLeadsToTheChoiceTheInstructionsOrStraightToTheRestore) {
    const struct {
        const char* name;
        bool withOptional;
        QString notes;
        bool choice;
        bool instructions;
        QStringList restored;
    } cases[] = {
        {"all required, no notes", false, QString(), false, false, {"D1", "D2"}},
        {"all required, notes", false, QStringLiteral("Keep[BR]connected"), false, true, {}},
        {"optional maps", true, QStringLiteral("Keep connected"), true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeStep();
        // The recorded restores outlive the step. Without this, the second row would read D1 and
        // D2 from the first row's restore although it expects none.
        commands.restores.clear();
        accountServer.answer.installNotes = c.notes;
        accountServer.answer.packages = {restorePackage("D1", "base", true, 4096), restorePackage("D2", "maps", true, 2048)};
        if (c.withOptional)
            accountServer.answer.packages << restorePackage("M1", "Alps", false, 1024)
                                   << restorePackage("M2", "Coast", false, 1024);
        runStep();
        ProductGroupSelectionView* choice = step->packageSelection()->view();
        // The null test lets a row without a choice pass whether the view was not created or is
        // merely hidden.
        EXPECT_EQ(choice != nullptr && shown(choice), c.choice);
        EXPECT_EQ(shown(instructions()), c.instructions);
        QStringList restored;
        if (!commands.restores.isEmpty())
            restored = commands.restores.first().ids;
        EXPECT_EQ(restored, c.restored);
        if (c.choice) {
            // Four packages were answered but the tree has two entries: only the optional M1 and
            // M2 are offered, while the required D1 and D2 are not up for choice.
            EXPECT_EQ(choice->findChild<QTreeWidget*>()->topLevelItemCount(), 2);
        }
        if (c.instructions) {
            EXPECT_EQ(label(instructions(), "topLabel"), QStringLiteral("Step 4 of 5"));
            EXPECT_EQ(label(instructions(), "operationCompleteLabel"), QStringLiteral("4. Download and Installation"));
            // The server's [BR] mark turns into a line break: "Keep[BR]connected" is shown as two
            // lines.
            EXPECT_EQ(instructions()->findChild<QTextEdit*>()->toPlainText(), QStringLiteral("Keep\nconnected"));
        }
    }
}

// The fixture's D1 and D2 are required and come first, in the order of the answer. The selection
// M2, M1, M9 is then appended in the user's order, and M9 is dropped because no answered package
// has that ID, which gives D1, D2, M2, M1.
TEST_F(DeviceRestoreControllerTest, TheChosenMapsFollowTheRequiredPackagesInTheOrderChosen) {
    accountServer.answer.packages << restorePackage("M1", "Alps", false, 1024) << restorePackage("M2", "Coast", false, 1024);
    runStep();
    // Emitting the view's signal replaces the clicks in the tree. The restore starts within this
    // call, so the next check needs no wait.
    Q_EMIT step->packageSelection()->view()->RequestContentUrl_signal(QString(), {"M2", "M1", "M9"});
    ASSERT_EQ(commands.restores.size(), 1);
    EXPECT_EQ(commands.restores[0].ids, (QStringList{"D1", "D2", "M2", "M1"}));
    EXPECT_FALSE(shown(step->packageSelection()->view()));
}

// The question depends on the mode and on the sum of the package sizes. At exactly the limit, the
// Ask mode starts with the integrity check on and asks nothing; one byte more brings the question.
TEST_F(DeviceRestoreControllerTest, TheIntegrityDecisionFollowsTheSettingsAndTheSize) {
    // 100 * 1024 * 1024 bytes. The rows use this value and the next one, so a comparison that is
    // off by one shows up.
    const qint64 limit = 104857600;
    const struct {
        const char* name;
        int checkFileHash;
        qint64 total;
        QString answer; // empty: no question may come
        bool started;
        bool integrity;
        QString integrityText; // on the instructions; empty: none shown
    } cases[] = {
        {"exactly the small limit, ask", FileHashAsk, limit, QString(), true, true, QString()},
        {"above, always", FileHashAlways, limit + 1, QString(), true, true, "Integrity test is activated"},
        {"above, never", FileHashNever, limit + 1, QString(), true, false,
         "Integrity test is deactivated - You can activate it again in the Setting menu."},
        {"above, ask, yes", FileHashAsk, limit + 1, "yes", true, true, QString()},
        {"above, ask, no", FileHashAsk, limit + 1, "no", true, false, QString()},
        {"above, ask, aborted", FileHashAsk, limit + 1, "abort", false, false, QString()},
    };
    // Each row runs on both roads, through the instructions page and straight to the restore,
    // because the decision must come out the same on either.
    for (const bool withInstructions : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withInstructions ? ", instructions" : ", direct"));
            makeStep();
            commands.restores.clear();
            setCheckFileHash(c.checkFileHash);
            accountServer.answer.installNotes = withInstructions ? QStringLiteral("Notes") : QString();
            // The total is split over two packages so that only their sum can pass the limit: for
            // limit + 1 the sizes are 104856601 and 1000, each below 104857600.
            accountServer.answer.packages = {restorePackage("D1", "base", true, c.total - 1000),
                                      restorePackage("D2", "maps", true, 1000)};
            // The spy has to exist before the run, because on the direct road the question is
            // asked and answered inside runStep.
            QSignalSpy asked(popUp, &IntegrityCheckPopUp::shown);
            // Only rows that expect a question prepare an answer. A prepared answer that was not
            // used would stay connected and press a button in a later row.
            if (!c.answer.isEmpty())
                answerQuestion(c.answer);
            runStep();
            if (withInstructions) {
                ASSERT_TRUE(shown(instructions()));
                QLabel* text = instructions()->findChild<QLabel*>(QStringLiteral("integrityCheckText"));
                // A hidden label counts as empty text, so one comparison covers both the wording
                // and its absence.
                EXPECT_EQ(text->isVisibleTo(instructions()) ? text->text() : QString(), c.integrityText);
                // On the instructions page this button is the one that goes on to the restore.
                instructions()->findChild<QPushButton*>(QStringLiteral("retryButton"))->click();
            }
            EXPECT_EQ(asked.count(), c.answer.isEmpty() ? 0 : 1);
            ASSERT_EQ(commands.restores.size(), c.started ? 1 : 0);
            // The monitor must be told of the operation exactly when a restore started; an aborted
            // question leaves its list empty.
            EXPECT_EQ(monitor.operations.isEmpty() ? 0 : monitor.operations.last(), c.started ? 25 : 0);
            // The monitor is shared by all rows, so the entry is removed here; otherwise the
            // aborted row would still find the previous row's operation.
            monitor.operations.clear();
            if (c.started) {
                EXPECT_EQ(commands.restores[0].integrity, c.integrity);
                EXPECT_TRUE(log->has(c.integrity ? QStringLiteral("DRF: integrity check ENABLE!")
                                                 : QStringLiteral("DRF: integrity check DISABLE!")));
            }
        }
    }
}

// Each row ends a running restore in one way and checks the page, the dialog, the signals and the
// number of restores and queries that follow. The two abort rows share stat 8 and code 1020 and
// differ only in the previous state: 17 leads to the finish page with a warning, 4 leads back.
TEST_F(DeviceRestoreControllerTest, EveryOutcomeOfTheRestoreLeadsToItsPage) {
    const QString failedText = QStringLiteral(
        "The device is now restored.\n\nStatus Integrity Check: While comparing the installed files, ZORIVAN "
        "Lorix has recognized that the data is corrupted.\nIf you experience problems with the newly installed "
        "files please try to solve this issue with reinstalling the last installed content.\n\n");
    const struct {
        const char* name;
        // Passed unchanged to endRestore. The exit code also gives the reported result code and,
        // where a dialog is expected, its code: 1234 becomes CB1234.
        int stat, exitCode, previous;
        int answer;
        bool deviceGone;
        QString dialog;     // the error shown, empty: none
        QString finishText; // empty: no finish page
        bool warning;
        bool back, restart, reconnect;
        // Totals at the end of the row, the first run included. A retry after code 1142 asks for
        // the packages again and gives 2 and 2; a retry after 1234 reuses the known packages and
        // gives 2 and 1.
        int restores, packageQueries;
    } cases[] = {
        {"success", 9, 1010, 4, ViewResultOk, false, "", kSuccessText, false, false, false, false, 1, 1},
        {"abort during the validation", 8, 1020, 17, ViewResultOk, false, "",
         "The device is now restored correctly.\n\nStatus Integrity Check: Has been aborted.", true, false, false,
         false, 1, 1},
        {"failure during the validation", 7, 1219, 17, ViewResultOk, false, "", failedText, true, false, false,
         false, 1, 1},
        {"abort otherwise", 8, 1020, 4, ViewResultOk, false, "", "", false, true, false, false, 1, 1},
        {"failure, Cancel", 7, 1234, 4, ViewResultCancel, false, "CB1234", "", false, false, false, false, 1, 1},
        {"refused package address, Retry", 7, 1142, 4, ViewResultRetry, false, "CB1142", "", false, false, false,
         false, 2, 2},
        {"memory card needed, OK", 7, 1241, 4, ViewResultOk, false, "CB1241", "", false, false, true, false, 1, 1},
        {"failure, Retry, device back", 7, 1234, 4, ViewResultRetry, false, "CB1234", "", false, false, false,
         false, 2, 1},
        {"failure, Retry, device gone", 7, 1234, 4, ViewResultRetry, true, "CB1234", "", false, false, false, true,
         1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeStep();
        accountServer.started.clear();
        commands.restores.clear();
        dialog.shown.clear();
        devices.calls.clear();
        // One scripted reply per row. Rows that expect no dialog carry a reply that is not used.
        dialog.answers = {c.answer};
        // The storage is shared by the rows, so the letter is put back in case an earlier row
        // changed it to X:.
        storage->getDrive()->driveLetter = QStringLiteral("E:");
        QSignalSpy back(step.get(), &IController::backSelected);
        QSignalSpy restart(step.get(), &DeviceRestoreController::RestartDrfWorkflow);
        runStep();
        // The first restore must be running before its end can be delivered, and the totals below
        // include it.
        ASSERT_EQ(commands.restores.size(), 1);
        // The device disappears only now, because a step that is run with an unconnected drive
        // stops at its disconnection page and starts no restore.
        if (c.deviceGone)
            storage->getDrive()->driveLetter = QStringLiteral("X:");
        endRestore(c.stat, c.exitCode, c.previous);
        QCoreApplication::processEvents();
        // After a refused address a second package query is under way, and its answer starts the
        // second restore. The other rows normally pass at once. The result is not asserted, since
        // the checks below show what is missing.
        waitUntil([&] { return monitor.networkEnds == monitor.networkStarts; }, 2000);

        EXPECT_EQ(dialog.shown, c.dialog.isEmpty() ? QStringList() : QStringList{c.dialog});
        // A row without a finish text expects the finish page to stay hidden, so this check also
        // covers the ways back, restart and reconnect.
        EXPECT_EQ(shown(finish()), !c.finishText.isEmpty());
        if (!c.finishText.isEmpty()) {
            EXPECT_EQ(label(finish(), "textLabel"), c.finishText);
            EXPECT_EQ(label(finish(), "topLabel"), QStringLiteral("Step 5 of 5"));
            EXPECT_EQ(label(finish(), "operationCompleteLabel"), QStringLiteral("5. Device Restore  finished"));
            // These are the release notes from SetUp, with the same [BR] conversion as the install
            // notes.
            EXPECT_EQ(finish()->findChild<QTextEdit*>()->toPlainText(), QStringLiteral("Fresh\nstart"));
            EXPECT_EQ(finish()->findChild<QLabel*>(QStringLiteral("iconLabel_2"))->isVisibleTo(finish()), c.warning);
            // The calls were cleared at the start of the row, so the device was handed over during
            // this restore. Its letter must still be E:, the one the restore was started with.
            EXPECT_TRUE(devices.calls.contains(QStringLiteral("set device")));
            EXPECT_EQ(devices.device.driveLetter, QStringLiteral("E:"));
        }
        EXPECT_EQ(back.count(), c.back ? 1 : 0);
        EXPECT_EQ(restart.count(), c.restart ? 1 : 0);
        EXPECT_EQ(shown(step->reconnectView()), c.reconnect);
        EXPECT_EQ(commands.restores.size(), c.restores);
        EXPECT_EQ(accountServer.sent(GET_DRF_PACKAGE_FOR_REGISTRATION).size(), c.packageQueries);
        // A retry installs the same packages without a page between.
        if (c.restores == 2) {
            EXPECT_EQ(commands.restores[1].ids, commands.restores[0].ids);
        }
        // This test sets no install notes, so the instructions must stay hidden, on a retry too.
        EXPECT_FALSE(shown(instructions()));
        const QList<QMap<QString, QString>> events = accountServer.events();
        ASSERT_FALSE(events.isEmpty());
        // Success and aborts are reported as well as failures, each with its own code: 1010 gives
        // CB1010, 1020 gives CB1020.
        EXPECT_EQ(events.first().value(kResultCode), QStringLiteral("CB%1").arg(c.exitCode));
    }
}

// A close of the program asked for while a step of the restore waits is kept for that step's end, and the
// restore holds its next step until the close's question is answered: the device's erasure after the
// package answer, a new package query or another restore after a restore whose failure the user retries
// (its report goes out: the failure was real). OK: none of them starts. Cancel: the restore goes on as
// without a close.
TEST_F(DeviceRestoreControllerTest, ACloseKeptDuringAStepHoldsTheRestoresNextStepUntilItIsAnswered) {
    KeptClose kept(&workArea, work, {&commands, &monitor, store.get(), &devices});
    // Totals at the end of a pass: restores started, package queries sent and reports sent.
    struct Expected {
        int restores, packageQueries, events;
    };
    // Compare the two columns of a row. For a close during the query, OK leaves no restore and
    // Cancel one. For the retried code 1142, OK stays at one restore and one query while Cancel
    // reaches two of each. The report count is 1 in both columns, since only the first restore
    // ends.
    const struct {
        const char* name;
        bool duringQuery; // the close comes while the packages are asked for, else during the restore
        int exitCode;     // the restore's failure, retried; 0: no close at all
        Expected ok, cancel;
    } rows[] = {
        {"no close", false, 0, {1, 1, 0}, {1, 1, 0}},
        {"during the package query", true, 0, {0, 1, 0}, {1, 1, 0}},
        {"during the restore, its refused address retried", false, 1142, {1, 1, 1}, {2, 2, 1}},
        {"during the restore, its failure retried", false, 1234, {1, 1, 1}, {2, 1, 1}},
    };
    for (const auto& row : rows) {
        for (const CloseAnswer reply : {CloseAnswer::Cancel, CloseAnswer::Ok}) {
            const bool close = row.duringQuery || row.exitCode;
            // Without a close there is no question to answer, so the row runs once only.
            if (!close && reply == CloseAnswer::Ok)
                continue;
            SCOPED_TRACE(std::string(row.name) + ", " + closeAnswerName(reply));
            const Expected& expected = reply == CloseAnswer::Ok ? row.ok : row.cancel;
            makeStep();
            accountServer.started.clear();
            commands.restores.clear();
            dialog.shown.clear();
            dialog.answers = {ViewResultRetry};
            kept.answer = reply;
            // The hook asks for the close from inside the query, the moment at which the step is
            // waiting for the server. It holds the loop's row by reference and is therefore
            // removed again before the checks.
            accountServer.duringQuery = [&](int type) {
                if (row.duringQuery && type == GET_DRF_PACKAGE_FOR_REGISTRATION)
                    kept.exit.requestExit();
            };
            runStep();
            if (row.exitCode) {
                // Asked for while the restore runs.
                monitor.networkRunning = true;
                kept.exit.requestExit();
                // The close was requested while the network counted as running. The flag has to
                // fall before endRestore delivers the end for which the close was kept.
                monitor.networkRunning = false;
                endRestore(7, row.exitCode);
                // The failure is shown whichever way the close is answered, so the user has
                // already chosen Retry when the next step is held.
                EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CB%1").arg(row.exitCode)});
                // The package query that the refused address asks for again, answered.
                QCoreApplication::processEvents();
            }
            accountServer.duringQuery = nullptr;
            EXPECT_EQ(commands.restores.size(), expected.restores);
            EXPECT_EQ(accountServer.sent(GET_DRF_PACKAGE_FOR_REGISTRATION).size(), expected.packageQueries);
            EXPECT_EQ(accountServer.events().size(), expected.events);
            // The close is put to the user exactly once, even when a retry has more than one step
            // to hold.
            EXPECT_EQ(kept.questions, close ? 1 : 0);
            if (close && reply == CloseAnswer::Ok) {
                // After OK the retry must not end on the reconnect page either.
                EXPECT_FALSE(shown(step->reconnectView()));
            }
            // The object is shared by all passes, and each pass expects its own count of
            // questions.
            kept.forget();
        }
    }
}

// A refused address makes the step ask for the packages anew. The new answer again contains
// optional maps, but the earlier selection of M2 is applied to it and the choice page does not
// return.
TEST_F(DeviceRestoreControllerTest, ARetryAfterARefusedAddressKeepsTheMapsTheUserChose) {
    accountServer.answer.packages << restorePackage("M1", "Alps", false, 1024) << restorePackage("M2", "Coast", false, 1024);
    dialog.answers = {ViewResultRetry};
    runStep();
    Q_EMIT step->packageSelection()->view()->RequestContentUrl_signal(QString(), {"M2"});
    ASSERT_EQ(commands.restores.size(), 1);
    endRestore(7, 1142);
    // The second restore comes only after the new query has been answered, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return commands.restores.size() == 2; }));
    EXPECT_EQ(commands.restores[1].ids, (QStringList{"D1", "D2", "M2"}));
    EXPECT_FALSE(shown(step->packageSelection()->view()));
}

// One restore fails and is retried, and the retry succeeds, so two reports must go out, each with
// its own code. The storage is emptied of software data before the run because the query reads it
// too.
TEST_F(DeviceRestoreControllerTest, EveryEndOfTheRestoreIsReportedWithItsOwnExitCode) {
    // A device without software data: neither the query nor the report names a client type.
    storage->getDrive()->software.brand.clear();
    storage->getDrive()->software.platform.clear();
    storage->getDrive()->software.version.clear();
    // One reply is enough: the first end opens the dialog, while the second is a success and opens
    // none.
    dialog.answers = {ViewResultRetry};
    runStep();
    const QMap<QString, QString> query = accountServer.sent(GET_DRF_PACKAGE_FOR_REGISTRATION).first();
    // Comparing the whole map shows that the client fields are left out altogether and not sent
    // empty.
    EXPECT_EQ(query, (QMap<QString, QString>{{"registrationID", "R7"}}));
    // Time and file name are taken from the monitor's last state, so they have to be set before
    // the end is delivered.
    monitor.last.executionTime = QStringLiteral("00:01:02");
    monitor.last.fileName = QStringLiteral("base.zip");
    endRestore(7, 1234);
    // A retry after this code needs no new query, so the second restore is already there when
    // endRestore returns.
    ASSERT_EQ(commands.restores.size(), 2);
    endRestore(9, 1010);
    const QList<QMap<QString, QString>> events = accountServer.events();
    ASSERT_EQ(events.size(), 2);
    // The complete report of the failed restore. The package IDs are joined by semicolons in
    // installation order, and the client fields are absent as in the query.
    EXPECT_EQ(events[0], (QMap<QString, QString>{{"eventKey", "DRF"},
                                                 {"resultCode", "CB1234"},
                                                 {"hardwareID", "HW-1"},
                                                 {"deviceUID", "UID-1"},
                                                 {"downloadPackageIDList", "D1;D2"},
                                                 {"registrationID", "R7"},
                                                 {"executionTime", "00:01:02"},
                                                 {"fileName", "base.zip"}}));
    EXPECT_EQ(events[1].value("resultCode"), QStringLiteral("CB1010"));
    EXPECT_FALSE(events[1].contains("clientType"));
    EXPECT_TRUE(shown(finish()));
}

// The counterpart with the software data of the record left in place: the query and the report
// must name the same client type and version.
TEST_F(DeviceRestoreControllerTest, TheReportOfADeviceWithSoftwareNamesItsType) {
    runStep();
    EXPECT_EQ(accountServer.sent(GET_DRF_PACKAGE_FOR_REGISTRATION).first(),
              (QMap<QString, QString>{{"registrationID", "R7"}, {"clientType", "ZORIVAN_P5"}, {"clientVersion", "7.1"}}));
    endRestore(9, 1010);
    EXPECT_EQ(accountServer.events().first().value("clientType"), QStringLiteral("ZORIVAN_P5"));
    EXPECT_EQ(accountServer.events().first().value("clientVersion"), QStringLiteral("7.1"));
    // The device keeps the record of the restore while it runs.
    EXPECT_TRUE(commands.pendingAction.contains(QStringLiteral("<actionType>RESTORE_DEVICE</actionType>")))
        << commands.pendingAction.toStdString();
    EXPECT_TRUE(commands.pendingAction.contains(QStringLiteral("<confirmedByUser>false</confirmedByUser>")));
}

TEST_F(DeviceRestoreControllerTest, ARefusedStartLeavesTheUserOnTheInstructions) {
    accountServer.answer.installNotes = QStringLiteral("Notes");
    runStep();
    // Set after the run, so the step reaches the instructions normally and only the start of the
    // restore is refused.
    commands.refuse = true;
    instructions()->findChild<QPushButton*>(QStringLiteral("retryButton"))->click();
    EXPECT_TRUE(commands.restores.isEmpty());
    // No operation may be announced for a restore that did not start, and the wait display that
    // was opened for it must be closed again, once for once.
    EXPECT_TRUE(monitor.operations.isEmpty());
    EXPECT_EQ(monitor.waitShown, 1);
    EXPECT_EQ(monitor.waitHidden, 1);
    EXPECT_TRUE(shown(instructions()));
}

// The finish button sends two signals. Both are written to one list because separate spies would
// show that they came but not that the cancel precedes the eject.
TEST_F(DeviceRestoreControllerTest, TheFinishPageEndsTheWorkflowAndEjectsTheDevice) {
    runStep();
    endRestore(9, 1010);
    ASSERT_TRUE(shown(finish()));
    QStringList order;
    QObject::connect(step.get(), &IController::actionCancelled, [&] { order << "cancelled"; });
    QObject::connect(step.get(), &DeviceRestoreController::removeDevice_signal, [&] { order << "eject"; });
    finish()->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
    EXPECT_EQ(order, (QStringList{"cancelled", "eject"}));
    EXPECT_FALSE(shown(finish()));
}

// Failures and replies are used up in order: the first query fails and is retried, the second
// fails and is cancelled. That makes two queries and no restore.
TEST_F(DeviceRestoreControllerTest, AFailedPackageQueryIsAskedAgainOrLeft) {
    accountServer.drfFailures = {QStringLiteral("FS100x"), QStringLiteral("CG2009")};
    dialog.answers = {ViewResultRetry, ViewResultCancel};
    runStep();
    // runStep may return after the first query already, so the test waits for the second dialog.
    ASSERT_TRUE(waitUntil([&] { return dialog.shown.size() == 2; }));
    EXPECT_EQ(accountServer.sent(GET_DRF_PACKAGE_FOR_REGISTRATION).size(), 2);
    EXPECT_TRUE(commands.restores.isEmpty());
    // A failed query has to close its network operation too; a start without its end would leave
    // the counters unequal.
    EXPECT_EQ(monitor.networkStarts, monitor.networkEnds);
}

TEST_F(DeviceRestoreControllerTest, AGoneDeviceIsAskedForBeforeTheQuery) {
    storage->getDrive()->driveLetter = QStringLiteral("X:");
    QSignalSpy retry(step.get(), &IController::retry);
    // runStep is of no use here, because it waits for a query and this run must not send one.
    step->run(storage);
    ASSERT_TRUE(shown(step->disconnectionView()));
    EXPECT_TRUE(accountServer.started.isEmpty());
    step->disconnectionView()->findChild<QPushButton*>(QStringLiteral("retryButton"))->click();
    // The step does not start again by itself. It passes the wish on as a signal, and whoever runs
    // the chain decides where to resume.
    EXPECT_EQ(retry.count(), 1);
}

} // namespace
} // namespace ZorivanLorix

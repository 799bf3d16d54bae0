// The progress monitor driven by the fake back end: what the status documents make of the views, the
// end signal and the back end's files; and the display's texts and the result check without a run.

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

#include "gui/backend/BackendResultCheck.h"
#include "gui/backend/ProgressDisplay.h"
#include "gui/backend/StatusProgress.h"
#include "gui/core/ContactData.h"
#include "gui/core/IProgressView.h"
#include "gui/core/IWaitView.h"
#include "gui/errors/Exceptions.h"
#include "tests/support/gui/CommandTestSupport.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

class WaitViewDouble : public IWaitView {
public:
    QString text;
    bool visible = false;
    // Whether it was raised after the progress page's last raise.
    bool onTop = false;
    void setAdditionalInfo(const QString& info) override { text = info; }
    void raiseView() override { onTop = true; }
    void showView() override { visible = true; }
    void hideView() override {
        visible = false;
        onTop = false;
    }
    bool closing = false;
    void setClosing(bool shown) override { closing = shown; }
};

class ProgressViewDouble : public QObject, public IProgressView {
    Q_OBJECT
public:
    QStringList calls;
    QStringList steps;
    int overall = 0;
    int current = 0;
    bool visible = false;
    bool cancelDisabled = true;
    QString speed, amount, timeRemaining, title, moreInfo;
    WaitViewDouble* wait = nullptr;

    void setTitle(const QString& text) override { title = text; }
    void setOverallProgress(int value) override {
        if (value >= 0 && value <= 100)
            overall = value;
    }
    void setCurrentProgress(int value) override {
        if (value >= 0 && value <= 100)
            current = value;
    }
    void showDownloadSpeed(const QString& text) override { speed = text; }
    void showTimeRemaining(const QString& text) override { timeRemaining = text; }
    void showAmount(const QString& text) override { amount = text; }
    void hideTransferDetails() override {
        speed.clear();
        timeRemaining.clear();
        amount.clear();
    }
    void hideTimeRemaining() override { timeRemaining.clear(); }
    void showMoreInfo(const QString& text) override { moreInfo = text; }
    void hideMoreInfo() override { moreInfo.clear(); }
    void showStep(int number, const QString& text) override {
        steps << QStringLiteral("%1 %2").arg(number).arg(text);
    }
    void hideSteps() override { steps.clear(); }
    void setCancelButtonDisabled(bool disabled) override { cancelDisabled = disabled; }
    void raiseAndShowView() override {
        visible = true;
        calls << QStringLiteral("progress raised");
        if (wait)
            wait->onTop = false;
    }
    void hideView() override { visible = false; }
    QMetaObject::Connection connectCancel(QObject* receiver, std::function<void()> cancel) override {
        return connect(this, &ProgressViewDouble::cancelButtonPressed_signal, receiver, std::move(cancel));
    }
    void pressCancel() { Q_EMIT cancelButtonPressed_signal(); }

Q_SIGNALS:
    void cancelButtonPressed_signal();
};

QString status(int stat, const QString& extra = QString()) {
    return QStringLiteral("write <LorixCLI><stat>%1</stat>%2</LorixCLI>").arg(stat).arg(extra);
}

class StatusProgressTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        progressView.wait = &waitView;
        // The command manager of the program reaches this monitor (its kill request included).
        manager = std::make_unique<CommandManager>();
        manager->init(&devices, &monitor, store.get());
        monitor.init(&progressView, &waitView, store.get(), manager.get());
        QDir().mkpath(workFolder());
    }
    QString workFolder() const { return store->getGeneralSettings().systemWorkFolder; }
    QString statusFile() const { return workFolder() + QStringLiteral("/ud_LorixCLI.xml"); }
    QString abortFile() const { return workFolder() + QStringLiteral("/ud_LorixCLI_abort.xml"); }

    // Starts the request and follows it as `type` (`meanwhile` runs once the following has started);
    // the exit code of the end signal, or -2 without one.
    int follow(int type, const std::function<bool()>& request, const std::function<void()>& meanwhile = {},
               int timeoutMs = 20000) {
        QSignalSpy ended(&monitor, &IStatusProgress::operationFinish_signal);
        if (!request())
            return -3;
        monitor.startOperation(type, QString());
        if (meanwhile)
            meanwhile();
        waitUntil([&] { return ended.count() > 0; }, timeoutMs);
        if (ended.count() != 1)
            return -2;
        return ended.at(0).at(0).toInt();
    }
    BackendStatusRecord record() {
        BackendStatusRecord out;
        monitor.getBackendStatus(out);
        return out;
    }

    StatusProgress monitor;
    ProgressViewDouble progressView;
    WaitViewDouble waitView;
};

TEST_F(StatusProgressTest, StatusSequencesEndAsTheirDocumentsSay) {
    struct Row {
        const char* name;
        int type;
        QStringList script;
        int exitCode;
        int stat;
        bool statusFileKept;
    };
    const QString kml = QStringLiteral("write <KmlResponse><file>a.kml</file></KmlResponse>");
    const QString files = QStringLiteral("write <GetFilesResponse><file>a.csv</file></GetFilesResponse>");
    const QList<Row> rows = {
        {"first poll finds the command document, then success",
         3,
         {await(QStringLiteral("first-poll")), status(9, QStringLiteral("<exitCode>1010</exitCode>"))},
         1010,
         9,
         false},
        {"kml answer: its status values are not read", 14, {kml}, -1, -1, true},
        {"files answer", 20, {files}, -1, -1, true},
        {"backup list",
         2,
         {QStringLiteral("write <LorixCLI><backup><name>b1</name></backup></LorixCLI>")},
         -1,
         9,
         false},
        {"empty backup list", 2, {QStringLiteral("write <LorixCLI/>")}, -1, 9, false},
        // The monitor takes a backup list from its start; the list's reader judges the whole of it.
        {"long backup list",
         2,
         {QStringLiteral("write <LorixCLI><backup><name>b1</name></backup>") +
          QStringLiteral("<backup><name>b</name></backup>").repeated(200) + QStringLiteral("<backup")},
         -1,
         9,
         false},
        {"backup list failure stays a failure",
         2,
         {status(7, QStringLiteral("<exitCode>1234</exitCode>"))},
         1234,
         7,
         false},
        {"not enough space keeps the status file",
         8,
         {status(10, QStringLiteral("<exitCode>1103</exitCode>"))},
         1103,
         10,
         true},
        {"fits to target keeps the status file",
         8,
         {status(11, QStringLiteral("<exitCode>1104</exitCode>"))},
         1104,
         11,
         true},
        {"normal exit without a final status",
         3,
         {status(3, QStringLiteral("<exitCode>1111</exitCode>"))},
         1111,
         -1,
         true},
        {"normal exit after nothing", 3, {}, -1, -1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeAt(statusFile(), "<LorixCLI/>");
        script(row.script);
        const int type = row.type;
        const int exitCode = follow(
            type,
            [&] {
                switch (type) {
                case 2:
                    return manager->getBackups();
                case 8: {
                    QVector<DownloadPackage_T> packages(1);
                    return manager->checkSize(packages);
                }
                case 14:
                    return manager->getKmlFiles();
                case 20:
                    return manager->getFiles();
                default:
                    return manager->deleteBackup(QStringLiteral("b1"));
                }
            },
            // The start's own poll has read whatever stood in the segment: the back end may go on.
            [&] { openGate(QStringLiteral("first-poll")); });
        EXPECT_EQ(exitCode, row.exitCode);
        EXPECT_EQ(record().stat, row.stat);
        EXPECT_EQ(QFileInfo::exists(statusFile()), row.statusFileKept);
        EXPECT_FALSE(waitView.visible);
        EXPECT_FALSE(progressView.visible);
        EXPECT_FALSE(monitor.isNetworkOperationRunning());
    }
}

TEST_F(StatusProgressTest, TheCommandDocumentIsSkippedAndTheWaitViewStaysUp) {
    script({await(QStringLiteral("status")), status(9, QStringLiteral("<exitCode>1010</exitCode>"))});
    ASSERT_TRUE(manager->deleteBackup(QStringLiteral("b1")));
    QSignalSpy ended(&monitor, &IStatusProgress::operationFinish_signal);
    monitor.startOperation(3, QString());
    EXPECT_EQ(record().stat, -1);
    EXPECT_TRUE(waitView.visible);
    EXPECT_EQ(waitView.text, QStringLiteral("1291||Deleting the backup."));
    EXPECT_EQ(ended.count(), 0);
    openGate(QStringLiteral("status"));
    ASSERT_TRUE(waitUntil([&] { return ended.count() == 1; }));
}

TEST_F(StatusProgressTest, AnOperationStartedBeforeTheLastOneEndedGivesItsControlsBack) {
    QSignalSpy disabled(&monitor, &IStatusProgress::disableLorixMainWindowsButtons_signal);
    QSignalSpy enabled(&monitor, &IStatusProgress::enableLorixMainWindowsButtons_signal);
    // Nothing runs: each start is followed until a poll sees its end, which the second start forestalls.
    monitor.startOperation(1, QString());
    monitor.startOperation(14, QString());
    EXPECT_EQ(disabled.count(), 2);
    // Only the operation followed now holds the controls.
    EXPECT_EQ(disabled.count() - enabled.count(), 1);
}

// The device reader asks the server as soon as the back end's run is over, before the monitor's poll has
// seen the end: the operation's end must not take the server wait's view away, or the page under it is
// clickable while the query runs (a choice made then is refused as another query runs).
TEST_F(StatusProgressTest, AServerWaitBegunBeforeTheOperationEndedKeepsItsViewUntilItEnds) {
    QSignalSpy busyEnded(&monitor, &IStatusProgress::busyEnded_signal);
    script({status(9, QStringLiteral("<exitCode>1010</exitCode>")), await(QStringLiteral("end"))});
    const auto serverWaitBegins = [&] {
        EXPECT_TRUE(waitUntil([&] { return record().stat == 9; }));
        monitor.startNetworkOperation();
        openGate(QStringLiteral("end"));
    };
    EXPECT_EQ(follow(
                  3, [&] { return manager->deleteBackup(QStringLiteral("b1")); }, serverWaitBegins),
              1010);
    EXPECT_TRUE(waitView.visible);
    EXPECT_EQ(waitView.text, QStringLiteral("1271||Getting server information"));
    EXPECT_TRUE(monitor.isNetworkOperationRunning());
    // What waits for the busy state's end (an exit the user asked for) hears of it once the server wait
    // that took over from the operation has ended, not before.
    EXPECT_EQ(busyEnded.size(), 0);
    monitor.runNetworkOperationFinish();
    EXPECT_FALSE(waitView.visible);
    EXPECT_FALSE(monitor.isNetworkOperationRunning());
    EXPECT_EQ(busyEnded.size(), 1);

    // Without a server wait the operation's end takes the view away as before, and ends the busy state.
    script({status(9, QStringLiteral("<exitCode>1010</exitCode>"))});
    EXPECT_EQ(follow(3, [&] { return manager->deleteBackup(QStringLiteral("b2")); }), 1010);
    EXPECT_FALSE(waitView.visible);
    EXPECT_FALSE(monitor.isNetworkOperationRunning());
    EXPECT_EQ(busyEnded.size(), 2);
}

// A close that waits for the step under way is said at once on what shows: the wait view, and the
// progress page of an operation (the wait view is not put over the page and its Cancel for it). Given up,
// both say what they said before.
TEST_F(StatusProgressTest, ACloseThatWaitsIsSaidOnTheWaitViewAndTheProgressPage) {
    const QString closing = QStringLiteral("1911||Closing when this step ends...");
    monitor.startOperation(7, QStringLiteral("Europe Maps"));
    EXPECT_EQ(progressView.moreInfo, QStringLiteral("Europe Maps"));
    monitor.setExitWaiting(true);
    EXPECT_TRUE(monitor.isExitWaiting());
    EXPECT_TRUE(waitView.closing);
    EXPECT_EQ(progressView.moreInfo, QStringLiteral("Europe Maps\n\n") + closing);
    // An operation that begins meanwhile (the device's removal on the way out) says it from its start.
    monitor.startOperation(19, QString());
    EXPECT_EQ(progressView.moreInfo, closing);
    monitor.startOperation(7, QStringLiteral("Europe Maps"));
    monitor.setExitWaiting(false);
    EXPECT_FALSE(waitView.closing);
    EXPECT_EQ(progressView.moreInfo, QStringLiteral("Europe Maps"));
}

TEST_F(StatusProgressTest, AFinalStatusWaitsForTheProcessToEnd) {
    script({status(9, QStringLiteral("<exitCode>1010</exitCode>")), await(QStringLiteral("end"))});
    QStringList order;
    QObject::connect(manager.get(), &CommandManager::commandExecutionFinished,
                     [&] { order << QStringLiteral("process"); });
    QObject::connect(&monitor, &IStatusProgress::operationFinish_signal,
                     [&] { order << QStringLiteral("operation"); });
    const auto finalStatusSeen = [&] {
        // The final status is read while the process still runs: the operation goes on.
        EXPECT_TRUE(waitUntil([&] { return record().stat == 9; }));
        EXPECT_TRUE(order.isEmpty());
        openGate(QStringLiteral("end"));
    };
    EXPECT_EQ(follow(
                  3, [&] { return manager->deleteBackup(QStringLiteral("b1")); }, finalStatusSeen),
              1010);
    EXPECT_EQ(order, (QStringList{QStringLiteral("process"), QStringLiteral("operation")}));
}

TEST_F(StatusProgressTest, ContactsAnswerCarriesTheFileAndItsEncoding) {
    script({QStringLiteral(
        "write <GetContactsResponse><contacts>QUJD</contacts><utf8>true</utf8></GetContactsResponse>")});
    EXPECT_EQ(follow(28, [&] { return manager->getContacts(); }), -1);
    EXPECT_EQ(record().stat, 9);
    EXPECT_EQ(record().attribute3, QStringLiteral("QUJD"));
    EXPECT_EQ(record().attribute1, QStringLiteral("true"));
}

TEST_F(StatusProgressTest, AContactsAnswerWithoutContactsIsTheFinalAnswerToo) {
    script({QStringLiteral("write <GetContactsResponse/>")});
    follow(28, [&] { return manager->getContacts(); });
    EXPECT_EQ(record().stat, 9);
    EXPECT_TRUE(record().attribute3.isEmpty());
    BackendStatusRecord out;
    EXPECT_NO_THROW(monitor.checkBackendStatus(out));
}

TEST_F(StatusProgressTest, ABackupListFailureIsRaisedWithBothStatusWords) {
    script({status(4), status(7, QStringLiteral("<exitCode>1234</exitCode><PATH>/b</PATH>"))});
    EXPECT_EQ(follow(2, [&] { return manager->getBackups(); }), 1234);
    BackendStatusRecord out;
    try {
        monitor.checkBackendStatus(out);
        FAIL() << "no exception";
    } catch (const boost::shared_ptr<CliException>& error) {
        EXPECT_EQ(error->getErrorCode()->code, QStringLiteral("CB1234"));
        EXPECT_EQ(error->getErrorCode()->finalStatus, 7);
        EXPECT_EQ(error->getErrorCode()->parameters.at(QStringLiteral("PATH")), QStringLiteral("/b"));
    }
    EXPECT_EQ(out.stat, 7);
}

// A back end that does not end normally (its failure code -1, a kill the GUI asked for) or ends without
// a final status leaves its last progress status, or even its success, behind: every operation that
// reports an outcome ends as a failure then, and the window's controls come back.
TEST_F(StatusProgressTest, ARunThatDidNotEndWellIsTheOperationsFailureWhateverItReportedLast) {
    const QString success = status(9, QStringLiteral("<exitCode>1010</exitCode>"));
    const QString never = await(QStringLiteral("never opened"));
    QVector<DownloadPackage_T> packages(1);
    packages[0].name = QStringLiteral("Maps");
    GETINFORESPONSEFORDRIVE_T device;
    device.driveLetter = QStringLiteral("E:");
    const auto kill = [this](const char* command) {
        return [this, command] { manager->commandObject(QLatin1String(command))->killProcess_slot(); };
    };
    struct Row {
        const char* flow;
        int type;
        std::function<bool()> request;
        QStringList script;
        std::function<void()> meanwhile;
    };
    const QList<Row> rows = {
        {"restore",
         9,
         [&] { return manager->restoreBackup(QStringLiteral("b1"), QString()); },
         {status(5), QStringLiteral("exit 255")},
         {}},
        {"backup create or update",
         10,
         [&] { return manager->makeBackup(QStringLiteral("b1")); },
         {status(4), QStringLiteral("exit 255")},
         {}},
        {"backup delete",
         3,
         [&] { return manager->deleteBackup(QStringLiteral("b1")); },
         {status(6), QStringLiteral("exit 255")},
         {}},
        {"install or software update",
         7,
         [&] { return manager->installPackage(packages, false, false, QString()); },
         {status(3), never},
         kill("INSTALL_PACKAGE")},
        {"factory reset",
         25,
         [&] { return manager->restoreDevice(packages, device, false, QString()); },
         {success, never},
         kill("RESTORE_DEVICE")},
        {"uninstall",
         6,
         [&] { return manager->uninstallPackage(CONTENT_T(), QString()); },
         {status(6), QStringLiteral("exit 255")},
         {}},
        {"tracks",
         15,
         [&] { return manager->importKmlFile(QStringLiteral("/t/a.kml"), true); },
         {status(14), QStringLiteral("exit 0")},
         {}},
        {"POI files",
         21,
         [&] { return manager->importFiles(QStringLiteral("/t/a.csv"), true); },
         {status(3), QStringLiteral("exit 1")},
         {}},
        {"contacts",
         27,
         [&] {
             return manager->importContacts(
                 ContactPointerListPtr(new std::list<boost::shared_ptr<ContactData>>));
         },
         {status(0), QStringLiteral("exit 255")},
         {}},
        {"program update",
         18,
         [&] { return manager->installLorix(packages[0]); },
         {status(1, QStringLiteral("<description0>5</description0>")), QStringLiteral("exit 1")},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flow);
        QSignalSpy disabled(&monitor, &IStatusProgress::disableLorixMainWindowsButtons_signal);
        QSignalSpy enabled(&monitor, &IStatusProgress::enableLorixMainWindowsButtons_signal);
        script(row.script);
        const std::function<void()> meanwhile = row.meanwhile;
        const int exitCode = follow(row.type, row.request, [&] {
            if (meanwhile) {
                // Once the back end's last status has been read.
                ASSERT_TRUE(waitUntil([&] { return record().stat != -1; }));
                meanwhile();
            }
        });
        EXPECT_EQ(exitCode, -1);
        BackendStatusRecord out;
        try {
            monitor.checkBackendStatus(out);
            ADD_FAILURE() << "taken for success";
        } catch (const boost::shared_ptr<CliException>& failure) {
            EXPECT_EQ(failure->getErrorCode()->code, QStringLiteral("CB-1"));
        }
        EXPECT_EQ(disabled.count(), 1);
        EXPECT_EQ(enabled.count(), 1);
        EXPECT_FALSE(waitView.visible);
        EXPECT_FALSE(progressView.visible);
        EXPECT_TRUE(dialog.shown.isEmpty());
        EXPECT_FALSE(Command::isBackendBusy());
    }
}

// A back end that dies on its own (a signal) ends the program through the critical error's dialog. While
// that dialog runs its event loop nothing goes on: the operation is not ended (no outcome reaches its
// flow), the monitor stops polling, and no further back end starts.
TEST_F(StatusProgressTest, ABackEndThatDiesEndsTheProgramAndNothingGoesOnUnderTheDialog) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QSignalSpy ended(&monitor, &IStatusProgress::operationFinish_signal);
            QSignalSpy enabled(&monitor, &IStatusProgress::enableLorixMainWindowsButtons_signal);
            dialog.whileCriticalShown = [&] {
                // The dialog's own event loop, for as long as the monitor would need to end the operation.
                const bool stopped = waitUntil([&] {
                    return log->has(QStringLiteral("RESTORE_BACKUP followed no more: the program ends"));
                });
                const bool refused = !manager->getBackups() && manager->getStatus();
                fprintf(stderr, "dialog %s stopped %d ended %d enabled %d refused %d\n",
                        qPrintable(dialog.shown.join(',')), int(stopped), int(ended.count()),
                        int(enabled.count()), int(refused));
                std::fflush(nullptr);
                std::_Exit(1);
            };
            script({status(5), await(QStringLiteral("restoring")), QStringLiteral("signal 9")});
            if (!manager->restoreBackup(QStringLiteral("b1"), QString()))
                std::_Exit(3);
            monitor.startOperation(9, QString());
            waitUntil([&] { return record().stat == 5; });
            openGate(QStringLiteral("restoring"));
            waitUntil([] { return false; }, 20000);
            std::_Exit(2);
        },
        ::testing::ExitedWithCode(1), "dialog CG2008 stopped 1 ended 0 enabled 0 refused 1");
}

TEST_F(StatusProgressTest, ABackendThatNeverStartedEndsTheOperation) {
    QFile::setPermissions(backendPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(follow(3,
                     [&] {
                         manager->deleteBackup(QStringLiteral("b1"));
                         return true;
                     }),
              -1);
    EXPECT_EQ(record().stat, -1);
    EXPECT_FALSE(waitView.visible);
}

TEST_F(StatusProgressTest, CancelWritesTheAbortFileAndKeepsTheWaitViewOnTop) {
    const QString progress =
        status(4, QStringLiteral("<description0>40</description0><description1>400 / 1000</description1>"
                                 "<description2>10</description2>"));
    script({progress, await(QStringLiteral("cancelled")), progress, await(QStringLiteral("raised again")),
            status(8, QStringLiteral("<exitCode>1020</exitCode>")), QStringLiteral("exit 255")});
    QSignalSpy ended(&monitor, &IStatusProgress::operationFinish_signal);
    QSignalSpy disabled(&monitor, &IStatusProgress::disableLorixMainWindowsButtons_signal);
    QSignalSpy enabled(&monitor, &IStatusProgress::enableLorixMainWindowsButtons_signal);
    ASSERT_TRUE(manager->makeBackup(QStringLiteral("b1")));
    monitor.startOperation(10, QStringLiteral("Backup b1"));
    ASSERT_TRUE(waitUntil([&] { return progressView.visible; }));
    EXPECT_EQ(progressView.title, QStringLiteral("1269||Create backup"));
    EXPECT_EQ(progressView.moreInfo, QStringLiteral("Backup b1"));
    EXPECT_EQ(progressView.steps, QStringList{QStringLiteral("1 1276||Creating backup...")});
    EXPECT_EQ(progressView.overall, 40);
    EXPECT_FALSE(progressView.cancelDisabled);
    EXPECT_FALSE(waitView.visible);
    EXPECT_EQ(waitView.text, QStringLiteral("1287||Preparing to create/update the backup."));

    progressView.pressCancel();
    QFile abort(abortFile());
    ASSERT_TRUE(abort.open(QIODevice::ReadOnly));
    QDomDocument document;
    ASSERT_TRUE(document.setContent(&abort));
    EXPECT_EQ(document.documentElement().tagName(), QStringLiteral("lorixCLIAbortSequence"));
    EXPECT_EQ(document.documentElement()
                  .firstChildElement(QStringLiteral("Command"))
                  .firstChildElement(QStringLiteral("abortFlag"))
                  .text(),
              QStringLiteral("true"));
    EXPECT_EQ(ended.count(), 0);
    openGate(QStringLiteral("cancelled"));
    const int raises = static_cast<int>(progressView.calls.size());
    ASSERT_TRUE(waitUntil([&] { return progressView.calls.size() > raises; }));
    EXPECT_TRUE(waitView.visible);
    EXPECT_TRUE(waitView.onTop);
    EXPECT_EQ(waitView.text, QString()) << "the wait still names the operation's preparation after the abort";

    openGate(QStringLiteral("raised again"));
    ASSERT_TRUE(waitUntil([&] { return ended.count() == 1; }));
    EXPECT_EQ(ended.at(0).at(0).toInt(), 1020);
    EXPECT_EQ(record().stat, 8);
    EXPECT_FALSE(QFileInfo::exists(abortFile()));
    EXPECT_EQ(disabled.count(), 1);
    EXPECT_EQ(enabled.count(), 1);
}

TEST_F(StatusProgressTest, TheWatchdogKillsADownloadThatStandsStill) {
    tree.set("LORIX_TIMEOUT_MS", QStringLiteral("1500"));
    const QString download =
        status(1, QStringLiteral("<description0>10</description0><description1>100 / 1000</description1>"
                                 "<description2>10</description2><description5>12</description5>"
                                 "<description6>75</description6>"));
    script({download, QStringLiteral("sleep 30000")});
    DownloadPackage_T package;
    package.name = QStringLiteral("Lorix");
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(follow(18, [&] { return manager->installLorix(package); }), 1143);
    EXPECT_LT(timer.elapsed(), 15000);
    EXPECT_EQ(record().stat, 16);
    EXPECT_EQ(record().description1,
              QStringLiteral("1265||Please check your internet connections and then try again!"));
    EXPECT_TRUE(log->has(QStringLiteral("INSTALL_LORIX Backend will be killed!")));
    // The back end's figure stands apart from the program's words.
    EXPECT_EQ(progressView.speed, QStringLiteral("1281||Download speed: \u206812\u2069 KB/s"));
    EXPECT_EQ(progressView.timeRemaining, QStringLiteral("1283||Time remaining: [Time] min")
                                              .replace(QStringLiteral("[Time]"), QStringLiteral("2")));
    EXPECT_TRUE(progressView.cancelDisabled);
}

TEST_F(StatusProgressTest, ServerWaitsUseTheBusyFlagAndTheManagersCounter) {
    WorkAreaDouble work;
    monitor.setWorkArea(&work);
    monitor.startNetworkOperation();
    EXPECT_TRUE(monitor.isNetworkOperationRunning());
    EXPECT_TRUE(waitView.visible);
    EXPECT_EQ(waitView.text, QStringLiteral("1271||Getting server information"));
    EXPECT_EQ(work.calls, QStringList{QStringLiteral("busy")});
    monitor.runNetworkOperationFinish();
    EXPECT_FALSE(monitor.isNetworkOperationRunning());
    EXPECT_FALSE(waitView.visible);
    EXPECT_EQ(work.calls, (QStringList{QStringLiteral("busy"), QStringLiteral("not busy")}));
    monitor.setWorkArea(nullptr);
}

// ---- the display without a run ----

TEST(ProgressDisplayTexts, RemainingTimeOfADownload) {
    const struct {
        qint64 seconds;
        const char* text;
    } rows[] = {{59, "1282||Time remaining: 59 s"},
                {60, "1283||Time remaining: 1 min"},
                {61, "1283||Time remaining: 2 min"},
                {119, "1283||Time remaining: 2 min"},
                {120, "1283||Time remaining: 3 min"}};
    for (const auto& row : rows)
        EXPECT_EQ(downloadTimeRemainingText(row.seconds), QString::fromLatin1(row.text)) << row.seconds;
    EXPECT_EQ(estimateTimeRemainingText(59.7), QStringLiteral("1282||Time remaining: 59 s"));
    EXPECT_EQ(estimateTimeRemainingText(60.0), QStringLiteral("1283||Time remaining: 1 min"));
    EXPECT_EQ(estimateTimeRemainingText(150.0), QStringLiteral("1283||Time remaining: 3 min"));
}

TEST(ProgressDisplayTexts, OverallBarRanges) {
    EXPECT_EQ(overallProgressValue(7, 1, 100), 50);
    EXPECT_EQ(overallProgressValue(7, 3, 0), 55);
    EXPECT_EQ(overallProgressValue(7, 3, 100), 95);
    EXPECT_EQ(overallProgressValue(7, 0, 30), 50);
    EXPECT_EQ(overallProgressValue(7, 17, 100), 100);
    EXPECT_EQ(overallProgressValue(25, 1, 60), 30);
    EXPECT_EQ(overallProgressValue(10, 1, 60), 60);
    EXPECT_EQ(overallProgressValue(10, 17, 0), 95);
}

TEST(ProgressDisplayTexts, AmountsAreCutToTwoDecimals) {
    EXPECT_EQ(amountText(QStringLiteral("2096103 / 1294966784")),
              QStringLiteral("1436||1.99 MB / 1234.97 MB"));
    EXPECT_EQ(amountText(QStringLiteral("junk / ")), QStringLiteral("1436||0 MB / 0 MB"));
}

BackendStatusRecord statusOf(int stat, const QString& state) {
    BackendStatusRecord record;
    record.stat = stat;
    record.description0 = QStringLiteral("20");
    record.description1 = QStringLiteral("%1 / 4194304").arg(state);
    record.description2 = QStringLiteral("50");
    return record;
}

TEST(ProgressDisplayUpdates, StepLinesAndTheInstallEstimate) {
    ProgressDisplay display;
    qint64 now = 1000;
    display.tick = [&] { return now; };
    ProgressViewDouble view;
    const int install = 7;
    display.update(statusOf(1, QStringLiteral("0")), install, false, view);
    display.update(statusOf(1, QStringLiteral("1048576")), install, false, view);
    EXPECT_EQ(view.steps, QStringList{QStringLiteral("1 1273||Downloading...")});
    EXPECT_FALSE(view.cancelDisabled);
    display.update(statusOf(3, QStringLiteral("1048576")), install, false, view);
    EXPECT_TRUE(view.cancelDisabled);
    EXPECT_TRUE(view.speed.isEmpty()) << "the first install status shows no estimate";
    EXPECT_EQ(view.overall, (2 * 20) / 5 + 55);
    now += 2000;
    display.update(statusOf(3, QStringLiteral("2097152")), install, false, view);
    // The first interval counts from 0 bytes: 2048 KB in 2 s, 1024 KB/s; 2048 KB left: 2 s.
    EXPECT_EQ(view.speed, QStringLiteral("1282||Time remaining: 2 s"));
    now += 500;
    view.speed.clear();
    display.update(statusOf(3, QStringLiteral("2097152")), install, false, view);
    EXPECT_EQ(view.speed, QStringLiteral("1282||Time remaining: 2 s")) << "shown again until replaced";
    display.update(statusOf(1, QStringLiteral("2097152")), install, true, view);
    EXPECT_TRUE(view.cancelDisabled) << "abort disabled while downloading";
    EXPECT_EQ(view.steps,
              (QStringList{QStringLiteral("1 1273||Downloading..."), QStringLiteral("2 1275||Installing..."),
                           QStringLiteral("3 1273||Downloading...")}));
}

TEST(ProgressDisplayUpdates, ADownloadWithoutFiguresShowsNothingButFeedsTheWatchdog) {
    ProgressDisplay display;
    ProgressViewDouble view;
    BackendStatusRecord record = statusOf(1, QStringLiteral("100"));
    record.description5 = QStringLiteral("12");
    record.description6 = QStringLiteral("999999");
    EXPECT_EQ(display.update(record, 7, false, view), ProgressDisplay::Watchdog::Feed);
    EXPECT_TRUE(view.speed.isEmpty());
    record.description6 = QStringLiteral("30");
    record.description5.clear();
    EXPECT_EQ(display.update(record, 7, false, view), ProgressDisplay::Watchdog::Feed);
    EXPECT_TRUE(view.amount.isEmpty());
}

// ---- the result check ----

TEST(BackendResultCheck, FailureCodesAndTheirValues) {
    BackendStatusRecord success;
    success.stat = 9;
    EXPECT_FALSE(isBackendFailureStatus(success.stat));

    BackendStatusRecord nothing;
    EXPECT_TRUE(isBackendFailureStatus(nothing.stat));
    EXPECT_EQ(backendFailureCode(nothing)->code, QStringLiteral("CB-1"));

    BackendStatusRecord space;
    space.stat = 10;
    space.previousStat = 3;
    space.exitCode = 1103;
    space.PATH = QStringLiteral("E:");
    space.FILE = QStringLiteral("F:");
    space.description4 = QStringLiteral("1048576");
    space.description5 = QStringLiteral("524288");
    space.attribute4 = QStringLiteral("0");
    space.attribute5 = QStringLiteral("3145728");
    const boost::shared_ptr<ErrorCode> code = backendFailureCode(space);
    const ErrorParameters expected = {{QStringLiteral("DRIVENAMEINT"), QStringLiteral("E:")},
                                      {QStringLiteral("AVAILABLESPACEINT"), QStringLiteral("0.50")},
                                      {QStringLiteral("MISSINGSPACEINT"), QStringLiteral("1.00")},
                                      {QStringLiteral("NEEDEDSPACEINT"), QStringLiteral("1.50")},
                                      {QStringLiteral("DRIVENAMEEXT"), QStringLiteral("F:")},
                                      {QStringLiteral("AVAILABLESPACEEXT"), QStringLiteral("3.00")},
                                      {QStringLiteral("MISSINGSPACEEXT"), QStringLiteral("0.00")},
                                      {QStringLiteral("NEEDEDSPACEEXT"), QStringLiteral("3.00")}};
    EXPECT_EQ(code->code, QStringLiteral("CB1103"));
    EXPECT_EQ(code->parameters, expected);
    EXPECT_EQ(code->finalStatus, 10);
    EXPECT_EQ(code->previousStatus, 3);

    BackendStatusRecord sized;
    sized.stat = 7;
    sized.exitCode = 1289;
    sized.PATH_SIZE = QStringLiteral("2097152");
    sized.fileName = QStringLiteral("map.img");
    const boost::shared_ptr<ErrorCode> sizedCode = backendFailureCode(sized);
    EXPECT_EQ(sizedCode->parameters.at(QStringLiteral("PATH_SIZE")), QStringLiteral("2.00"));
    EXPECT_EQ(sizedCode->parameters.at(QStringLiteral("UNIT")), QStringLiteral("1728||MB"));
    EXPECT_EQ(sized.UNIT, QStringLiteral("1728||MB"));
    EXPECT_EQ(sizedCode->parameters.at(QStringLiteral("fileName")), QStringLiteral("map.img"));
}

} // namespace
} // namespace ZorivanLorix

#include "StatusProgressTest.moc"

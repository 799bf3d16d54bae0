// One run of a command object against the fake back end: the argument, the refusal while another run
// goes, the work-path and template checks, how the back end's end is read, the one signal of a run's end,
// and the faults mended on the way (a failed start, a document too big for the segment, a left-over abort
// file).
#include <QPointer>

#include "gui/backend/SharedMemoryChannel.h"
#include "gui/core/Constants.h"
#include "tests/support/gui/CommandTestSupport.h"

namespace ZorivanLorix {
namespace {

// Fixture with small helpers for running commands against the scripted back end. Tests that must
// act during a run hold it at a gate with await() and let it go with openGate(), so they don't
// depend on timing.
class CommandRunTest : public CommandTest {
protected:
    QVector<DownloadPackage_T> onePackage() {
        // Just name and required are filled; the other fields keep their defaults, since these
        // tests look at how a run goes and not at the document.
        DownloadPackage_T package;
        package.name = QStringLiteral("Maps");
        package.required = QStringLiteral("true");
        return {package};
    }
    // Takes the folder from the store at each call. The file name has to be the one the command
    // code looks for, or the test of the left-over file would prove nothing.
    QString abortFile() const {
        return store->getGeneralSettings().systemWorkFolder + QStringLiteral("/ud_LorixCLI_abort.xml");
    }
    bool waitFor(const std::function<bool()>& condition) { return waitUntil(condition); }
};

TEST_F(CommandRunTest, TheArgumentCarriesThreeOrFourFieldsAndAPathWithBlanksStaysWhole) {
    // Puts a blank into the path of the back end itself, so the run succeeds only if that path is
    // not split when the process is started.
    start(QDir::cleanPath(tree.path(QStringLiteral("Program Files"))));
    struct Row {
        bool logFile;
        QString backendLog;
        bool fourFields;
    };
    const QString backendLog = tree.path(QStringLiteral("logs/LorixCLI log.xml"));
    // The fourth field needs both a log file switched on and a path for it. With either one
    // missing the argument ends after the backup folder.
    const Row rows[] = {{false, backendLog, false}, {true, QString(), false}, {true, backendLog, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fourFields);
        log->logFile = row.logFile;
        log->backendLogPath = row.backendLog;
        ASSERT_TRUE(runToEnd([&] { return manager->getBackups(); }));
        // The expected order is segment name, temporary folder, backup folder and, in the last
        // row, the back end's log, joined by '|'.
        QString expected = segmentName + QLatin1Char('|') + tree.path(QStringLiteral("user temp")) +
                           QLatin1Char('|') + tree.path(QStringLiteral("backup"));
        if (row.fourFields)
            expected += QLatin1Char('|') + backendLog;
        EXPECT_EQ(QString::fromUtf8(recorded(QStringLiteral("decoded"))).toStdString(),
                  expected.toStdString());
        // The joined text is encoded as a whole, which leaves no blank and no '|' in it. The
        // record must hold this one argument and a line break, so an argument split in two could
        // not match.
        const QByteArray argument = expected.toUtf8().toBase64();
        EXPECT_EQ(recorded(QStringLiteral("arguments")).toStdString(), (argument + "\n").toStdString());
        // The log shows the parameters twice, readable here and encoded below, and both must agree
        // with what the back end received.
        EXPECT_TRUE(log->has(QStringLiteral("Calling backend \"") + backendPath() + QStringLiteral("\" ") +
                             expected));
        EXPECT_TRUE(log->has(QStringLiteral("Encoded parameters ") + QString::fromLatin1(argument)));
    }
}

TEST_F(CommandRunTest, ARequestWhileABackEndRunsIsRefusedAndTheRunGoesOn) {
    // Keeps the back end running until the gate is opened, so all the refusals below are sure to
    // meet a live run.
    script({await(QStringLiteral("requests refused")), QStringLiteral("exit 0")});
    QSignalSpy finished(manager.get(), &CommandManager::commandExecutionFinished);
    // GET_INFO reports its end through this signal of its own. The general one must stay silent
    // for it, which is why both are watched.
    QSignalSpy getInfoFinished(manager.get(), &CommandManager::getInfo_CommandExecutionFinished);
    ASSERT_TRUE(manager->getInfo(false));
    // The guarded pointer turns null when the object is deleted, so the last check can see the
    // deletion without touching freed memory.
    QPointer<Command> running = manager->commandObject(QStringLiteral("GET_INFO"));

    // The refusal shows only in the return value and the log. Status and last result still belong
    // to the running GET_INFO, so they stay true and must not be changed by the refused request.
    EXPECT_FALSE(manager->makeBackup(QStringLiteral("B")));
    EXPECT_TRUE(manager->getStatus());
    EXPECT_TRUE(manager->isLastCommandOk());
    EXPECT_TRUE(log->has(QStringLiteral("MAKE_BACKUP stopped!!!")));
    // A second GET_INFO must not replace the object whose back end runs.
    EXPECT_FALSE(manager->getInfo(true));
    EXPECT_TRUE(log->has(QStringLiteral("GET_INFO stopped!!!")));
    EXPECT_EQ(manager->commandObject(QStringLiteral("GET_INFO")), running.data());
    EXPECT_FALSE(manager->uploadFiles(QStringLiteral("https://x.example.org")));

    openGate(QStringLiteral("requests refused"));
    // Waits for the signal and not for the process, as result, log entry and busy state are
    // checked right after it.
    ASSERT_TRUE(waitFor([&] { return getInfoFinished.count() == 1; }));
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(manager->isLastCommandOk());
    EXPECT_TRUE(log->has(QStringLiteral("Backend exit value 0 for GET_INFO")));
    EXPECT_FALSE(Command::isBackendBusy());

    // Once idle, each GET_INFO gets an object of its own; the old one goes.
    ASSERT_TRUE(runToEnd([&] { return manager->getInfo(false); }));
    // This holds too if the old object is already gone: the guarded pointer then gives null, and
    // the manager has a new object.
    EXPECT_NE(manager->commandObject(QStringLiteral("GET_INFO")), running.data());
    QCoreApplication::processEvents();
    // processEvents() alone doesn't carry out a deleteLater() posted at this loop level, so the
    // deferred deletions are delivered explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(running.isNull());
}

TEST_F(CommandRunTest, AMissingWorkFolderIsReportedOnceAndTheDefaultIsStored) {
    struct Row {
        bool tempMissing;
        bool backupMissing;
        QString code;
    };
    // Each combination has its own code. Two missing folders are reported together under CG2005,
    // not as CG2012 and CG2011 one after the other.
    const Row rows[] = {{true, true, CG2005}, {true, false, CG2012}, {false, true, CG2011}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code.toStdString());
        UserSettingsRecord user = store->getUserSettings();
        user.tempFolder = tree.path(QStringLiteral("gone temp"));
        user.backupFolder = tree.path(QStringLiteral("gone backup"));
        // Both folders are made anew in each turn, since the row before may have removed them.
        // Only then is the one this row wants missing taken away.
        QDir().mkpath(user.tempFolder);
        QDir().mkpath(user.backupFolder);
        store->setUserSettings(user);
        if (row.tempMissing)
            QDir(user.tempFolder).removeRecursively();
        if (row.backupMissing)
            QDir(user.backupFolder).removeRecursively();
        // Events and dialogs are emptied so that the counts below concern this row alone.
        server.started.clear();
        dialog.shown.clear();
        QSignalSpy finished(manager.get(), &CommandManager::commandExecutionFinished);

        // The check fails before a back end starts, yet the finished signal comes once, and
        // already during the call, as no event loop runs before it is counted. Whoever waits for
        // the end is therefore not left hanging.
        EXPECT_FALSE(manager->getBackups());
        EXPECT_TRUE(manager->getStatus());
        EXPECT_FALSE(manager->isLastCommandOk());
        EXPECT_FALSE(Command::isBackendBusy());
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(dialog.shown, QStringList{row.code});
        const QList<GuiEventMap> events = server.events();
        ASSERT_EQ(events.size(), 1);
        // With both folders gone the event names them in one field, the temporary folder first,
        // separated by ';'.
        const QString fileName = row.tempMissing && row.backupMissing
                                     ? user.tempFolder + QLatin1Char(';') + user.backupFolder
                                     : (row.tempMissing ? user.tempFolder : user.backupFolder);
        EXPECT_EQ(events[0].value(kResultCode), row.code);
        EXPECT_EQ(events[0].value(kFileNameKey), fileName);
        EXPECT_EQ(events[0].value(kEventKey), kEventLorixGui);

        // Only the missing folder is replaced by its default; the one that exists keeps the user's
        // choice.
        const UserSettingsRecord repaired = store->getUserSettings();
        EXPECT_EQ(repaired.tempFolder, row.tempMissing ? store->getDefaultTemporaryPath() : user.tempFolder);
        EXPECT_EQ(repaired.backupFolder,
                  row.backupMissing ? store->getDefaultBackupPath() : user.backupFolder);
        // Stored at once: a store that reads the file now finds the repaired folders.
        QMap<QString, QTranslator*> none;
        SettingsManager reread(QStringLiteral("ZORIVANLorix_tmp"), QString());
        reread.init(&none);
        EXPECT_EQ(reread.getUserSettings().tempFolder, repaired.tempFolder);
        EXPECT_EQ(reread.getUserSettings().backupFolder, repaired.backupFolder);
    }
}

TEST_F(CommandRunTest, AMissingOrBrokenInstallationEndsTheProgram) {
    struct Row {
        const char* what;
        std::function<void()> breakIt;
        QString fileName; // "<tpl>" and "<bin>" stand for the folders
    };
    const QString templatePath = QStringLiteral("<tpl>/tpl_get_backups.xml");
    // The first three rows take something away and expect its path in the event. The last two
    // leave a file that can't be used and expect a fixed text instead. The name of the root is
    // compared with its case, so "commandSequence" is refused.
    const Row rows[] = {
        {"no template folder", [this] { QDir(templateFolder()).removeRecursively(); },
         QStringLiteral("<tpl>")},
        {"no back end", [this] { QFile::remove(backendPath()); }, QStringLiteral("<bin>/LorixCLI")},
        {"no template", [this] { QFile::remove(templateFolder() + "/tpl_get_backups.xml"); }, templatePath},
        {"template not XML",
         [this] { writeAt(templateFolder() + "/tpl_get_backups.xml", "<CommandSequence"); },
         QStringLiteral("Template file invalid!")},
        {"another root",
         [this] {
             writeAt(templateFolder() + "/tpl_get_backups.xml",
                     "<commandSequence><Command CommandName=\"GET_BACKUPS\"/></commandSequence>");
         },
         QStringLiteral("Template file have invalid structure!")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each turn sets the program up again first, because the row before has broken the
        // installation and its fault would otherwise be reported in place of this one.
        start(programRoot);
        row.breakIt();
        server.started.clear();
        QSignalSpy finished(manager.get(), &CommandManager::commandExecutionFinished);
        // In these tests the end of the program arrives as an exception. If getBackups() returns
        // normally, ADD_FAILURE() marks the row as failed, and the checks below still run.
        try {
            manager->getBackups();
            ADD_FAILURE() << "the program goes on";
        } catch (const ProgramEnded& ended) {
            EXPECT_EQ(ended.code, CG2008);
        }
        // The state is settled before the program ends: the back end is free and the finished
        // signal has been sent, although the call never returned.
        EXPECT_TRUE(manager->getStatus());
        EXPECT_FALSE(Command::isBackendBusy());
        EXPECT_EQ(finished.count(), 1);
        // Must hold before events()[0] is read below.
        ASSERT_EQ(server.events().size(), 1);
        QString fileName = row.fileName;
        fileName.replace(QStringLiteral("<tpl>"), templateFolder())
            .replace(QStringLiteral("<bin>"), programRoot + "/bin");
        EXPECT_EQ(server.events()[0].value(kFileNameKey), fileName);
        EXPECT_EQ(server.events()[0].value(kResultCode), CG2008);
    }
}

TEST_F(CommandRunTest, ATemplateWithoutCommandGoesOutAsItIs) {
    const QByteArray text =
        "<?xml version=\"1.0\"?>\n<CommandSequence>\n <!-- nothing to run -->\n</CommandSequence>\n";
    // With no Command element there is nothing to fill in. The document still passes through the
    // DOM, which changes the double quotes of the XML declaration to single ones and keeps the
    // comment.
    writeAt(templateFolder() + "/tpl_make_backup.xml", text);
    ASSERT_TRUE(runToEnd([&] { return manager->makeBackup(QStringLiteral("B")); }));
    EXPECT_EQ(recorded(QStringLiteral("command.xml")).toStdString(),
              "<?xml version='1.0'?>\n<CommandSequence>\n <!-- nothing to run -->\n</CommandSequence>\n");
}

TEST_F(CommandRunTest, TheBackEndsEndIsReadByItsExitCode) {
    struct Row {
        QString line;
        const char* command;
        bool lastOk;
        const char* logged;
    };
    // The exit code is read as a signed byte, so 255 becomes 255 - 256 = -1 and counts as failed,
    // while 1 stays positive and doesn't. An end by signal gives minus 128 minus the signal
    // number: signal 9 is logged as -137.
    const Row rows[] = {
        {QStringLiteral("exit 0"), "MAKE_BACKUP", true, "Backend exit value 0 for MAKE_BACKUP"},
        {QStringLiteral("exit 255"), "MAKE_BACKUP", false, "Backend exit value -1 for MAKE_BACKUP"},
        // The back end ended itself (the GUI gone, a failed write): its last status tells the rest.
        {QStringLiteral("exit 1"), "MAKE_BACKUP", true, "Backend exit value 1 for MAKE_BACKUP"},
        // Ejection may take the back end's own drive with it: a crash there is no program fault.
        {QStringLiteral("signal 9"), "REMOVE_DEVICE", false, "Backend exit value -137 for REMOVE_DEVICE"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line.toStdString());
        script({row.line});
        ASSERT_TRUE(runToEnd([&] {
            // Every name other than REMOVE_DEVICE runs MAKE_BACKUP, so a row for a third command
            // needs a branch here as well.
            return QLatin1String(row.command) == QStringLiteral("REMOVE_DEVICE")
                       ? manager->removeDevice()
                       : manager->makeBackup(QStringLiteral("B"));
        }));
        EXPECT_EQ(manager->isLastCommandOk(), row.lastOk);
        EXPECT_FALSE(Command::isBackendBusy());
        EXPECT_TRUE(log->has(QLatin1String(row.logged))) << log->entries.join('\n').toStdString();
        // None of these ends may bring up a dialog, not even the failed backup or the crash during
        // REMOVE_DEVICE.
        EXPECT_TRUE(dialog.shown.isEmpty());
    }
}

TEST_F(CommandRunTest, ACrashNobodyAskedForEndsTheProgram) {
    // The test program is started afresh for the child instead of only being forked, which matters
    // as a fork copies just the calling thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With no exception handling registered, the program really exits instead of throwing
    // ProgramEnded, so it has to happen in a child process. What the parent can check is the exit
    // code and the text on stderr.
    EXPECT_EXIT(
        {
            IExceptionHandling::registerInstance(nullptr);
            // The client event is the last thing the program sends before it ends.
            struct PrintingServer : QueryManagerDouble {
                bool startQuery(ServerQueryType type, const QMap<QString, QString>& event) override {
                    // Prints client events only and passes every query on to the double, so the
                    // code under test sees its usual answers.
                    if (type == NOTIFY_CLIENT_EVENT)
                        fprintf(stderr, "event %s %s\n", qPrintable(event.value(kResultCode)),
                                qPrintable(event.value(kFileNameKey)));
                    return QueryManagerDouble::startQuery(type, event);
                }
            } printing;
            script({QStringLiteral("signal 9")});
            runToEnd([&] { return manager->makeBackup(QStringLiteral("B")); });
        },
        ::testing::ExitedWithCode(1), "event CG2008 Backend exit code negative!");
}

TEST_F(CommandRunTest, TheMonitorsKillEndsTheInstallOrRestoreStartedLastWithoutAnError) {
    // A finished install comes first, so that the kill request has an earlier command it could
    // wrongly go to. It has to reach the restore started afterwards.
    script({QStringLiteral("exit 0")});
    QVector<DownloadPackage_T> packages = onePackage();
    ASSERT_TRUE(runToEnd([&] { return manager->installPackage(packages, false, false, QString()); }));

    // Only the kill ends this back end.
    script({await(QStringLiteral("never opened")), QStringLiteral("exit 0")});
    QSignalSpy finished(manager.get(), &CommandManager::commandExecutionFinished);
    GETINFORESPONSEFORDRIVE_T device;
    device.driveLetter = QStringLiteral("G:");
    // Only started, not run to its end, because the script waits at a gate that is never opened.
    ASSERT_TRUE(manager->restoreDevice(packages, device, false, QString()));
    // A refused install must leave the kill request with the restore that runs.
    EXPECT_FALSE(manager->installPackage(packages, false, false, QString()));
    QElapsedTimer timer;
    timer.start();
    // The back end is free as soon as this call returns, before any event is processed. The
    // finished signal is waited for separately.
    progress.requestKill();
    EXPECT_FALSE(Command::isBackendBusy());
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    // The limit makes sure that the kill ended the run and not some longer wait running out.
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_TRUE(log->has(QStringLiteral("Terminate process return 1!")));
    // A killed run counts as failed, but as it was asked for, no dialog appears and the program
    // goes on.
    EXPECT_FALSE(manager->isLastCommandOk());
    EXPECT_TRUE(dialog.shown.isEmpty());
}

TEST_F(CommandRunTest, AKillWithoutAProcessMakesTheNextCrashOfThatCommandQuiet) {
    // A complete run first, so the command is known but has no process when the kill comes.
    script({QStringLiteral("exit 0")});
    QVector<DownloadPackage_T> packages = onePackage();
    ASSERT_TRUE(runToEnd([&] { return manager->installLorix(packages[0]); }));
    // There is nothing to terminate, yet the request is remembered and the last result turns to
    // failed at once.
    progress.requestKill();
    EXPECT_FALSE(manager->isLastCommandOk());
    // Without the remembered kill an end by signal would end the program, as the crash test above
    // shows. Here the run just ends as failed.
    script({QStringLiteral("signal 15")});
    ASSERT_TRUE(runToEnd([&] { return manager->installLorix(packages[0]); }));
    EXPECT_TRUE(dialog.shown.isEmpty());
    EXPECT_FALSE(manager->isLastCommandOk());
}

TEST_F(CommandRunTest, ABackEndThatCannotStartEndsTheRunAsFailed) {
    // The file stays in place but can't be executed. The check for a missing back end thus passes,
    // and the fault shows only when the process is started.
    QFile::setPermissions(backendPath(), QFile::ReadOwner | QFile::WriteOwner);
    QSignalSpy finished(manager.get(), &CommandManager::commandExecutionFinished);
    // The result is left unchecked; what counts is that the finished signal comes and the back end
    // is free again.
    manager->getBackups();
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    EXPECT_FALSE(manager->isLastCommandOk());
    EXPECT_FALSE(Command::isBackendBusy());
    // Only the beginning is compared, so the test doesn't depend on what the entry says after it.
    EXPECT_TRUE(std::any_of(log->entries.begin(), log->entries.end(), [](const QString& entry) {
        return entry.startsWith(QStringLiteral("Backend could not be started for GET_BACKUPS"));
    }));
    script({QStringLiteral("exit 0")});
    // Puts a runnable back end in place again. The good run that follows shows that the failed
    // start left nothing locked.
    placeBackend(QStringLiteral(LORIX_FAKE_BACKEND));
    EXPECT_TRUE(runToEnd([&] { return manager->getBackups(); }));
}

// Whoever waits for the back end, not for one command, hears of every run's end once, whichever command
// ran and however the run ended; a refused request is no run.
TEST_F(CommandRunTest, EveryRunsEndIsToldOnceByTheOneSignal) {
    const QVector<DownloadPackage_T> packages = onePackage();
    // The during step acts on a run already started and is empty where none is needed. The last
    // column makes the start itself fail.
    const struct {
        const char* name;
        QStringList script;
        std::function<bool()> request;
        std::function<void()> during;
        bool unstartable;
    } rows[] = {
        {"GET_INFO", {QStringLiteral("exit 0")}, [this] { return manager->getInfo(false); }, nullptr, false},
        {"UPLOAD_FILES",
         {QStringLiteral("exit 0")},
         [this] { return manager->uploadFiles(QStringLiteral("https://x.example.org")); },
         nullptr,
         false},
        {"GET_KML_FILES",
         {QStringLiteral("exit 0")},
         [this] { return manager->getKmlFiles(); },
         nullptr,
         false},
        {"MAKE_BACKUP, failed",
         {QStringLiteral("exit 255")},
         [this] { return manager->makeBackup(QStringLiteral("B")); },
         nullptr,
         false},
        {"INSTALL_PACKAGE, killed",
         {await(QStringLiteral("never opened")), QStringLiteral("exit 0")},
         [this, packages] {
             // What the lambda captured is const, so the call gets a list of its own that it may
             // change.
             QVector<DownloadPackage_T> own = packages;
             return manager->installPackage(own, false, false, QString());
         },
         [this] { progress.requestKill(); },
         false},
        {"GET_BACKUPS, not started",
         {QStringLiteral("exit 0")},
         [this] { return manager->getBackups(); },
         nullptr,
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        script(row.script);
        if (row.unstartable)
            QFile::setPermissions(backendPath(), QFile::ReadOwner | QFile::WriteOwner);
        // Made before the request, so an end reported during the call itself is counted too.
        QSignalSpy ended(manager.get(), &CommandManager::backendRunFinished);
        // The return value is ignored on purpose, since a start that fails need not look like a
        // success; the signal alone is checked.
        row.request();
        if (row.during)
            row.during();
        ASSERT_TRUE(waitFor([&] { return !ended.isEmpty(); }));
        // The run's one end: nothing follows it.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        // The wait above ends with the first signal, and the events processed since then would
        // have brought a second one.
        EXPECT_EQ(ended.count(), 1);
        EXPECT_FALSE(Command::isBackendBusy());
        // The run after the loop needs a back end that starts, so the last row has to repair it as
        // well.
        if (row.unstartable)
            placeBackend(QStringLiteral(LORIX_FAKE_BACKEND));
    }

    // A request refused while a run goes on is none: only the run's end is told.
    script({await(QStringLiteral("refused meanwhile")), QStringLiteral("exit 0")});
    QSignalSpy ended(manager.get(), &CommandManager::backendRunFinished);
    ASSERT_TRUE(manager->getBackups());
    EXPECT_FALSE(manager->makeBackup(QStringLiteral("B")));
    EXPECT_FALSE(manager->getInfo(false));
    openGate(QStringLiteral("refused meanwhile"));
    // Waits for the back end to be free and not for the signal, so a missing signal shows up as a
    // wrong count below.
    ASSERT_TRUE(waitFor([&] { return !Command::isBackendBusy(); }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(ended.count(), 1);
}

// The end of a program whose display is gone can run no event loop: it waits on the back end's process
// itself, and tells nobody of the run's end (whoever would hear of it works on windows).
TEST_F(CommandRunTest, TheWaitWithoutEventsEndsWithTheBackEndsProcessAndTellsNobody) {
    // Without a running back end there is nothing to wait for, and the answer is true even with a
    // time limit of 0.
    EXPECT_TRUE(Command::waitForRunningBackend(0)); // none runs
    script({await(QStringLiteral("process ends")), QStringLiteral("exit 0")});
    QSignalSpy ended(manager.get(), &CommandManager::backendRunFinished);
    ASSERT_TRUE(manager->getBackups());
    // A limit of 0 only asks: the process is still held at its gate, so the answer comes as false
    // without a wait.
    EXPECT_FALSE(Command::waitForRunningBackend(0));
    // The gate must be open before the wait below, which blocks this thread and would otherwise
    // run into its limit.
    openGate(QStringLiteral("process ends"));
    EXPECT_TRUE(Command::waitForRunningBackend(60000));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    // Even with events processed afterwards the signal doesn't come, and the exit value isn't
    // logged: the wait has taken the place of the usual handling of a run's end.
    EXPECT_EQ(ended.count(), 0);
    EXPECT_FALSE(log->has(QStringLiteral("Backend exit value 0 for GET_BACKUPS")));
    // The program ends here; the test's next runs need the back end free again.
    Command::killRunningBackend();
    EXPECT_FALSE(Command::isBackendBusy());
}

TEST_F(CommandRunTest, ADocumentTooBigForTheSegmentIsRefusedNotReplacedByTheLastOne) {
    // A good run leaves its document in the segment. This is what a back end would read again if
    // the refused one were started all the same.
    ASSERT_TRUE(runToEnd([&] { return manager->getBackups(); }));
    // With the old record gone, a file of this name at the end can only come from a back end that
    // ran when it shouldn't have.
    QFile::remove(tree.path(QStringLiteral("record/command.xml")));
    // The name alone has 8388608 characters of one byte each in UTF-8, and the elements around it
    // make the document larger still.
    const QString name(8388608, QLatin1Char('a'));
    EXPECT_FALSE(manager->deleteBackup(name));
    EXPECT_TRUE(manager->getStatus());
    EXPECT_FALSE(Command::isBackendBusy());
    EXPECT_TRUE(std::any_of(log->entries.begin(), log->entries.end(), [](const QString& entry) {
        return entry.startsWith(QStringLiteral("Command document too big for the shared memory: "));
    }));
    // Gives a back end started by mistake some time to write its record before the check.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_FALSE(QFile::exists(tree.path(QStringLiteral("record/command.xml"))));
}

TEST_F(CommandRunTest, ALeftOverAbortFileIsRemovedBeforeTheBackEndStarts) {
    writeAt(abortFile(),
            "<lorixCLIAbortSequence><Command><abortFlag>true</abortFlag></Command></lorixCLIAbortSequence>");
    // Guards the last check: if the file had never been written, its absence after the run would
    // prove nothing.
    ASSERT_TRUE(QFile::exists(abortFile()));
    ASSERT_TRUE(runToEnd([&] { return manager->getBackups(); }));
    EXPECT_FALSE(QFile::exists(abortFile()));
}

TEST_F(CommandRunTest, ASegmentGoneIsMadeAgainForTheDocument) {
    // Removes the segment by its name behind the manager's back, so the next command finds none to
    // write to.
    SharedMemoryChannel(segmentName.toStdString()).remove();
    ASSERT_TRUE(runToEnd([&] { return manager->getBackups(); }));
    // The entry shows that the first attempt failed. The recorded document shows that the segment
    // was made again under the name the back end is given, and filled before it read from it.
    EXPECT_TRUE(log->has(QStringLiteral("INTERPROCESS EXCEPTION 2!")));
    EXPECT_TRUE(recorded(QStringLiteral("command.xml")).contains("GET_BACKUPS"));
}

} // namespace
} // namespace ZorivanLorix

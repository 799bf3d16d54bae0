// The content download controller from the user's choice to the result page, against doubles of the
// server client, the back end, the progress monitor and the error dialog, with the real pages in a work
// area and the back end's size answer in a real segment: the fill of the package page, the selected
// download, the map version question, the integrity choice, the installation's document and report,
// the result pages and the retries.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTimer>
#include <string>

#include "gui/backend/SharedMemoryChannel.h"
#include "gui/backend/SharedMemoryChannelOwner.h"
#include "gui/controllers/download/DownloadContentController.h"
#include "gui/controllers/download/DownloadListRules.h"
#include "gui/controllers/exit/ExitController.h"
#include "gui/core/IsolatedText.h"
#include "gui/core/StartFileReader.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/IntegrityCheckPopUp.h"
#include "gui/views/common/OperationalInformationView.h"
#include "gui/views/features/download/ProductGroupSelectionView.h"
#include "gui/views/features/download/SelectDownloadView.h"
#include "tests/support/gui/DeviceHelperFactoryDouble.h"
#include "tests/support/gui/DownloadControllerDoubles.h"
#include "tests/support/gui/KeptClose.h"
#include "tests/support/gui/RecordingGuiLogger.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

constexpr qint64 kMegabyte = 1048576;
using Outcome = FeatureProgressDouble::Outcome;

DownloadPackage_T sized(const QString& id, const QString& required, qint64 bytes) {
    DownloadPackage_T p;
    p.id = id;
    p.name = QStringLiteral("pack ") + id;
    p.required = required;
    p.fileSizeUncompressed = QString::number(bytes);
    p.installXML = QStringLiteral("listed ") + id;
    p.url = QStringLiteral("http://127.0.0.1/") + id + QStringLiteral(".zip");
    return p;
}

// The chosen item's name as the program's sentences show it.
QString alps() {
    return isolatedText(QStringLiteral("Alps & more"));
}

class DownloadInstallationTest : public ::testing::Test, protected DownloadControllerDoubles {
protected:
    void SetUp() override {
        IDeviceManager::registerInstance(&devices);
        GETINFORESPONSEFORDRIVE_T& device = devices.device;
        device.driveLetter = QStringLiteral("E:");
        device.secondDriveLetter = QStringLiteral("F:");
        device.totalSpace = QStringLiteral("8000000000");
        device.software.brand = QStringLiteral("ZORIVAN");
        device.software.platform = QStringLiteral("NX4");
        device.software.version = QStringLiteral("7.2");
        device.software.serialNumber = 0x1A2B3C4D; // the simulated E:'s
        devices.registration.id = QStringLiteral("R2");
        devices.registration.registrationStatus = QStringLiteral("ACTIVE");
        settings.general.backendBaseName = QStringLiteral("LorixCLI");
        item.id = QStringLiteral("C1");
        item.name = QStringLiteral("Alps & more");
        item.purchased = QStringLiteral("true");
        item.displayVersion = QStringLiteral("2012.2");
        item.releaseNotes = QStringLiteral("New roads[BR]New passes");
        item.installNotes = QStringLiteral("Keep it[BR]connected");
        item.downloadPackages = {sized("P1", "true", 80 * kMegabyte), sized("P2", "false", 70 * kMegabyte)};
        area.resize(724, 587);
        select = new SelectDownloadView(&area, nullptr, nullptr);
        group = new ProductGroupSelectionView(&area);
        popUp = new IntegrityCheckPopUp(&area);
        area.show();
        select->hide();
        group->hide();
        popUp->hide();
        download.reset(new DownloadContentController(work, &area, nullptr, select, group, popUp));
        download->init(&noStartFile, {&commands, &progress, &settings});
        queries.contentList.items = {item};
        download->RunDownloadProcess();
        answer();
        queries.started.clear();
    }
    void TearDown() override {
        download.reset();
        IDeviceManager::registerInstance(nullptr);
    }
    void answer() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // The user chose these packages: their addresses come back and the selected page shows.
    void choose(const QVector<QString>& ids) {
        queries.contentUrl.entries.clear();
        for (const DownloadPackage_T& p : item.downloadPackages) {
            if (ids.contains(p.id)) {
                DownloadPackage_T answered = p;
                answered.installXML = QStringLiteral("answered ") + p.id;
                queries.contentUrl.entries << answered;
            }
        }
        download->RequestContentUrl_slot(item.id, ids);
        answer();
    }
    // Next on the selected page: the map version check and, when nothing stops it, the installation.
    void next() {
        child<QPushButton>(*select, "next")->click();
        answer();
    }
    // The back end ends the installation with `outcome`; its report goes to the server and the result shows.
    void finish(Outcome outcome) {
        progress.outcomes = {outcome};
        progress.finish();
        answer();
    }
    int installs() const { return commands.calls.count(QStringLiteral("installPackage")); }
    QString pageText() { return labelText(*download->resultPage(), "textLabel"); }

    DeviceHelperFactoryDouble helpers;
    StartFileReader noStartFile{QString()};
    ContentItem item;
    QWidget area;
    SelectDownloadView* select;
    ProductGroupSelectionView* group;
    IntegrityCheckPopUp* popUp;
    std::unique_ptr<DownloadContentController> download;
};

TEST_F(DownloadInstallationTest, TheSizeCheckShowsTheFillOrTheMissingSpaceAndWaitsForTheServer) {
    SharedMemoryChannelOwner segment(
        QStringLiteral("lorix-test-size-%1").arg(QCoreApplication::applicationPid()));
    const auto backEndAnswers = [](const QByteArray& values) {
        sharedMemoryChannel()->open();
        sharedMemoryChannel()->write(
            ("<?xml version=\"1.0\"?><LorixCLI>" + values + "</LorixCLI>").toStdString());
    };
    group->showContentItem(item, groupShortDescription(item));
    ASSERT_EQ(commands.calls, QStringList{"checkSize"});
    ASSERT_EQ(commands.checkedPackages.size(), 1);
    EXPECT_EQ(progress.operations.last().first, 8);

    backEndAnswers("<stat>11</stat><exitCode>1159</exitCode>"
                   "<availableSpacePostInstSoftwareStorage>3000000000</availableSpacePostInstSoftwareStorage>"
                   "<availableSpacePostInstContentStorage>1000000000</availableSpacePostInstContentStorage>");
    progress.outcomes = {{11, 1159}};
    progress.finish();
    EXPECT_EQ(child<QProgressBar>(*group, "progressBar")->value(), 50);
    EXPECT_EQ(labelText(*group, "labelUnderProgress"),
              "1222||Memory available after installation: 3814.70 MB");
    EXPECT_TRUE(errors.shown.isEmpty());

    // Too little space: the missing amount, the back end's error, and its Retry checks again.
    commands.calls.clear();
    backEndAnswers(
        "<stat>10</stat><exitCode>1149</exitCode><neededSpaceSoftwareStorage>-3</neededSpaceSoftwareStorage>"
        "<neededSpaceContentStorage>2097152</neededSpaceContentStorage>");
    errors.answers = {ViewResultRetry};
    download->CallCheckSize_slot(item.id, {QStringLiteral("pack P2")});
    progress.outcomes = {{10, 1149}};
    progress.finish();
    EXPECT_EQ(errors.shown, QStringList{"CB1149"});
    EXPECT_FALSE(child<QProgressBar>(*group, "progressBar")->isEnabled());
    EXPECT_EQ(labelText(*group, "labelUnderProgress"), "1224||Memory missing: 2.00 MB");
    EXPECT_EQ(commands.calls, (QStringList{"checkSize", "checkSize"}));
    EXPECT_EQ(commands.checkedPackages.size(), 2) << "the retry checks the same selection";

    // While the server is asked, no check starts; the page's next tick asks again. Nor while a close of the
    // program waits for the step under way: a check then would keep the close waiting.
    for (const bool serverAsked : {true, false}) {
        commands.calls.clear();
        progress.networkRunning = serverAsked;
        progress.setExitWaiting(!serverAsked);
        group->sizeCheckPending = false;
        download->CallCheckSize_slot(item.id, {});
        EXPECT_TRUE(commands.calls.isEmpty());
        EXPECT_TRUE(group->sizeCheckPending);
    }
    progress.setExitWaiting(false);
}

// The size checks are the download's first step, and they repeat: a close asked for while one runs is kept
// for its end, and the Retry of its error holds until the close's question (which comes once) is answered:
// Cancel, and the check runs again; OK, and none starts (each would keep the close waiting), the check
// still due for the page's next tick.
TEST_F(DownloadInstallationTest, ACloseKeptDuringTheSizeCheckHoldsItsRetryUntilItIsAnswered) {
    SharedMemoryChannelOwner segment(
        QStringLiteral("lorix-test-size-close-%1").arg(QCoreApplication::applicationPid()));
    KeptClose kept(&area, work, {&commands, &progress, &settings, &devices});
    for (const CloseAnswer reply : {CloseAnswer::Cancel, CloseAnswer::Ok}) {
        SCOPED_TRACE(closeAnswerName(reply));
        commands.calls.clear();
        errors.shown.clear();
        kept.answer = reply;
        group->showContentItem(item, groupShortDescription(item));
        ASSERT_EQ(commands.calls, QStringList{"checkSize"});
        kept.exit.requestExit();
        answer();
        EXPECT_FALSE(kept.asked()) << "kept for the check's end";

        sharedMemoryChannel()->open();
        sharedMemoryChannel()->write(
            "<?xml version=\"1.0\"?><LorixCLI><stat>10</stat><exitCode>1149</exitCode>"
            "<neededSpaceContentStorage>2097152</neededSpaceContentStorage></LorixCLI>");
        errors.answers = {ViewResultRetry};
        progress.outcomes = {{10, 1149}};
        progress.finish();
        answer();
        EXPECT_EQ(errors.shown, QStringList{"CB1149"});
        EXPECT_EQ(kept.questions, 1);
        EXPECT_EQ(commands.calls, reply == CloseAnswer::Ok ? QStringList{"checkSize"}
                                                           : (QStringList{"checkSize", "checkSize"}));
        EXPECT_EQ(group->sizeCheckPending, reply == CloseAnswer::Ok) << "still due";
        progress.outcomes.clear();
        kept.forget();
    }
}

TEST_F(DownloadInstallationTest, TheSelectedPageShowsTheChosenDownloadAndItsIntegrityNote) {
    const struct {
        const char* name;
        int setting;
        QVector<QString> ids;
        const char* size;
        const char* note; // empty: none shown
    } cases[] = {
        {"small, checked whatever the setting",
         FileHashNever,
         {"P1"},
         "1227||Size: 80 MB",
         "1830||Integrity test is activated"},
        {"large, always",
         FileHashAlways,
         {"P1", "P2"},
         "1227||Size: 150 MB",
         "1830||Integrity test is activated"},
        {"large, never",
         FileHashNever,
         {"P1", "P2"},
         "1227||Size: 150 MB",
         "1831||Integrity test is deactivated - You can activate it again in the Setting menu."},
        {"large, asked later", FileHashAsk, {"P1", "P2"}, "1227||Size: 150 MB", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        select->hide();
        queries.started.clear();
        settings.user.checkFileHash = c.setting;
        choose(c.ids);
        ASSERT_EQ(queries.of(GET_CONTENT_URL).size(), 1);
        EXPECT_EQ(queries.of(GET_CONTENT_URL)[0].value("contentInfo"),
                  c.ids.size() == 1 ? "C1,P1" : "C1,P1;C1,P2");
        EXPECT_TRUE(select->isVisible());
        EXPECT_EQ(labelText(*select, "subtitleL"), "Alps & more");
        EXPECT_EQ(labelText(*select, "versionL"), "1226||Version: " + isolatedText(QStringLiteral("2012.2")));
        EXPECT_EQ(labelText(*select, "sizeL"), c.size);
        EXPECT_EQ(child<QTextEdit>(*select, "licenseTextEdit")->toPlainText(), "New roads\nNew passes");
        EXPECT_EQ(child<QLabel>(*select, "integrityCheckMessage")->isVisible(), *c.note != 0);
        if (*c.note) {
            EXPECT_EQ(labelText(*select, "integrityCheckMessage"), c.note);
        }
        // The list's install descriptions win over the answer's.
        ASSERT_EQ(download->packages().size(), c.ids.size());
        EXPECT_EQ(download->packages()[0].installXML, "listed P1");
    }
}

TEST_F(DownloadInstallationTest, TheMapVersionQuestionLetsTheUserInstallAnywayOrLeave) {
    choose({QStringLiteral("P1")});
    queries.mapVersionFailure = [] {
        throw createServerException(makeErrorCode(QStringLiteral("FS100")), false);
    };
    next();
    ASSERT_EQ(queries.of(CHECK_MAP_VERSION).size(), 1);
    EXPECT_EQ(queries.of(CHECK_MAP_VERSION)[0].value("contentItemID"), "C1");
    EXPECT_EQ(errors.shown, QStringList{"FS100"});
    DeleteBackupView* question = download->questionView();
    ASSERT_TRUE(question->isVisible());
    EXPECT_EQ(question->questionText(), "1494||You are already using the latest map " +
                                            isolatedText(QStringLiteral("Alps &amp; more")) +
                                            ". A newer map is not available for your device. Do you still "
                                            "want to start the download?");
    EXPECT_EQ(installs(), 0);
    child<QPushButton>(*question, "okPushButton")->click();
    EXPECT_FALSE(question->isVisible());
    EXPECT_EQ(installs(), 1);

    // Cancel in the error dialog returns to the welcome page without installing.
    QSignalSpy welcome(download.get(), &DownloadContentController::showWelcomeWidget_signal);
    errors.result = ViewResultCancel;
    next();
    EXPECT_EQ(welcome.count(), 1);
    EXPECT_EQ(installs(), 1);
}

TEST_F(DownloadInstallationTest, TheIntegrityCheckFollowsTheSettingTheSizeAndTheAnswer) {
    const struct {
        const char* name;
        int setting;
        QVector<QString> ids;
        std::function<void(IntegrityCheckPopUp*)> answer; // the question's answer, when it is asked
        int installs;
        bool checked;
    } cases[] = {
        {"always, 80 MB", FileHashAlways, {"P1"}, nullptr, 1, true},
        {"always, 150 MB", FileHashAlways, {"P1", "P2"}, nullptr, 1, true},
        {"never, 80 MB", FileHashNever, {"P1"}, nullptr, 1, true},
        {"never, 150 MB", FileHashNever, {"P1", "P2"}, nullptr, 1, false},
        {"ask, 80 MB", FileHashAsk, {"P1"}, nullptr, 1, true},
        {"ask, 150 MB, yes",
         FileHashAsk,
         {"P1", "P2"},
         [](IntegrityCheckPopUp* p) { child<QPushButton>(*p, "yes")->click(); },
         1,
         true},
        {"ask, 150 MB, no",
         FileHashAsk,
         {"P1", "P2"},
         [](IntegrityCheckPopUp* p) { child<QPushButton>(*p, "no")->click(); },
         1,
         false},
        {"ask, 150 MB, the question ends unanswered",
         FileHashAsk,
         {"P1", "P2"},
         [](IntegrityCheckPopUp* p) { p->abort(); },
         0,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        commands.calls.clear();
        commands.installCheckHash = false;
        settings.user.checkFileHash = c.setting;
        choose(c.ids);
        // The user answers the question once it shows.
        QMetaObject::Connection answering;
        if (c.answer) {
            IntegrityCheckPopUp* question = popUp;
            const auto answerIt = c.answer;
            answering = QObject::connect(popUp, &IntegrityCheckPopUp::shown, popUp, [question, answerIt]() {
                QTimer::singleShot(0, question, [question, answerIt]() { answerIt(question); });
            });
        }
        next();
        QObject::disconnect(answering);
        EXPECT_EQ(installs(), c.installs);
        if (c.installs) {
            EXPECT_EQ(commands.installCheckHash, c.checked);
            EXPECT_FALSE(commands.installFlag);
            EXPECT_EQ(commands.installedPackages.size(), c.ids.size());
            progress.finish();
            answer();
            download->HideViews();
        } else {
            EXPECT_TRUE(select->isVisible()) << "back on the selected page";
        }
    }
}

TEST_F(DownloadInstallationTest, AnInstallationLeavesItsRecordReportsItsOutcomeAndShowsTheResult) {
    QSignalSpy welcome(download.get(), &DownloadContentController::showWelcomeWidget_signal);
    devices.device.software.hardwareID = QStringLiteral("HW-1");
    choose({QStringLiteral("P1")});
    next();
    ASSERT_EQ(installs(), 1);
    EXPECT_EQ(progress.operations.last().first, 7);
    EXPECT_EQ(progress.operations.last().second,
              "1411||" + alps() +
                  " is being installed. Please wait until the installation is complete. Do not "
                  "remove the card or disconnect the device until then.");
    EXPECT_TRUE(commands.pendingAction.contains("<actionType>INSTALL_PACKAGE</actionType>"));
    EXPECT_TRUE(commands.pendingAction.contains("<locale>eng-GBR</locale>"));
    EXPECT_TRUE(commands.pendingAction.contains("<packageName>Alps &amp; more</packageName>"));
    EXPECT_TRUE(commands.pendingAction.contains("<confirmedByUser>false</confirmedByUser>"));

    progress.last.executionTime = QStringLiteral("42");
    finish({0, 1010});
    const QList<QMap<QString, QString>> events = queries.events();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].value("eventKey"), "DOWNLOAD_PACKAGE");
    EXPECT_EQ(events[0].value("resultCode"), "CB1010");
    EXPECT_EQ(events[0].value("contentItemID"), "C1");
    EXPECT_EQ(events[0].value("downloadPackageIDList"), "P1");
    EXPECT_EQ(events[0].value("registrationID"), "R2");
    EXPECT_EQ(events[0].value("hardwareID"), "HW-1");
    EXPECT_FALSE(events[0].contains("deviceUID"));
    EXPECT_EQ(events[0].value("executionTime"), "42");
    OperationalInformationView* page = download->resultPage();
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(pageText(),
              "1215||" + alps() + " was installed successfully.\n\nStatus Integrity Check: Success");
    EXPECT_EQ(child<QTextEdit>(*page, "serverMessageLabel")->toPlainText(), "Keep it\nconnected");
    EXPECT_EQ(helpers.runs, QStringList{"device"}) << "the device is read again";
    EXPECT_TRUE(errors.shown.isEmpty());
    EXPECT_EQ(progress.networkStarts, progress.networkEnds);
    child<QPushButton>(*page, "pushButton")->click();
    EXPECT_EQ(welcome.count(), 1);

    // Without the check: its own text.
    settings.user.checkFileHash = FileHashNever;
    choose({QStringLiteral("P1"), QStringLiteral("P2")});
    next();
    finish({0, 1010});
    EXPECT_EQ(pageText(), "1824||" + alps() +
                              " was installed successfully.\n\nStatus Integrity Check: Has not "
                              "been performed as it was disabled.");
    EXPECT_EQ(queries.events().last().value("downloadPackageIDList"), "P1;P2");
}

// The result names the item as the server gave it: on the page set apart from the sentence, in the log
// exactly as given, without a mark of the screen's.
TEST_F(DownloadInstallationTest, TheResultLogsTheNameAsGivenAndTheLogHasNoMarkOfTheScreen) {
    RecordingLogScope log;
    const QString name = QStringLiteral("\u05D0\u05D9\u05E8\u05D5\u05E4\u05D4 2025.09");
    item.name = name;
    queries.contentList.items = {item};
    download->RunDownloadProcess();
    answer();
    choose({QStringLiteral("P1")});
    next();
    ASSERT_EQ(installs(), 1);
    finish({0, 1010});
    EXPECT_EQ(pageText(), "1215||" + isolatedText(name) +
                              " was installed successfully.\n\nStatus Integrity Check: "
                              "Success");
    EXPECT_EQ(log.countStartingWith(QStringLiteral("Installation result: 1215||") + name +
                                    QStringLiteral(" was installed successfully.")),
              1)
        << log.entries().join(QLatin1Char('\n')).toStdString();
    for (const QString& entry : log.entries()) {
        for (const QChar mark : {QChar(0x2066), QChar(0x2067), QChar(0x2068), QChar(0x2069)})
            EXPECT_FALSE(entry.contains(mark)) << entry.toStdString();
    }
}

TEST_F(DownloadInstallationTest, AFailedOrAbortedCheckOfTheFilesIsAResultPageAndAUserAbortShowsNothing) {
    const struct {
        const char* name;
        Outcome outcome;
        QString text; // empty: no page
        bool warning;
    } cases[] = {
        {"the files differ",
         {7, 1250, 17},
         "1823||" + alps() +
             " was installed.\n\nStatus Integrity Check: While comparing the installed files, "
             "ZORIVAN Lorix has recognized that the data is corrupted.\nIf you experience problems with the "
             "newly "
             "installed files please try to solve this issue with reinstalling the last installed content. "
             "If "
             "this "
             "is not fixing the issue we suggest to perform a restore of your device.\n\n",
         true},
        {"the check was aborted",
         {8, 1162, 17},
         "1821||" + alps() + " was installed successfully.\n\nStatus Integrity Check: Has been aborted.",
         false},
        {"the user aborted the download", {8, 1162, 5}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        download->HideViews();
        helpers.runs.clear();
        choose({QStringLiteral("P1")});
        next();
        finish(c.outcome);
        EXPECT_TRUE(errors.shown.isEmpty());
        EXPECT_EQ(download->resultPage()->isVisible(), !c.text.isEmpty());
        if (!c.text.isEmpty()) {
            EXPECT_EQ(pageText(), c.text);
        }
        EXPECT_EQ(child<QLabel>(*download->resultPage(), "iconLabel_2")->isVisibleTo(download->resultPage()),
                  c.warning);
        EXPECT_EQ(queries.events().last().value("resultCode"),
                  QStringLiteral("CB%1").arg(c.outcome.exitCode));
        EXPECT_EQ(helpers.runs, QStringList{"device"});
        child<QPushButton>(*download->resultPage(), "pushButton")->click();
    }
}

TEST_F(DownloadInstallationTest, ARetryRenewsExpiredAddressesAndWaitsForTheSameDevice) {
    GeneralConfirmationView* reconnect = download->confirmationView();
    // An expired address: new addresses for the same packages, then the installation at once.
    choose({QStringLiteral("P1"), QStringLiteral("P2")});
    next();
    select->hide();
    queries.started.clear();
    errors.answers = {ViewResultRetry};
    finish({7, 1142});
    EXPECT_EQ(errors.shown, QStringList{"CB1142"});
    ASSERT_EQ(queries.of(GET_CONTENT_URL).size(), 1);
    EXPECT_EQ(queries.of(GET_CONTENT_URL)[0].value("contentInfo"), "C1,P1;C1,P2");
    EXPECT_EQ(installs(), 2);
    EXPECT_FALSE(select->isVisible()) << "the renewed addresses go straight to the installation";

    // Another failure: the retry starts only when the device the installation started on is back.
    const auto driveSerial = [this](const QByteArray& serial) {
        QByteArray sim = tree.read(QStringLiteral("sim/sim.xml"));
        // The first serial is the internal drive's.
        const int at = sim.indexOf("serial=\"") + 8;
        sim.replace(at, 8, serial);
        tree.write(QStringLiteral("sim/sim.xml"), sim);
        platform::reloadForTests();
    };
    const struct {
        const char* name;
        std::function<void()> before; // how the device looks when the installation starts
        std::function<void()> change; // what happens to it before the retry
        bool installsAgain;
    } cases[] = {
        {"the same device", [] {}, [] {}, true},
        {"another device in the drive", [] {}, [&driveSerial] { driveSerial("12345678"); }, false},
        {"a device without card, back on its internal drive",
         [this] {
             devices.device.secondDriveLetter.clear();
             QDir(drives.card()).removeRecursively();
         },
         [] {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        download->HideViews();
        c.before();
        choose({QStringLiteral("P1")});
        next();
        c.change();
        errors.shown.clear();
        errors.answers = {ViewResultRetry};
        const int before = installs();
        finish({7, 1234});
        EXPECT_EQ(errors.shown, QStringList{"CB1234"});
        EXPECT_EQ(installs(), before + (c.installsAgain ? 1 : 0));
        EXPECT_EQ(reconnect->isVisible(), !c.installsAgain);
        if (!c.installsAgain) {
            EXPECT_EQ(labelText(*reconnect, "confirmationMessageLabel"),
                      "1638||Please make sure you have reconnected the device and then press retry!");
            // Retry again with the other device: the message again.
            child<QPushButton>(*reconnect, "retryButton")->click();
            EXPECT_TRUE(reconnect->isVisible());
            EXPECT_EQ(installs(), before);
            // The right device comes back: the message's Retry installs.
            driveSerial("1A2B3C4D");
            child<QPushButton>(*reconnect, "retryButton")->click();
            EXPECT_EQ(installs(), before + 1);
        }
    }
}

TEST_F(DownloadInstallationTest, ARetryAfterTheDeviceWasPluggedInAgainKeepsTheRegistrationInBothQueries) {
    // Expired addresses; the device was unplugged meanwhile: reading it fails (CG2026, which clears the
    // device and its registration), the user plugs it in again and retries.
    devices.matching = {devices.registration};
    choose({QStringLiteral("P1")});
    next();
    queries.started.clear();
    qsizetype addressQueriesAtFirstRead = -1;
    helpers.onRun = [&](const QString&) {
        if (addressQueriesAtFirstRead < 0)
            addressQueriesAtFirstRead = queries.of(GET_CONTENT_URL).size();
        devices.registration = RegistrationRecord();
    };
    helpers.results = {-1, 0};
    helpers.errorCodes = {QStringLiteral("CG2026")};
    errors.answers = {ViewResultRetry, ViewResultRetry};
    finish({7, 1142});
    EXPECT_EQ(errors.shown, (QStringList{"CB1142", "device CG2026"}));
    EXPECT_EQ(addressQueriesAtFirstRead, 1) << "the new addresses are asked for before the device is read";
    EXPECT_EQ(helpers.runs, (QStringList{"device", "device"}));
    EXPECT_EQ(installs(), 2);
    EXPECT_EQ(devices.registration.id, "R2") << "the device came back without its registration";

    helpers.onRun = nullptr;
    finish({0, 1010});
    const QList<QMap<QString, QString>> events = queries.events();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[1].value("resultCode"), "CB1010");
    EXPECT_EQ(events[1].value("registrationID"), "R2");
}

TEST_F(DownloadInstallationTest, AnUpgradeItemUpgradesTheRegistrationFirstAndEndsWithTheDevicesRemoval) {
    item.upgradeProduct = QStringLiteral("true");
    queries.contentList.items = {item};
    download->RunDownloadProcess();
    answer();
    choose({QStringLiteral("P1")});
    next();
    ASSERT_EQ(queries.of(UPGRADE_PRODUCT).size(), 1);
    EXPECT_EQ(queries.of(UPGRADE_PRODUCT)[0].value("contentItemID"), "C1");
    ASSERT_EQ(installs(), 1);
    EXPECT_TRUE(commands.pendingAction.contains("<actionType>UPGRADE_DEVICE</actionType>"));
    finish({0, 1010});
    EXPECT_EQ(queries.events().last().value("eventKey"), "UPGRADE_DEVICE");
    EXPECT_TRUE(
        child<QLabel>(*download->resultPage(), "removeDeviceText")->isVisibleTo(download->resultPage()));
    EXPECT_TRUE(work.calls.contains("busy"));
    // Its Return gives the controls back, then asks for the device's safe removal.
    QSignalSpy removal(download.get(), &DownloadContentController::removeDevice_signal);
    work.calls.clear();
    child<QPushButton>(*download->resultPage(), "pushButton")->click();
    EXPECT_EQ(work.calls, QStringList{"not busy"});
    EXPECT_EQ(removal.count(), 1);

    // A registration that can be upgraded neither way: FS205 and no installation.
    devices.registration.registrationStatus = QStringLiteral("EXPIRED");
    QSignalSpy welcome(download.get(), &DownloadContentController::showWelcomeWidget_signal);
    next();
    EXPECT_EQ(errors.shown, QStringList{"FS205"});
    EXPECT_EQ(welcome.count(), 1);
    EXPECT_EQ(installs(), 1);
}

// A close asked for while a step of the download waits (for the server, or the back end) is kept for that
// step's end, and the download holds its next step until the close's question (which comes once) is
// answered. OK: it starts no further step, quietly (no dialog, no report, the page stays as after the
// integrity question's Cancel). Cancel: it goes on as without a close (a Retry of the failure asks for new
// addresses and installs again). A step under way goes to its end: an installation, and its report.
TEST_F(DownloadInstallationTest, ACloseKeptDuringAStepHoldsTheDownloadsNextStepUntilItIsAnswered) {
    KeptClose kept(&area, work, {&commands, &progress, &settings, &devices});
    ExitController& exit = kept.exit;
    constexpr int kNone = -1;
    constexpr int kInstallation = -2;
    struct Expected {
        int installs;
        QStringList shown;
        int events;
        int addressQueries; // after the first installation's end
    };
    const struct {
        const char* name;
        bool upgrade;
        int closeDuring; // the query the close comes during, or the installation, or none
        Outcome outcome; // the installation's, when one ran
        Expected ok;
        Expected cancel;
    } rows[] = {
        {"no close", false, kNone, {0, 1010}, {1, {}, 1, 0}, {1, {}, 1, 0}},
        {"during the map version check", false, CHECK_MAP_VERSION, {0, 1010}, {0, {}, 0, 0}, {1, {}, 1, 0}},
        // The close comes during the installation: its failure and report are real.
        {"installing, an expired address retried",
         false,
         kInstallation,
         {7, 1142},
         {1, {"CB1142"}, 1, 0},
         {2, {"CB1142"}, 1, 1}},
        {"installing, a failure retried",
         false,
         kInstallation,
         {7, 1234},
         {1, {"CB1234"}, 1, 0},
         {2, {"CB1234"}, 1, 0}},
        // Last: the item stays one that upgrades the device.
        {"during the upgrade of the registration",
         true,
         UPGRADE_PRODUCT,
         {0, 1010},
         {0, {}, 0, 0},
         {1, {}, 1, 0}},
    };
    for (const auto& row : rows) {
        for (const CloseAnswer reply : {CloseAnswer::Cancel, CloseAnswer::Ok}) {
            if (row.closeDuring == kNone && reply == CloseAnswer::Ok)
                continue;
            SCOPED_TRACE(std::string(row.name) + ", " + closeAnswerName(reply));
            const Expected& expected = reply == CloseAnswer::Ok ? row.ok : row.cancel;
            if (row.upgrade) {
                item.upgradeProduct = QStringLiteral("true");
                queries.contentList.items = {item};
                download->RunDownloadProcess();
                answer();
            }
            download->HideViews();
            choose({QStringLiteral("P1")});
            queries.started.clear();
            commands.calls.clear();
            errors.shown.clear();
            work.calls.clear();
            kept.answer = reply;
            queries.duringQuery = [&](int type) {
                if (type == row.closeDuring)
                    exit.requestExit();
            };
            next();
            if (row.closeDuring == kInstallation) {
                ASSERT_EQ(installs(), 1);
                exit.requestExit();
            }
            errors.answers = {ViewResultRetry};
            if (installs())
                finish(row.outcome);
            answer();
            queries.duringQuery = nullptr;

            EXPECT_EQ(installs(), expected.installs);
            EXPECT_EQ(errors.shown, expected.shown);
            EXPECT_EQ(queries.events().size(), expected.events);
            EXPECT_EQ(queries.of(GET_CONTENT_URL).size(), expected.addressQueries);
            EXPECT_EQ(kept.questions, row.closeDuring == kNone ? 0 : 1);
            if (reply == CloseAnswer::Ok && !expected.installs) {
                EXPECT_TRUE(select->isVisible()) << "back on the selected page";
            }
            // The installation the given-up close let start again ends as ever.
            if (reply == CloseAnswer::Cancel && row.closeDuring == kInstallation)
                finish({0, 1010});
            kept.forget();
        }
    }
}

} // namespace
} // namespace ZorivanLorix

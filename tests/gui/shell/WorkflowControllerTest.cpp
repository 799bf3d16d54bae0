// The gates of the workflow controller and its start table, against a recording host: which pages open,
// which updaters run (and whether they were asked for the map information), and what the user's
// answers to the login and error dialogs lead to.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <string>

#include "gui/core/FeatureFlags.h"
#include "gui/core/StartFileReader.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ViewResult.h"
#include "gui/shell/WorkflowController.h"
#include "tests/support/gui/DeviceHelperFactoryDouble.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/FeatureDoubles.h"
#include "tests/support/gui/FeaturePageDouble.h"
#include "tests/support/gui/KeptClose.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/WorkAreaDouble.h"
#include "tests/support/gui/WorkflowHostDouble.h"

namespace ZorivanLorix {
namespace {

// The device software: offered versions come and go as the test says, counted in software checks.
class Devices : public DeviceManagerDouble {
public:
    // This is handed out as the offer once enough checks have been made; before that the caller
    // gets an empty string, which the gates take as no newer software.
    QString offered;
    int offerFromCheck = -1; // from this check on (counted from 1) offered is what the server offers
    // The count runs on from row to row and nothing in this class sets it back, so a test that
    // needs the offer at one particular check has to zero it first.
    int checks = 0;
    // The call is counted before the decision, so the first call is check 1. With offerFromCheck
    // at 2 and offered at "7.6.0", check 1 gives an empty offer, check 2 and the later ones give
    // "7.6.0". With -1 the first condition fails and no check offers anything.
    void getSoftwareUpdateOverview(QString& installed, QString& offer, QString& size) override {
        ++checks;
        installed = QStringLiteral("7.5.0");
        offer = offerFromCheck > 0 && checks >= offerFromCheck ? offered : QString();
        size.clear();
    }
};

// One way to a page and the traces it has to leave: updater is compared with machines.runs and
// opened with host.calls. A row with a slot calls that controller method, a row without one opens
// a page that carries the row's gate.
struct SlotRow {
    const char* name;
    void (WorkflowController::*slot)(); // null: a feature's entry behind the gate below
    IFeaturePage::Gate gate;
    const char* updater; // the machine that runs, with "+flag" when it was asked for the map information
    const char* opened;  // the call that follows a read device
};

// Puts a real controller among doubles. What it does is read from three records: host.calls for
// pages and host steps, machines.runs for device reads, dialog.shown for error dialogs. What it
// meets is laid out beforehand in machines.results, machines.errorCodes, dialog.answers and
// host.loginAnswers, so that an open runs to its end without a user.
class WorkflowControllerTest : public ::testing::Test {
protected:
    // The start table also calls this in mid-test to get back to a controller without a start
    // file, so it has to work on a fixture already in use. It leaves the sign-in state and the
    // recorded calls alone; a test resets those itself.
    void SetUp() override {
        // The flag is shared by the whole program, so a value set by an earlier test would
        // otherwise show up here as a "+flag" nobody asked for.
        GetInfoRequestFlag::set(false);
        host.accounts = &accounts;
        controller.reset(new WorkflowController);
        // The one host double fills both of the first two roles, which puts the calls made through
        // either of them into a single ordered list.
        controller->init(&host, &host, ProgramPeers{nullptr, nullptr, nullptr, &devices, nullptr, &accounts},
                         &startFile);
        giveStartEntries();
    }
    // The entries are set on one controller, so they have to be given again after each place that
    // replaces it. The controller gets pointers to the fixture's own pages.
    void giveStartEntries() {
        controller->setStartEntry(StartFileReader::Shop, &startShop);
        controller->setStartEntry(StartFileReader::Download, &startDownload);
        controller->setStartEntry(StartFileReader::TransferFile, &startTransfer);
        controller->setSoftwareOffer(&offer);
    }
    // A slot, or an entry of the row's gate that records its page under the row's name.
    void runRow(const SlotRow& row) {
        if (row.slot) {
            (controller.get()->*row.slot)();
            return;
        }
        // The page lives just for this call, so the gate has to be through, page opened or not, by
        // the time open returns. The record stays behind in host.calls.
        FeaturePageDouble page(row.gate, host.calls, row.opened);
        controller->open(page);
    }
    // Leaves the number of checks made so far untouched. A check of 1 therefore means an offer at
    // whatever check comes next, while a higher number counts as meant only from a zeroed counter.
    void offerFromCheck(int check) {
        devices.offered = QStringLiteral("7.6.0");
        devices.offerFromCheck = check;
    }
    // A start file for the reader of the next controller.
    void useStartFile(const QString& name, const QByteArray& content) {
        // The name matters as much as the content: a file trip.lorixroute holding just "x" leads
        // to the file import, while start.xml is judged by the action inside it.
        QFile file(temp.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        // The content has to be on disk before the reader below opens the same path.
        file.close();
        ownStartFile.reset(new StartFileReader(file.fileName()));
        ownStartFile->parse();
        // The start file is handed over in init, so another file takes another controller, and
        // that one begins without start entries or an offer page.
        controller.reset(new WorkflowController);
        controller->init(&host, &host, ProgramPeers{nullptr, nullptr, nullptr, &devices, nullptr, &accounts},
                         ownStartFile.get());
        giveStartEntries();
    }

    QTemporaryDir temp;
    DeviceHelperFactoryDouble machines;
    Devices devices;
    AccountDouble accounts;
    ErrorDialogDouble dialog;
    WorkflowHostDouble host;
    // A reader without a path that is not parsed here; it stands for a program started without a
    // file.
    StartFileReader startFile{QString()};
    // Declared ahead of the controller that is given a pointer to it, so at the end of a test the
    // controller goes first.
    std::unique_ptr<StartFileReader> ownStartFile;
    std::unique_ptr<WorkflowController> controller;
    // The pages record into host.calls, so host has to stay declared above them: members are
    // initialized in the order of their declaration.
    FeaturePageDouble tracks{IFeaturePage::Gate::Device, host.calls, "kml page"};
    FeaturePageDouble webImport{IFeaturePage::Gate::DeviceRead, host.calls, "web import"};
    FeaturePageDouble startTransfer{IFeaturePage::Gate::DeviceRead, host.calls, "start file import"};
    FeaturePageDouble startShop{IFeaturePage::Gate::Registration, host.calls, "custom shop page"};
    FeaturePageDouble startDownload{IFeaturePage::Gate::Registration, host.calls, "custom download page"};
    // The device software's offer, which every gate but the update's own opens in place of its page.
    FeaturePageDouble offer{IFeaturePage::Gate::None, host.calls, "offer"};
};

// Each row takes the gate branch of runRow. The gates that need a signed-in user are the ones that
// ask for the map information, the "+flag" rows; the plain device gates do not.
const SlotRow kPageSlots[] = {
    {"tracks", nullptr, IFeaturePage::Gate::Device, "device", "kml page"},
    {"POI files", nullptr, IFeaturePage::Gate::Device, "device", "csv page"},
    {"entry without version", nullptr, IFeaturePage::Gate::DeviceWithoutVersion, "device without version",
     "an entry"},
    {"entry with registration", nullptr, IFeaturePage::Gate::Registration, "registration +flag", "an entry"},
    {"entry with registration and maps", nullptr, IFeaturePage::Gate::RegistrationWithMaps,
     "registration +flag", "an entry"},
    {"entry with a signed-in device", nullptr, IFeaturePage::Gate::SignedInDevice, "device +flag",
     "an entry"},
};

// The user is signed in and nothing is offered, so no dialog comes between. Comparing whole lists
// also proves that one machine ran and one page opened, with nothing beside them.
TEST_F(WorkflowControllerTest, EachGateReadsItsDeviceOrRegistrationAndOpensItsPage) {
    accounts.loggedIn = true;
    for (const SlotRow& row : kPageSlots) {
        SCOPED_TRACE(row.name);
        machines.runs.clear();
        host.calls.clear();
        runRow(row);
        EXPECT_EQ(machines.runs, QStringList{QLatin1String(row.updater)});
        EXPECT_EQ(host.calls, QStringList{QLatin1String(row.opened)});
        EXPECT_TRUE(dialog.shown.isEmpty());
    }
}

// The signed-out half shows the order of the gates: host.calls holds the offer alone, without a
// "login", so the software check comes before the sign-in.
TEST_F(WorkflowControllerTest, AnOfferedDeviceSoftwareOpensTheOfferAndNeverReadsTheDevice) {
    offerFromCheck(1);
    for (const bool signedIn : {true, false}) {
        accounts.loggedIn = signedIn;
        for (const SlotRow& row : kPageSlots) {
            SCOPED_TRACE(std::string(row.name) + (signedIn ? " signed in" : " signed out"));
            host.calls.clear();
            runRow(row);
            EXPECT_EQ(host.calls, QStringList{QStringLiteral("offer")});
        }
    }
    // The runs are not cleared between rows, so this one check covers both passes over the table.
    EXPECT_TRUE(machines.runs.isEmpty());
}

TEST_F(WorkflowControllerTest, AnOfferThatTheReadBringsOpensTheOfferInsteadOfThePage) {
    accounts.loggedIn = true;
    for (const SlotRow& row : kPageSlots) {
        SCOPED_TRACE(row.name);
        // Without this the second row would begin beyond check 2 and meet the offer before the
        // read. It would still record "offer", but no longer prove that the software is checked
        // again after the device was read.
        devices.checks = 0;
        offerFromCheck(2); // current before the read, offered after it
        host.calls.clear();
        runRow(row);
        EXPECT_EQ(host.calls, QStringList{QStringLiteral("offer")});
    }
}

// What one device gate (the recorded tracks) makes of the updater's results and of the answers to its
// device errors.
TEST_F(WorkflowControllerTest, TheUpdaterResultsAndDeviceErrorsDecideWhatFollows) {
    // Results, codes and answers are used up in order. In "no device, Retry" the first run fails
    // with CG2026, the dialog answers Retry, the second run gives 0 and the page opens: two runs,
    // one dialog. Ok on a read-only folder leads to "deselect", Cancel to the welcome page, and
    // giving up (6) opens nothing at all.
    const struct {
        const char* name;
        QList<int> results; // -1: a device error with the next code
        QStringList codes;
        QList<int> answers;
        QStringList shown;
        int runs;
        QStringList calls;
    } rows[] = {
        {"read", {0}, {}, {}, {}, 1, {"kml page"}},
        {"read after a choice", {3}, {}, {}, {}, 1, {"kml page"}},
        {"again", {2, 0}, {}, {}, {}, 2, {"kml page"}},
        {"stopped", {1}, {}, {}, {}, 1, {"welcome"}},
        {"gave up", {6}, {}, {}, {}, 1, {}},
        {"no device, Retry", {-1, 0}, {"CG2026"}, {ViewResultRetry}, {"device CG2026"}, 2, {"kml page"}},
        {"no device, Cancel", {-1}, {"CG2026"}, {ViewResultCancel}, {"device CG2026"}, 1, {"welcome"}},
        {"temp folder read-only, Ok", {-1}, {"CB1002"}, {ViewResultOk}, {"device CB1002"}, 1, {"deselect"}},
        {"backup folder read-only, Ok", {-1}, {"CB1004"}, {ViewResultOk}, {"device CB1004"}, 1, {"deselect"}},
        {"read-only, Retry", {-1, 0}, {"CB1002"}, {ViewResultRetry}, {"device CB1002"}, 2, {"kml page"}},
        {"read-only, Cancel", {-1}, {"CB1002"}, {ViewResultCancel}, {"device CB1002"}, 1, {"welcome"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The doubles are shared by all rows, so what one row recorded or left unused must not
        // reach the next.
        machines.runs.clear();
        machines.results = row.results;
        machines.errorCodes = row.codes;
        dialog.shown.clear();
        dialog.answers = row.answers;
        host.calls.clear();
        controller->open(tracks);
        EXPECT_EQ(machines.runs.size(), row.runs);
        EXPECT_EQ(dialog.shown, row.shown);
        EXPECT_EQ(host.calls, row.calls);
    }
}

// Not signed in, a registration gate (the shop) runs the login dialog first.
TEST_F(WorkflowControllerTest, WithoutSignInTheLoginDialogComesFirstAndASignInStartsTheSlotOver) {
    FeaturePageDouble shop{IFeaturePage::Gate::Registration, host.calls, "shop page"};
    // The answer and the sign-in count separately. "aborted" signs the user in and still ends
    // after the login, because the answer is not Ok; "Ok without sign-in" ends there too, because
    // nobody is signed in. Just the two together lead on to the registration read and the page.
    const struct {
        const char* name;
        int answer;
        bool signsIn;
        QStringList calls;
        QStringList runs;
    } rows[] = {
        {"signed in", ViewResultOk, true, {"login", "shop page"}, {"registration +flag"}},
        {"aborted", ViewResultNone, true, {"login"}, {}},
        {"Next without sign-in", ViewResultNext, false, {"login", "deselect"}, {}},
        {"Cancel", ViewResultCancel, false, {"login", "welcome"}, {}},
        {"Ok without sign-in", ViewResultOk, false, {"login"}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The first row signs in through the same account double, and a user still signed in would
        // skip the login dialog the other rows are about.
        accounts.loggedIn = false;
        host.signInOnLogin = row.signsIn;
        host.loginAnswers = {row.answer};
        host.calls.clear();
        machines.runs.clear();
        controller->open(shop);
        EXPECT_EQ(host.calls, row.calls);
        EXPECT_EQ(machines.runs, row.runs);
    }
}

// The download's gate asks for the installed maps before anything reads the device, so that also the
// sign-in's read, when the login comes first, brings them; the plain registration gate leaves that to
// its own registration read.
TEST_F(WorkflowControllerTest, TheGateWithMapsAsksForThemBeforeTheSignInReadsTheDevice) {
    // Both gates end with the same calls and the same "registration +flag" run, so the value of
    // the flag at the moment of the login is all that tells them apart.
    const struct {
        const char* name;
        IFeaturePage::Gate gate;
        bool mapsAtLogin;
    } rows[] = {
        {"registration", IFeaturePage::Gate::Registration, false},
        {"registration with maps", IFeaturePage::Gate::RegistrationWithMaps, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The registration read of the first row raises the flag. Left standing, it could let the
        // second row pass even if its gate had asked for nothing.
        GetInfoRequestFlag::set(false);
        accounts.loggedIn = false;
        host.signInOnLogin = true;
        bool mapsAtLogin = false;
        // Reads the flag while the login dialog is running; after open returns it would be too
        // late, since by then the registration read has asked for the maps as well.
        host.onLogin = [&mapsAtLogin]() { mapsAtLogin = *GetInfoRequestFlag::get(); };
        host.calls.clear();
        machines.runs.clear();
        FeaturePageDouble page(row.gate, host.calls, "page");
        controller->open(page);
        // The hook holds a reference to a variable of this round of the loop, while the host lives
        // on.
        host.onLogin = nullptr;
        EXPECT_EQ(mapsAtLogin, row.mapsAtLogin);
        EXPECT_EQ(host.calls, QStringList({"login", "page"}));
        EXPECT_EQ(machines.runs, QStringList{"registration +flag"});
    }
}

// The software is checked on both sides of the login. In the third row the first check finds
// nothing, the offer turns up during the login, and the next check opens the offer page with the
// device still unread.
TEST_F(WorkflowControllerTest, RegisteringANewDeviceNeedsASignInAndACurrentSoftwareAfterIt) {
    const struct {
        const char* name;
        bool signsIn;
        bool offerAfterLogin;
        QStringList calls;
        QStringList runs;
    } rows[] = {
        {"signed in", true, false, {"login", "register page"}, {"device +flag"}},
        {"not signed in", false, false, {"login"}, {}},
        {"an offer came with the login", true, true, {"login", "offer"}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        accounts.loggedIn = false;
        // Takes back an offer a row may have switched on, so that the check before the login
        // passes and the dialog is reached.
        devices.offerFromCheck = -1;
        host.signInOnLogin = row.signsIn;
        host.onLogin = [this, &row]() {
            if (row.offerAfterLogin)
                offerFromCheck(1);
        };
        host.calls.clear();
        machines.runs.clear();
        FeaturePageDouble registration(IFeaturePage::Gate::SignedInDevice, host.calls, "register page");
        controller->open(registration);
        EXPECT_EQ(host.calls, row.calls);
        EXPECT_EQ(machines.runs, row.runs);
    }
}

// Apart from the offer this gate treats the results as the device gate does: 2 reads again, 0 and
// 3 open the page, 1 goes to the welcome page and 6 opens nothing.
TEST_F(WorkflowControllerTest, TheSoftwareUpdateReadsTheDeviceEvenWhileAnUpdateIsOffered) {
    offerFromCheck(1);
    const struct {
        QList<int> results;
        QStringList calls;
    } rows[] = {
        {{0}, {"device software check"}},
        {{2, 3}, {"device software check"}},
        {{1}, {"welcome"}},
        {{6}, {}},
    };
    FeaturePageDouble update(IFeaturePage::Gate::DeviceWithAnySoftware, host.calls, "device software check");
    for (const auto& row : rows) {
        machines.results = row.results;
        host.calls.clear();
        controller->open(update);
        EXPECT_EQ(host.calls, row.calls);
    }
    // Nothing is opened in the offer's stead before one is given.
    controller->setSoftwareOffer(nullptr);
    host.calls.clear();
    // The software is still offered, so the tracks page stays shut, and with no offer page to take
    // its place the open ends without a call.
    controller->open(tracks);
    EXPECT_TRUE(host.calls.isEmpty());
}

// A result of 1 sends the device gate to the welcome page, but this gate goes on to its page. A
// device error does stop it: Retry reads again, and Cancel ends without a page and without the
// welcome page.
TEST_F(WorkflowControllerTest, TheWebImportRunsWhateverTheReadGaveAndRepeatsOnlyOnRetry) {
    offerFromCheck(1); // the import needs no current software
    machines.results = {1};
    controller->open(webImport);
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("web import")});

    host.calls.clear();
    machines.runs.clear();
    // Two failures and a success: Retry leads to the second failure, Cancel ends there, and the 0
    // stays unused. A third read would use it and show up as a third run and an opened page.
    machines.results = {-1, -1, 0};
    machines.errorCodes = {QStringLiteral("CG2026"), QStringLiteral("CG2026")};
    dialog.answers = {ViewResultRetry, ViewResultCancel};
    // The same import of a file the program was started with.
    useStartFile(QStringLiteral("trip.lorixroute"), "x");
    controller->RunCustomStartWorkflow();
    EXPECT_EQ(dialog.shown, QStringList({"device CG2026", "device CG2026"}));
    EXPECT_EQ(machines.runs.size(), 2);
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(WorkflowControllerTest, ARetryAfterTheServersRefusalOfTheTransferStartsTheWholeWorkflowAgain) {
    offerFromCheck(1);
    // The same import reached in two ways, from an open page and from the start file. Both go
    // through the fixture's current controller, which the second replaces.
    const std::function<void()> transfers[] = {[this]() { controller->open(webImport); },
                                               [this]() {
                                                   useStartFile(QStringLiteral("trip.lorixroute"), "x");
                                                   controller->RunCustomStartWorkflow();
                                               }};
    for (const auto& transfer : transfers) {
        host.calls.clear();
        machines.runs.clear();
        dialog.shown.clear();
        machines.results = {1, 1};
        // Thrown out of the page's own opening, after the device was read, so the error arrives in
        // the controller from the transfer and not from an updater.
        const auto refuse = [] {
            throw createServerException(makeErrorCode(QStringLiteral("FS201")), false);
        };
        // Both pages refuse, so one loop body serves both ways; each way opens just one of them.
        webImport.onOpen = refuse;
        startTransfer.onOpen = refuse;
        dialog.answers = {ViewResultRetry, ViewResultCancel};
        transfer();
        EXPECT_EQ(dialog.shown, QStringList({"FS201", "FS201"}));
        // The device is read again before the second transfer.
        EXPECT_EQ(machines.runs.size(), 2);
        // The page records its call before it refuses, so two entries mean two attempts at the
        // transfer.
        EXPECT_EQ(host.calls.size(), 2);
    }
    webImport.onOpen = nullptr;
    startTransfer.onOpen = nullptr;
}

// The start after the program-version check, by the start file.
TEST_F(WorkflowControllerTest, TheStartGoesOnByTheStartFileOnlyWhenTheProgramIsCurrent) {
    const QByteArray shop =
        "<lorixStart><action><name>SHOP</name><URL>https://s.example/x</URL></action></lorixStart>";
    const QByteArray download = "<lorixStart><action><name>DOWNLOAD</name></action></lorixStart>";
    const QByteArray restore = "<lorixStart><action><name>DRF</name></action></lorixStart>";
    // The host steps a current program goes through before the start file's entry. Any other
    // result of the check skips the last three.
    const QStringList current = {"program check", "site", "banner", "initial login"};
    const struct {
        const char* name;
        const char* file; // none: no start file
        QByteArray content;
        int check;
        QStringList entry; // what the start file's entry did
        QStringList runs;
    } rows[] = {
        {"no start file", nullptr, {}, 0, {"main start +flag"}, {}},
        {"a start document without action", "start.xml", "<lorixStart/>", 0, {"main start +flag"}, {}},
        {"shop", "start.xml", shop, 0, {"custom shop page"}, {"registration +flag"}},
        {"download", "start.xml", download, 0, {"custom download page"}, {"registration +flag"}},
        {"device restore", "start.xml", restore, 0, {"device restore"}, {}},
        {"a route file", "trip.lorixroute", "x", 0, {"start file import"}, {"device +flag"}},
        {"update offered", nullptr, {}, 1, {}, {}},
        {"update offered, shop", "start.xml", shop, 1, {}, {}},
        {"update offered, a route file", "trip.lorixroute", "x", 1, {"start file import"}, {"device"}},
        {"quit at the check, a route file", "trip.lorixroute", "x", ViewResultQuit, {}, {}},
    };
    // Otherwise the shop and download entries would put a "login" of their own before their pages.
    accounts.loggedIn = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Either branch builds a new controller. The one without a file matters for "update
        // offered", which follows a row that used trip.lorixroute and would otherwise import that
        // file.
        if (row.file)
            useStartFile(QLatin1String(row.file), row.content);
        else
            SetUp();
        host.programCheck = row.check;
        host.calls.clear();
        machines.runs.clear();
        // useStartFile does not clear the flag. The route file expects "device +flag" with a
        // current program but plain "device" with an update offered, and a flag left by an earlier
        // row would blur the two.
        GetInfoRequestFlag::set(false);
        controller->RunInitialialization();
        EXPECT_EQ(host.calls, (row.check == 0 ? current : QStringList{"program check"}) + row.entry);
        EXPECT_EQ(machines.runs, row.runs);
    }
}

// A close asked for while a step of the start waits for the server is kept for that step's end, and the
// start holds before its next step until the close's question is answered: OK, and the start ends with
// that step; Cancel, and it goes on from there as without a close (the site, the banner, the saved
// sign-in, the device).
TEST_F(WorkflowControllerTest, ACloseAskedForDuringAStartStepHoldsTheRestOfTheStartUntilItIsAnswered) {
    const QStringList whole{"program check", "site", "banner", "initial login", "main start +flag"};
    const struct {
        const char* name;
        const char* file;
        int check;
        const char* closeDuring;
        QStringList ended;  // after OK
        QStringList goneOn; // after Cancel
    } rows[] = {
        {"during the site query", nullptr, 0, "site", {"program check", "site"}, whole},
        {"during the banner", nullptr, 0, "banner", {"program check", "site", "banner"}, whole},
        {"during the saved sign-in",
         nullptr,
         0,
         "initial login",
         {"program check", "site", "banner", "initial login"},
         whole},
        {"during the version check, an update offered, a route file",
         "trip.lorixroute",
         1,
         "program check",
         {"program check"},
         {"program check", "start file import"}},
    };
    for (const auto& row : rows) {
        // Each row runs with both answers on fresh objects, so a close kept in one round cannot
        // reach the next.
        for (const CloseAnswer reply : {CloseAnswer::Cancel, CloseAnswer::Ok}) {
            SCOPED_TRACE(std::string(row.name) + ", " + closeAnswerName(reply));
            FeatureProgressDouble progress;
            SettingsDouble settings;
            QWidget window;
            WorkAreaDouble work;
            KeptClose kept(&window, work, {nullptr, &progress, &settings});
            kept.answer = reply;
            if (row.file)
                useStartFile(QLatin1String(row.file), "x");
            // The controller made by useStartFile has no progress among its peers. This one shares
            // the progress object with the kept close, which is what lets the start notice that a
            // close is waiting.
            controller.reset(new WorkflowController);
            controller->init(&host, &host,
                             ProgramPeers{nullptr, &progress, nullptr, &devices, nullptr, &accounts},
                             row.file ? ownStartFile.get() : &startFile);
            giveStartEntries();
            host.programCheck = row.check;
            host.calls.clear();
            GetInfoRequestFlag::set(false);
            host.duringStep = [&](const QString& step) {
                if (step != QLatin1String(row.closeDuring))
                    return;
                // The network counts as busy just while the exit is requested, so the close is
                // kept instead of asked about at once. It is idle again before the step ends,
                // which lets the question come then.
                progress.networkRunning = true;
                kept.exit.requestExit();
                progress.networkRunning = false;
            };
            controller->RunInitialialization();
            EXPECT_EQ(host.calls, reply == CloseAnswer::Ok ? row.ended : row.goneOn);
            // One question for either answer: after Cancel the remaining steps must not ask again.
            EXPECT_EQ(kept.questions, 1);
            // The hook refers to objects that end with this round.
            host.duringStep = nullptr;
        }
    }
}

// The same file run through the full start has four host steps before "device restore"; here the
// entry stands alone, without the version check, site, banner or saved sign-in.
TEST_F(WorkflowControllerTest, TheCustomStartWorkflowRunsTheStartFilesEntryAlone) {
    useStartFile(QStringLiteral("start.xml"), "<lorixStart><action><name>DRF</name></action></lorixStart>");
    controller->RunCustomStartWorkflow();
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("device restore")});
}

} // namespace
} // namespace ZorivanLorix

// The login controller against the stand-in account server, with the real settings store: what fills
// the dialog, what is stored, which account pages load with which address, and how a logout ends.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "gui/controllers/login/LoginController.h"
#include "gui/core/SettingsManager.h"
#include "gui/server/AccountManager.h"
#include "gui/server/QueryManager.h"
#include "gui/views/common/IAccountButton.h"
#include "gui/views/features/login/LoginModel.h"
#include "tests/support/gui/AccountServerFixture.h"
#include "tests/support/gui/DesktopDouble.h"
#include "tests/support/gui/DeviceHelperFactoryDouble.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/ManagerDouble.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/SettingsTestTree.h"
#include "tests/support/gui/WebClick.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

// The login dialog: hands out the model a test sets, answers showModal with `result`, and lets a test
// act while it is "shown".
class LoginViewDouble : public IView {
public:
    // Null until setModel is first called. It shares the controller's object and is no copy, so a
    // test sees the model as the controller last left it.
    boost::shared_ptr<LoginModel> shown;                 // what the controller filled it with
    boost::shared_ptr<LoginModel> input{new LoginModel}; // what the user entered
    int result = ViewResultCancel;
    int aborted = 0;
    void setModel(boost::shared_ptr<Model> model) override {
        // The cast is unchecked: the controller has to pass a LoginModel here.
        shown = boost::static_pointer_cast<LoginModel>(model);
    }
    // Hands out a fresh copy each time, so whatever the controller does to its model leaves the
    // test's input as it was for the next run.
    boost::shared_ptr<Model> getModel() override { return boost::shared_ptr<Model>(new LoginModel(*input)); }
    // Returns at once without an event loop of its own; the preset result stands for the button
    // the user pressed.
    int showModal() override { return result; }
    void abort() override { ++aborted; }
};

class AccountButtonDouble : public IAccountButton {
public:
    // Keeps every text in order, so last() is what the button shows now.
    QStringList texts;
    void setAccountButtonText(QString text) override { texts << text; }
};

class LoginControllerTest : public ::testing::Test {
protected:
    // Builds the real settings, query and account managers around the fixture's server, then the
    // controller on top. If the server is not running, the assertion leaves before anything is
    // built, and TearDown then only resets empty pointers.
    void SetUp() override {
        ASSERT_TRUE(server.running());
        // One address with several passwords lets each test log in with a password of its own,
        // which it can then look for on disk.
        server.setAccounts({{QStringLiteral("u@x.de"), QStringLiteral("Unsaved-42")},
                            {QStringLiteral("u@x.de"), QStringLiteral("Saved-42")},
                            {QStringLiteral("u@x.de"), QStringLiteral("pw")},
                            {QStringLiteral("a+b@x.de"), QStringLiteral("pw")}});
        store.reset(new SettingsManager(QStringLiteral("ZORIVANLorix_tmp"), QString()));
        store->init(&translators);
        store->setResolvedSite(server.address(QString()));
        urls.urls.clientInterface = server.clientAddress();
        // The two managers need each other: the query manager is built first, the account manager
        // takes it, and init then gives the account manager back to it.
        queries.reset(new QueryManager(&urls));
        accounts.reset(new AccountManager(queries.get()));
        queries->init(&devices, accounts.get());
        // These registrations are global and hold plain pointers to members of this fixture, so
        // TearDown has to clear them before the members go.
        IQueryManager::registerInstance(queries.get());
        IDeviceManager::registerInstance(&devices);
        ControllerPeers managers;
        managers.accounts = accounts.get();
        managers.settings = store.get();
        controller.reset(new LoginController(work, managers));
        web.reset(new QWebEngineView);
        view.reset(new LoginViewDouble);
        controller->init(view, &button, web);
    }
    // The controller goes before the web view it was given, and both registrations are cleared
    // while the objects they point to still exist; the remaining members are destroyed only
    // afterwards.
    void TearDown() override {
        controller.reset();
        web.reset();
        IDeviceManager::registerInstance(nullptr);
        IQueryManager::registerInstance(nullptr);
    }
    // Makes the dialog end with ViewResultNext, with these values as the user's entries. Both stay
    // set for later runs in the same test until something changes them.
    void enter(const QString& email, const QString& password, int action, bool save) {
        view->result = ViewResultNext;
        view->input->email = email;
        view->input->password = password;
        view->input->action = action;
        view->input->saveLogin = save;
    }
    // Picks out the requests for the account page by their path, so logins and other traffic on
    // the same server do not count.
    QList<QJsonObject> pageRequests() const {
        QList<QJsonObject> result;
        for (const QJsonObject& r : server.requests()) {
            if (r.value("path").toString() == "/lorix/index.html")
                result << r;
        }
        return result;
    }
    // Every file below the test's home and configuration that holds `text`.
    QStringList filesHolding(const QByteArray& text) {
        QStringList result;
        // QDir::Hidden is needed because settings often live in dot files, which the walk would
        // otherwise pass over.
        QDirIterator it(tree.path(QString()), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (tree.read(path).contains(text))
                result << path;
        }
        return result;
    }

    // Members are built in this order and destroyed in reverse, so the tree is there before the
    // rest and outlives it. Likewise translators, urls and devices come before the managers that
    // are given their addresses.
    SettingsTestTree tree;
    AccountServerFixture server;
    QMap<QString, QTranslator*> translators;
    std::unique_ptr<SettingsManager> store;
    SettingsDouble urls;
    DeviceManagerDouble devices;
    ManagerDouble shell;
    WorkAreaDouble work;
    ErrorDialogDouble dialog;
    DeviceHelperFactoryDouble workflow;
    RegisteredDesktop desktop;
    AccountButtonDouble button;
    std::unique_ptr<QueryManager> queries;
    std::unique_ptr<AccountManager> accounts;
    boost::shared_ptr<LoginViewDouble> view;
    boost::shared_ptr<QWebEngineView> web;
    std::unique_ptr<LoginController> controller;
};

TEST_F(LoginControllerTest, SavedCredentialsFillTheDialogAndCancelGoesBack) {
    // The record is read, changed and written back whole, so the fields not set here keep their
    // values.
    UserSettingsRecord user = store->getUserSettings();
    user.user = "saved@x.de";
    user.password = "Saved-1";
    user.saveCredentials = true;
    store->setUserSettings(user);
    QSignalSpy welcome(controller.get(), &LoginController::showWelcomeWidget_signal);
    EXPECT_EQ(controller->runLoginDialog(), ViewResultCancel);
    // Stops the test here if the controller set no model, since the next lines dereference it.
    ASSERT_TRUE(view->shown);
    EXPECT_EQ(view->shown->email, "saved@x.de");
    EXPECT_EQ(view->shown->password, "Saved-1");
    EXPECT_TRUE(view->shown->saveLogin);
    EXPECT_EQ(welcome.count(), 1);

    // Without the save option and nobody signed in, the dialog opens empty.
    user.saveCredentials = false;
    store->setUserSettings(user);
    controller->runLoginDialog();
    EXPECT_TRUE(view->shown->email.isEmpty());
    EXPECT_FALSE(view->shown->saveLogin);
}

TEST_F(LoginControllerTest, APasswordIsKeptOnlyWhenTheUserAsks) {
    const struct {
        bool save;
        const char* password;
    } rows[] = {{false, "Unsaved-42"}, {true, "Saved-42"}};
    // The unsaved password comes first, so the search of the disk runs before any password has
    // been saved on purpose.
    for (const auto& row : rows) {
        enter("u@x.de", row.password, LoginModel::LogIn, row.save);
        EXPECT_EQ(controller->runLoginDialog(), ViewResultOk);
        EXPECT_EQ(button.texts.last(), "u@x.de");
        const UserSettingsRecord user = store->getUserSettings();
        // The user's name is stored in both rows; the save option governs the password alone.
        EXPECT_EQ(user.user, "u@x.de");
        EXPECT_EQ(user.saveCredentials, row.save);
        EXPECT_EQ(user.password, row.save ? QString(row.password) : QString());
        if (!row.save) {
            EXPECT_EQ(filesHolding(row.password), QStringList()) << "nowhere on disk";
        }
    }
}

TEST_F(LoginControllerTest, ARefusedLoginShowsTheSignedOutState) {
    // The server knows this address and password, so the refusal comes from the scripted result
    // alone. The dialog's code below, FS208, carries the same number.
    server.setCommand("authenticate", QJsonObject{{"result", "208"}});
    dialog.answers = {ViewResultOk};
    enter("u@x.de", "pw", LoginModel::LogIn, true);
    EXPECT_EQ(controller->runLoginDialog(), ViewResultCancel);
    EXPECT_EQ(dialog.shown, QStringList({"FS208"}));
    EXPECT_EQ(button.texts.last(), "1241||My ZORIVAN account");
    EXPECT_FALSE(accounts->isLoggedIn());
    EXPECT_TRUE(store->getUserSettings().user.isEmpty()); // nothing stored for a refused login
}

TEST_F(LoginControllerTest, AnAccountPageLoadsByPostWithTheEncodedAddressAndStaysInItsSite) {
    enter("a+b@x.de", "", LoginModel::CreateAccount, false);
    // The user clicks in a shown view.
    web->resize(400, 300);
    web->show();
    // The dialog runs the controller's own loop while the page is shown: the test acts from a timer.
    int step = 0;
    QElapsedTimer timer;
    QTimer poll;
    poll.setInterval(50);
    // The lambda captures the test's locals by reference. That holds because poll is stopped when
    // the dialog returns and, being declared last, is destroyed before them.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (timer.elapsed() > 30000) {
            // After 30 seconds the dialog is ended from here, so a page that never loads fails the
            // check of step below instead of hanging the test.
            controller->update();
        } else if (step == 0 && web->page()->title() == "Account: registerUser") {
            // The step moves on before the click: if clickElement runs the event loop, a poll that
            // fires meanwhile finds step 1 and does not click a second time.
            step = 1;
            // A link to another host that the user clicks goes to the desktop's browser.
            EXPECT_TRUE(clickElement(*web, QStringLiteral("away")));
        } else if (step == 1 && !desktop.opened().isEmpty()) {
            step = 2;
            controller->update(); // the observer notification ends the dialog
        }
    });
    timer.start();
    poll.start();
    const int result = controller->runLoginDialog();
    poll.stop();
    // Only step 2 means that the page loaded, the click reached the desktop and update() ended the
    // dialog. It also ensures that opened() has a first entry to read.
    ASSERT_EQ(step, 2);
    EXPECT_EQ(result, ViewResultNone);
    EXPECT_EQ(view->aborted, 1);
    EXPECT_EQ(desktop.opened().first().toString(), "http://other.invalid/help");
    EXPECT_EQ(web->page()->title(), "Account: registerUser"); // the page stays

    // Exactly one request: the click on the link to the other host did not make the view load the
    // account page again.
    ASSERT_EQ(pageRequests().size(), 1);
    const QJsonObject request = pageRequests().first();
    EXPECT_EQ(request.value("method").toString(), "POST");
    EXPECT_EQ(request.value("query").toString(), "content_identifier=registerUser&email=a%2Bb%40x.de");
    EXPECT_TRUE(request.value("body").toString().isEmpty());
    EXPECT_TRUE(work.calls.contains("deselect"));
    EXPECT_EQ(web->contextMenuPolicy(), Qt::PreventContextMenu);
    // An off-the-record profile keeps cookies and cache in memory, so the account session leaves
    // nothing on disk.
    EXPECT_TRUE(web->page()->profile()->isOffTheRecord());
}

TEST_F(LoginControllerTest, ALogoutEndsItsWaitWhetherOrNotItsPageLoads) {
    const struct {
        const char* what;
        QJsonObject page;
    } rows[] = {{"the page loads", {}}, {"the page fails", {{"drop", true}}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // An empty object leaves the page to load as usual, while drop makes the server break off
        // the request; the expectations below are the same for both.
        server.setCommand("page/logout", row.page);
        // Both rows share one fixture, so what the first row recorded is cleared before the second
        // is judged.
        server.clearRequests();
        workflow.runs.clear();
        dialog.shown.clear();
        // Signs in through the account manager directly, without the dialog, as only the way out
        // is under test.
        ASSERT_EQ(accounts->login("a+b@x.de", "pw", false), ViewResultOk);
        controller->logoutMenuClicked_slot(); // returns when the wait is over
        EXPECT_FALSE(accounts->isLoggedIn());
        // (the web engine may try a dropped request once more)
        ASSERT_FALSE(pageRequests().isEmpty());
        for (const QJsonObject& request : pageRequests())
            EXPECT_EQ(request.value("query").toString(), "content_identifier=logout&email=a%2Bb%40x.de");
        EXPECT_EQ(workflow.runs, QStringList({"device"})); // the device again, without registration
        // A logout page that fails to load is not reported to the user: the sign-out counts either
        // way.
        EXPECT_TRUE(dialog.shown.isEmpty());
        EXPECT_EQ(button.texts.last(), "1241||My ZORIVAN account");
    }
}

TEST_F(LoginControllerTest, AnAccountPageNeedsAKeptSite) {
    // No site yet, and a site that would carry the e-mail in the clear.
    for (const char* site : {"", "http://account.example.org"}) {
        // Replaces the fixture's address that SetUp stored, first with no site at all and then
        // with a plain http one.
        store->setResolvedSite(site);
        dialog.shown.clear();
        dialog.answers = {ViewResultCancel};
        enter("u@x.de", "", LoginModel::ForgottenPassword, false);
        EXPECT_EQ(controller->runLoginDialog(), ViewResultCancel) << site;
        // Both sites end in the same error, shown once, and the cancel that answers it becomes the
        // result of the dialog run.
        EXPECT_EQ(dialog.shown, QStringList({"CG2006"})) << site;
        EXPECT_TRUE(pageRequests().isEmpty());
    }
}

} // namespace
} // namespace ZorivanLorix

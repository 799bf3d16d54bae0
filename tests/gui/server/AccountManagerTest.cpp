// The signed-in account against the stand-in account server: what a login returns, what it sends
// again on Retry, and that only an accepted answer to this very login signs anybody in.
#include <QSignalSpy>

#include "tests/gui/server/QueryServerFixture.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/ManagerDouble.h"

namespace ZorivanLorix {
namespace {

// Signs a fresh AccountManager in through the query manager of the base fixture and compares four
// things: the returned code, the error dialogs shown, the authenticate requests that arrived, and
// the account state afterwards. The dialog double supplies the user's choices from a list set
// before each login, so a test must fill that list first when it expects a failure to be shown.
// The shell and device doubles record side effects, which tests clear before the step they
// measure.
class AccountManagerTest : public QueryServerTest {
protected:
    void SetUp() override {
        QueryServerTest::SetUp();
        IDeviceManager::registerInstance(&devices);
        account.reset(new AccountManager(manager.get()));
    }
    void TearDown() override {
        // Registration took a bare pointer, so it is withdrawn before the base fixture is torn
        // down.
        IDeviceManager::registerInstance(nullptr);
        QueryServerTest::TearDown();
    }
    // Gives one "email=... password=..." string per authenticate query, in the order recorded. A
    // field that was not sent becomes an empty string through value(0), so it shows up as a
    // mismatch and not as a bad index.
    QStringList authentications() const {
        QStringList result;
        for (const QJsonObject& r : queries()) {
            const QStringList f = AccountServerFixture::fields(r);
            if (f.contains("cmd=authenticate"))
                result << f.filter("email=").value(0) + " " + f.filter("password=").value(0);
        }
        return result;
    }

    ManagerDouble shell;
    ErrorDialogDouble dialog;
    std::unique_ptr<AccountManager> account;
};

TEST_F(AccountManagerTest, LoginsReturnOnlyAnAcceptedLoginAsZero) {
    const QString sent = "email=u+1@x.de password=pw";
    const struct {
        const char* what;
        QJsonObject authenticate; // the stand-in's behaviour
        QList<int> answers;        // the user's choices in the error dialog
        bool silent;
        int result;
        QStringList shown;
        QStringList sent;
        bool loggedIn;
        // One per answer that states a refusal: code 201 twice gives 2, while an answer that is no
        // XML clears nothing even after a retry.
        int cleared; // registrations cleared
    } rows[] = {
        {"accepted", {}, {}, false, ViewResultOk, {}, {sent}, true, 0},
        {"refused, Retry, then Ok", {{"result", "201"}}, {ViewResultRetry, ViewResultOk}, false, ViewResultCancel,
         {"FS201", "FS201"}, {sent, sent}, false, 2},
        {"refused, Back", {{"result", "201"}}, {ViewResultBack}, false, ViewResultBack, {"FS201"}, {sent}, false, 1},
        {"server gives no XML, Retry, Cancel", {{"notXml", true}}, {ViewResultRetry, ViewResultCancel}, false,
         ViewResultCancel, {"CG2009", "CG2009"}, {sent, sent}, false, 0},
        {"silent refusal", {{"result", "201"}}, {}, true, ViewResultCancel, {}, {sent}, false, 1},
        {"silent, no usable answer", {{"notXml", true}}, {}, true, ViewResultCancel, {}, {sent}, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        server.setCommand("authenticate", row.authenticate);
        server.clearRequests();
        dialog.shown.clear();
        dialog.answers = row.answers;
        devices.registrationsCleared = 0;
        // A new account for each row, because the first row leaves one signed in. The spy is
        // attached before login, since it counts only what is emitted after it exists.
        account.reset(new AccountManager(manager.get()));
        QSignalSpy initial(account.get(), &IAccountManager::initialLoginFinish_signal);
        EXPECT_EQ(account->login("u+1@x.de", "pw", row.silent), row.result);
        EXPECT_EQ(dialog.shown, row.shown);
        EXPECT_EQ(authentications(), row.sent);
        EXPECT_EQ(account->isLoggedIn(), row.loggedIn);
        EXPECT_EQ(devices.registrationsCleared, row.cleared);
        // Only a silent login emits this, exactly once, and it does so after a refusal too.
        EXPECT_EQ(initial.count(), row.silent ? 1 : 0);
        QString email;
        EXPECT_EQ(account->getEmail(email), row.loggedIn);
        EXPECT_EQ(email, row.loggedIn ? "u+1@x.de" : "");
    }
}

TEST_F(AccountManagerTest, EmptyCredentialsSendNothingAndChangeNothing) {
    ASSERT_EQ(account->login("u@x.de", "pw", false), ViewResultOk);
    server.clearRequests();
    shell.calls.clear();
    // ViewResultOk here does not mean that a login took place: with either credential empty
    // nothing is sent, and the earlier sign-in stays.
    EXPECT_EQ(account->login("", "pw", false), ViewResultOk);
    EXPECT_EQ(account->login("u@x.de", "", false), ViewResultOk);
    EXPECT_TRUE(authentications().isEmpty());
    EXPECT_TRUE(account->isLoggedIn());
    EXPECT_TRUE(shell.calls.isEmpty());
}

TEST_F(AccountManagerTest, TheLogoutActionFollowsTheAccount) {
    shell.calls.clear();
    ASSERT_EQ(account->login("u@x.de", "pw", false), ViewResultOk);
    EXPECT_EQ(shell.calls, QStringList({"logout disabled", "logout enabled"}));
    QString password;
    EXPECT_TRUE(account->getPassword(password));
    EXPECT_EQ(password, "pw");

    shell.calls.clear();
    EXPECT_TRUE(account->logout());
    EXPECT_FALSE(account->isLoggedIn());
    EXPECT_FALSE(account->getPassword(password));
    EXPECT_TRUE(password.isEmpty());
    EXPECT_EQ(shell.calls, QStringList({"logout disabled"}));
    // The requests were not cleared after the login, so the one counted is that login's own.
    EXPECT_TRUE(authentications().size() == 1); // the logout sends nothing
}

TEST_F(AccountManagerTest, ALoginWhileAnotherQueryRunsIsNeverAcceptedOnAnEarlierAnswer) {
    // An accepted login leaves an accepted AUTHENTICATE result behind.
    ASSERT_EQ(account->login("u@x.de", "pw", false), ViewResultOk);
    // The delay keeps this query running while the second login is tried.
    server.setCommand("addCustomer", QJsonObject{{"delay", 1}});
    ASSERT_TRUE(manager->startQuery(ADD_CUSTOMER));
    dialog.answers = {ViewResultCancel};
    EXPECT_EQ(account->login("other@x.de", "secret", false), ViewResultCancel);
    EXPECT_FALSE(account->isLoggedIn());
    EXPECT_EQ(dialog.shown, QStringList({"CG2009"}));
    // Let the running query end before the fixture goes.
    QSignalSpy finished(manager.get(), &IQueryManager::ServerReplyFinish_signal);
    EXPECT_TRUE(finished.wait(10000));
}

} // namespace
} // namespace ZorivanLorix

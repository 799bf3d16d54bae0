// What reaches the account server for every query: method, path, fields in order, encoding, headers,
// proxy, and what the log keeps of it.
#include <QJsonArray>
#include <QTest>

#include "gui/core/WindowsVersionName.h"
#include "tests/gui/server/QueryServerFixture.h"
#include "tests/support/gui/ApplicationProxyScope.h"

namespace ZorivanLorix {
namespace {

using Start = std::function<bool(QueryManager&)>;
using Extra = QMap<QString, QString>;

// Binds a query type and the caller's entries into a callable a table row can hold. Both are
// captured by value, since the entries are usually a temporary that is gone before the row is
// sent. The returned bool is that of startQuery, so run() turns a refused start into false and the
// row fails there.
Start general(ServerQueryType type, const Extra& extra = {}) {
    return [type, extra](QueryManager& m) { return m.startQuery(type, extra); };
}

// The constants hold name=value in decoded form, as AccountServerFixture::fields returns them. The
// plus, at sign and ampersand need encoding on the way: the same values stand in the raw body as
// a%2Bb%40x.de and p%26w. Address and password must stay those SetUp signs in with.
const QString kUser = QStringLiteral("email=a+b@x.de");
const QString kPassword = QStringLiteral("password=p&w");
// Matches the brand ZORIVAN and platform P5 that SetUp gives the device. Rows that speak for the
// program itself expect UPD_WIN and 3.5.1 instead, so the two kinds cannot be mixed up unnoticed.
const QString kClientType = QStringLiteral("clientType=ZORIVAN_P5");
const QString kClientVersion = QStringLiteral("clientVersion=7.6.0");
// The language token comes first and the country after the underscore: a token of "e n" gives "e
// n_GB" in the encoding test below.
const QString kLocale = QStringLiteral("locale=en_GB");
const QString kRegistration = QStringLiteral("registrationID=R1");

// Each row is compared as a whole list, so a missing, additional or moved field fails it. Rows
// built with general() go through startQuery; the rows with a lambda call the manager's own
// methods, whose fields can differ for the same cmd: registerDevice sends just the caller's
// entries after the account, while REGISTER_DEVICE adds client type, version and device data.
TEST_F(QueryServerTest, EveryQueryTypeSendsItsParametersInOrder) {
    const struct {
        const char* what;
        Start start;
        const char* method;
        const char* path;
        QStringList fields;
    } rows[] = {
        {"ADD_CUSTOMER",
         general(ADD_CUSTOMER),
         "POST",
         "/lorix/client",
         {"cmd=addCustomer", kUser, kPassword}},
        {"AUTHENTICATE",
         general(AUTHENTICATE, {{"email", "e@x.de"}, {"password", "pw"}}),
         "POST",
         "/lorix/client",
         {"cmd=authenticate", "email=e@x.de", "password=pw"}},
        {"CHECK_LATEST_MAP",
         general(CHECK_LATEST_MAP, {{"mapInfo", "m"}}),
         "POST",
         "/lorix/client",
         {"cmd=checkLatestMap", kUser, kPassword, kRegistration, kClientType, kClientVersion, "mapInfo=m"}},
        {"CHECK_MAP_VERSION",
         general(CHECK_MAP_VERSION),
         "POST",
         "/lorix/client",
         {"cmd=checkMapVersion", kClientType, kClientVersion}},
        {"GET_CLIENT_INFO",
         general(GET_CLIENT_INFO),
         "POST",
         "/lorix/client",
         {"cmd=getClientInfo", kClientType, kClientVersion}},
        {"GET_CONTENT_LIST",
         general(GET_CONTENT_LIST),
         "POST",
         "/lorix/client",
         {"cmd=getContentList", kUser, kPassword, kRegistration, kClientType, kClientVersion, kLocale}},
        {"GET_CONTENT_URL",
         general(GET_CONTENT_URL),
         "POST",
         "/lorix/client",
         {"cmd=getContentURL", kUser, kPassword, kRegistration}},
        {"GET_FTP_UPLOAD_URL",
         general(GET_FTP_UPLOAD_URL),
         "POST",
         "/lorix/client",
         {"cmd=getFtpUploadURL", kUser, kPassword, kRegistration}},
        {"GET_REGISTRATION_LIST",
         general(GET_REGISTRATION_LIST),
         "POST",
         "/lorix/client",
         {"cmd=getRegistrationList", kUser, kPassword, kClientType, kClientVersion}},
        {"GET_SOFTWARE_VERSION",
         general(GET_SOFTWARE_VERSION),
         "POST",
         "/lorix/client",
         {"cmd=getSoftwareVersion", "clientType=UPD_WIN", "clientVersion=3.5.1", kLocale}},
        {"GET_SOFTWARE_VERSION2",
         general(GET_SOFTWARE_VERSION2),
         "POST",
         "/lorix/client",
         {"cmd=getSoftwareVersion2", kUser, kPassword, kClientType, kClientVersion, kLocale}},
        {"REGISTER_ADDITIONAL_CONTENT",
         general(REGISTER_ADDITIONAL_CONTENT),
         "POST",
         "/lorix/client",
         {"cmd=registerAdditionalContent", kUser, kPassword}},
        {"REGISTER_DEVICE",
         general(REGISTER_DEVICE),
         "POST",
         "/lorix/client",
         {"cmd=registerDevice", kUser, kPassword, kClientType, kClientVersion, "deviceUID=UID-1",
          "hardwareID=HW 1", "gpsTimestamp=1234"}},
        {"UPDATE_LATEST_MAP",
         general(UPDATE_LATEST_MAP),
         "POST",
         "/lorix/client",
         {"cmd=updateLatestMap", kUser, kPassword, kRegistration, kClientType, kClientVersion}},
        {"UPDATE_REGISTRATION",
         general(UPDATE_REGISTRATION, {{"name", "New name"}}),
         "POST",
         "/lorix/client",
         {"cmd=updateRegistration", kUser, kPassword, kRegistration, kClientVersion, "deviceUID=UID-1",
          "hardwareID=HW 1", "name=New name"}},
        {"UPGRADE_PRODUCT",
         general(UPGRADE_PRODUCT),
         "POST",
         "/lorix/client",
         {"cmd=upgradeProduct", kUser, kPassword, kRegistration, "name=My car_upgrade", "hardwareID=HW 1"}},
        {"RESOLVE_SITE", general(RESOLVE_SITE), "GET", "/resolveSite", {kLocale}},
        {"GET_CONTENT_CARD_URL",
         general(GET_CONTENT_CARD_URL),
         "GET",
         "/resolveSite",
         {kLocale, "path=/cards/p1"}},
        {"GET_DRF_PACKAGE_FOR_REGISTRATION",
         general(GET_DRF_PACKAGE_FOR_REGISTRATION),
         "POST",
         "/lorix/client",
         {"cmd=getDRFPackageForRegistration", kUser, kPassword, kLocale}},
        {"NOTIFY_CLIENT_EVENT",
         general(NOTIFY_CLIENT_EVENT, {{"eventKey", "LORIX_GUI"}, {"resultCode", "CG2008"}}),
         "POST",
         "/lorix/client",
         {"cmd=notifyClientEvent", kUser, kPassword, "version=3.5.1", "buildNumber=26",
          "platform=" + windowsVersionName(), "eventKey=LORIX_GUI", "resultCode=CG2008"}},
        {"getRegistrationList without filters",
         [](QueryManager& m) { return m.getRegistrationList("_", "", false); },
         "POST",
         "/lorix/client",
         {"cmd=getRegistrationList", kUser, kPassword}},
        {"getRegistrationList with filters",
         [](QueryManager& m) { return m.getRegistrationList("ZORIVAN_P5", "7.6.0", true); },
         "POST",
         "/lorix/client",
         {"cmd=getRegistrationList", kUser, kPassword, "appendDrfInfo=true", kClientType, kClientVersion}},
        {"getClientInfo of the program",
         [](QueryManager& m) { return m.getClientInfo(); },
         "POST",
         "/lorix/client",
         {"cmd=getClientInfo", "clientType=UPD_WIN", "clientVersion=3.5.1"}},
        {"getClientInfo with empty texts",
         [](QueryManager& m) { return m.getClientInfo("", ""); },
         "POST",
         "/lorix/client",
         {"cmd=getClientInfo", "clientType=", "clientVersion="}},
        {"registerDevice",
         [](QueryManager& m) {
             // Written with name first but expected with mapInfo first: the caller's entries go
             // out in key order, not in the order they are listed.
             return m.registerDevice({{"name", "N"}, {"mapInfo", "M"}});
         },
         "POST",
         "/lorix/client",
         {"cmd=registerDevice", kUser, kPassword, "mapInfo=M", "name=N"}},
        {"getDeviceInformation",
         [](QueryManager& m) { return m.getDeviceInformation("ZORIVAN_P5"); },
         "POST",
         "/lorix/client",
         {"cmd=getDeviceInformation", kClientType, "locale=en"}},
    };
    // The asserts on start and count guard the sent[0] below them, and a failed one ends the test,
    // leaving the later rows unsent. The expectations after them let the loop go on, which is why
    // each message names its row.
    for (const auto& row : rows) {
        // Without this the count of one below would include the requests of earlier rows.
        server.clearRequests();
        ASSERT_TRUE(run(row.start)) << row.what;
        // Takes the unfiltered list, because queries() would leave out the request of the
        // NOTIFY_CLIENT_EVENT row. It also means that an event sent beside a query breaks the
        // count of one.
        const QList<QJsonObject> sent = server.requests();
        ASSERT_EQ(sent.size(), 1) << row.what;
        EXPECT_EQ(sent[0].value("method").toString(), QLatin1String(row.method)) << row.what;
        EXPECT_EQ(sent[0].value("path").toString(), QLatin1String(row.path)) << row.what;
        EXPECT_EQ(AccountServerFixture::fields(sent[0]), row.fields) << row.what;
        // Carries the same version and build as the client event's own fields, version=3.5.1 and
        // buildNumber=26.
        EXPECT_EQ(AccountServerFixture::header(sent[0], "User-Agent"), "ZORIVAN Lorix 3.5.1_build.26")
            << row.what;
        // Expected of the GET rows too, although their parameters travel in the address and not in
        // a form body.
        EXPECT_EQ(AccountServerFixture::header(sent[0], "Content-Type"), "application/x-www-form-urlencoded")
            << row.what;
    }
}

// Every builder whose query carries the account: the signed-in account's e-mail and password while
// signed in; both present and empty once nobody is (after a logout, after a refused sign-in), and a
// client event then carries neither. The sign-in itself carries what was typed, as the caller's entries.
TEST_F(QueryServerTest, EveryQueryThatCarriesTheAccountCarriesTheSignedInOne) {
    // A query that gains or loses kUser and kPassword in the table above has to be added or
    // removed here as well. AUTHENTICATE is left out because its credentials are the caller's
    // entries and do not follow the sign-in state.
    const struct {
        const char* what;
        Start start;
    } rows[] = {
        {"ADD_CUSTOMER", general(ADD_CUSTOMER)},
        {"CHECK_LATEST_MAP", general(CHECK_LATEST_MAP, {{"mapInfo", "m"}})},
        {"GET_CONTENT_LIST", general(GET_CONTENT_LIST)},
        {"GET_CONTENT_URL", general(GET_CONTENT_URL)},
        {"GET_FTP_UPLOAD_URL", general(GET_FTP_UPLOAD_URL)},
        {"GET_REGISTRATION_LIST", general(GET_REGISTRATION_LIST)},
        {"getRegistrationList",
         [](QueryManager& m) { return m.getRegistrationList("ZORIVAN_P5", "7.6.0", true); }},
        {"GET_SOFTWARE_VERSION2", general(GET_SOFTWARE_VERSION2)},
        {"REGISTER_ADDITIONAL_CONTENT", general(REGISTER_ADDITIONAL_CONTENT)},
        {"REGISTER_DEVICE", general(REGISTER_DEVICE)},
        {"registerDevice",
         [](QueryManager& m) {
             return m.registerDevice({{"name", "N"}});
         }},
        {"UPDATE_LATEST_MAP", general(UPDATE_LATEST_MAP, {{"mapInfo", "m"}, {"mapVersion", "2012.2"}})},
        {"UPDATE_REGISTRATION", general(UPDATE_REGISTRATION, {{"name", "Car"}})},
        {"UPGRADE_PRODUCT", general(UPGRADE_PRODUCT)},
        {"GET_DRF_PACKAGE_FOR_REGISTRATION", general(GET_DRF_PACKAGE_FOR_REGISTRATION)},
        {"NOTIFY_CLIENT_EVENT",
         general(NOTIFY_CLIENT_EVENT, {{"eventKey", "LORIX_GUI"}, {"resultCode", "CG2008"}})},
    };
    const auto credentials = [](const QJsonObject& request) {
        return AccountServerFixture::field(request, "email") + QLatin1Char('|') +
               AccountServerFixture::field(request, "password");
    };
    // Sends every row in the current sign-in state, which the caller must have set up before. A
    // failed assert inside returns from this lambda and not from the test, so the states after it
    // are still tried; the state's name in each message tells them apart.
    const auto sendAll = [&](const char* state, const QString& expected, const QString& expectedEvent) {
        for (const auto& row : rows) {
            server.clearRequests();
            ASSERT_TRUE(run(row.start)) << state << ": " << row.what;
            const QList<QJsonObject> sent = server.requests();
            ASSERT_EQ(sent.size(), 1) << state << ": " << row.what;
            // The row's label decides which expectation applies, so renaming that label would hold
            // the event to the wrong one. QLatin1String compares the texts, where comparing the
            // two char pointers would not.
            const bool event = QLatin1String(row.what) == QLatin1String("NOTIFY_CLIENT_EVENT");
            // Converted to std::string so that a failure prints both sides as readable text.
            EXPECT_EQ(credentials(sent[0]).toStdString(), (event ? expectedEvent : expected).toStdString())
                << state << ": " << row.what;
        }
    };
    // What credentials() yields when neither field was sent, which is expected of the client event
    // alone once nobody is signed in.
    const QString absent =
        AccountServerFixture::kAbsentField + QLatin1Char('|') + AccountServerFixture::kAbsentField;
    sendAll("signed in", QStringLiteral("a+b@x.de|p&w"), QStringLiteral("a+b@x.de|p&w"));
    accounts->logout();
    sendAll("signed out", QStringLiteral("|"), absent);

    // A refused sign-in (silent: no dialog) sends what was typed and leaves nobody signed in.
    server.clearRequests();
    // The password is not the one SetUp gives this account, hence the refusal. The requests are
    // cleared just before because the last row of sendAll is a client event: left in place, it
    // would satisfy the wait for one event below before the refusal's own had arrived.
    EXPECT_NE(accounts->login(QStringLiteral("a+b@x.de"), QStringLiteral("wrong"), true), 0);
    // (The refusal's own client event goes out beside it, without the login waiting for it.)
    ASSERT_TRUE(QTest::qWaitFor([this]() { return events().size() == 1; }, 20000));
    // queries() leaves the client event out, so it does not matter which of the two requests
    // arrived first.
    ASSERT_EQ(queries().size(), 1);
    EXPECT_EQ(AccountServerFixture::fields(queries()[0]),
              QStringList({"cmd=authenticate", "email=a+b@x.de", "password=wrong"}));
    // Nobody was signed in before the attempt either, so this and the sends below show that the
    // typed address and password are not kept.
    EXPECT_FALSE(accounts->isLoggedIn());
    sendAll("after a refused sign-in", QStringLiteral("|"), absent);

    // Signed in again: the account's own once more.
    ASSERT_EQ(accounts->login(QStringLiteral("a+b@x.de"), QStringLiteral("p&w"), true), 0);
    // Shows that neither the logout nor the refusal leaves the manager stuck with empty
    // credentials.
    sendAll("signed in again", QStringLiteral("a+b@x.de|p&w"), QStringLiteral("a+b@x.de|p&w"));
}

// Compares the raw body, since decoded fields would hide how the values were encoded. The caller's
// email does not replace the account's: it follows as a second field, sorted between alpha and
// zeta.
TEST_F(QueryServerTest, ValuesArePercentEncodedAndTheCallersEntriesFollowInKeyOrder) {
    // Names the protocol does not know, to see their order: the stand-in refuses them.
    server.expectProtocolErrors();
    // The two bytes are the UTF-8 form of a single letter, a with diaeresis, and go out as %C3%A4.
    // The space in "1 2" becomes %20 and not a plus, while the plus in the account's address
    // becomes %2B, as a bare plus in form data reads as a space.
    ASSERT_TRUE(run(CHECK_LATEST_MAP, {{"zeta", "1 2"}, {"email", "second@x.de"}, {"alpha", "\xc3\xa4"}}));
    const QJsonObject sent = queries().last();
    EXPECT_EQ(sent.value("body").toString(),
              "cmd=checkLatestMap&email=a%2Bb%40x.de&password=p%26w&registrationID=R1&clientType=ZORIVAN_P5"
              "&clientVersion=7.6.0&alpha=%C3%A4&email=second%40x.de&zeta=1%202");

    // A site query carries its parameters in the address, encoded the same way.
    settings.user.languageToken = QStringLiteral("e n");
    // The token was changed after the manager had been set up, so the query has to read the
    // setting when it starts and not keep an earlier copy.
    ASSERT_TRUE(run(RESOLVE_SITE));
    EXPECT_EQ(queries().last().value("query").toString(), "locale=e%20n_GB");
}

TEST_F(QueryServerTest, AClientEventsFileNameIsBase64UnlessItIsFeedback) {
    ASSERT_TRUE(run(NOTIFY_CLIENT_EVENT, {{"eventKey", "LORIX_GUI"},
                                          {"fileName", "?"
                                                       "?>>"},
                                          {"resultCode", "CG2040"}}));
    // Checks just the end of the body, which leaves out the fields before it, among them the
    // platform that depends on the machine.
    EXPECT_TRUE(events().last().value("body").toString().endsWith(
        "&eventKey=LORIX_GUI&fileName=Pz8+Pg==&resultCode=CG2040"));
    ASSERT_TRUE(run(NOTIFY_CLIENT_EVENT, {{"eventKey", "USER_FEEDBACK"},
                                          {"fileName", "?"
                                                       "?>> a"},
                                          {"resultCode", "UF1000"},
                                          {"resultText", "a@b"}}));
    EXPECT_TRUE(events().last().value("body").toString().endsWith(
        "&fileName=%3F%3F%3E%3E%20a&resultCode=UF1000&resultText=a%40b"));

    // Nobody signed in: no credentials at all.
    accounts->logout();
    ASSERT_TRUE(run(NOTIFY_CLIENT_EVENT, {{"eventKey", "LORIX_GUI"}, {"resultCode", "CG2040"}}));
    // Compares names only, since the platform's value varies. Email and password must be missing
    // altogether; an empty value would still show its name here.
    EXPECT_EQ(AccountServerFixture::fieldNames(events().last()),
              QStringList({"cmd", "version", "buildNumber", "platform", "eventKey", "resultCode"}));
}

// The user's proxy needs host and port; without either, the application's default proxy (the system's
// configuration) carries the query. The stand-in doubles as the proxy: a request it receives in absolute
// form went through it.
TEST_F(QueryServerTest, TheUsersProxyNeedsHostAndPortAndOtherwiseTheDefaultApplies) {
    const QString address = QStringLiteral("http://account.lorix.invalid/lorix/client");
    const QString standIn = QString::number(server.port());
    const struct {
        const char* what;
        const char* host;
        QString port;
        bool defaultIsTheStandIn; // else the default is no proxy
        bool throughTheStandIn;
    } cases[] = {
        {"the user's proxy", "127.0.0.1", standIn, false, true},
        {"host without port: the default", "proxy.lorix.invalid", QString(), true, true},
        {"port without host: the default", "", QStringLiteral("3128"), true, true},
        {"none set up: the default", "", QString(), true, true},
        {"none set up and no default: direct", "", QString(), false, false},
    };
    settings.urls.clientInterface = address;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Lives for one pass of the loop, so each case sets its own default. It has to be in place
        // before the query starts.
        ApplicationProxyScope application(c.defaultIsTheStandIn
                                              ? ApplicationProxyScope::httpOnLoopback(quint16(server.port()))
                                              : QNetworkProxy(QNetworkProxy::NoProxy));
        // Host and port are both set in every case, even to empty, so that none inherits a half
        // from the case before.
        settings.user.proxy.host = QLatin1String(c.host);
        settings.user.proxy.port = c.port;
        server.clearRequests();
        // True in the direct case as well: run() reports only whether the query was started, and a
        // connection that fails shows later, in the getter.
        ASSERT_TRUE(run(ADD_CUSTOMER));
        if (c.throughTheStandIn) {
            ASSERT_EQ(queries().size(), 1);
            // A proxy gets the full address as the request target, where a server asked directly
            // gets just the path.
            EXPECT_EQ(queries().last().value("target").toString(), address);
        } else {
            // The name does not resolve: nothing arrives anywhere.
            EXPECT_TRUE(queries().isEmpty());
            QString code;
            // The exceptions are thrown as boost::shared_ptr, so the expected type is the pointer
            // and not the class itself.
            EXPECT_THROW(manager->getAddCustomerResult(code), boost::shared_ptr<ConnectionLostException>);
        }
    }
}

// Both passwords contain an ampersand, which would end the value early if it were masked or sent
// unencoded. A post is logged as address, question mark and body, although its parameters do not
// travel in the address.
TEST_F(QueryServerTest, TheLogShowsEveryParameterButNoPassword) {
    ASSERT_TRUE(run(AUTHENTICATE, {{"email", "e@x.de"}, {"password", "Secret&1"}}));
    ASSERT_TRUE(run(ADD_CUSTOMER));
    ASSERT_TRUE(run(RESOLVE_SITE));
    const QStringList entries = log.entries();
    // Everything but the password stays as it was encoded for sending, and the three asterisks are
    // the same for passwords of different length.
    EXPECT_TRUE(entries.contains("Send post request " + server.clientAddress() +
                                 "?cmd=authenticate&email=e%40x.de&password=***"));
    EXPECT_TRUE(entries.contains("Send post request " + server.clientAddress() +
                                 "?cmd=addCustomer&email=a%2Bb%40x.de&password=***"));
    EXPECT_TRUE(entries.contains("Send request " + server.siteQueryAddress() + "?locale=en_GB"));
    // Goes through all entries and not just the three above, so a password written by some other
    // message is found too.
    for (const QString& entry : entries) {
        EXPECT_FALSE(entry.contains("Secret")) << entry.toStdString();
        // The account's password p&w in the form it has in the request body.
        EXPECT_FALSE(entry.contains("p%26w")) << entry.toStdString();
    }
}

} // namespace
} // namespace ZorivanLorix

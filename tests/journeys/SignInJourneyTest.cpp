// The sign-in: from the welcome page of a finished first start the user opens the login page with the
// account button, types the e-mail and password of an account the server knows, ticks "save" and signs
// in; the server is asked with the typed fields and the settings file keeps the account. After an
// orderly exit, which removed the device safely, the user plugs the device in again and the next start
// signs in by itself, before it asks the server about the device.
#include "tests/journeys/Journey.h"

namespace ZorivanLorix {
namespace {

// The account of the demo scenario.
const QString kEmail = QStringLiteral("demo@example.com");
const QString kPassword = QStringLiteral("demo1234");
// From the password past the options to the save box, ticked, and sign in.
const char* const kSaveAndSignIn = "Tab Tab space Return";

// The first query at or after `from` that asks about the demo's device: each names its type.
qsizetype firstDeviceQuery(const QList<QJsonObject>& requests, qsizetype from) {
    for (qsizetype i = from; i < requests.size(); ++i) {
        if (JourneyWorld::field(requests[i], QStringLiteral("clientType")) == QStringLiteral("ZORIVAN_NX4"))
            return i;
    }
    return -1;
}

using SignInJourney = Journey;

TEST_F(SignInJourney, TheAccountButtonSignsInWithSaveAndTheNextStartSignsInByItself) {
    start();
    ASSERT_NO_FATAL_FAILURE(reach("ZorivanLorix::WelcomeView"));
    ASSERT_NO_FATAL_FAILURE(clickUntilShown(places::accountButton, "ZorivanLorix::LoginView", QStringLiteral("login")));
    ASSERT_TRUE(program->type(kEmail));
    ASSERT_TRUE(program->key(QStringLiteral("Tab")));
    ASSERT_TRUE(program->type(kPassword));
    ASSERT_TRUE(program->key(QString::fromLatin1(kSaveAndSignIn)));

    QJsonObject login;
    ASSERT_TRUE(pollUntil([&] {
        for (const QJsonObject& request : world.requests()) {
            if (JourneyWorld::nameOf(request) == QStringLiteral("authenticate"))
                login = request;
        }
        return !login.isEmpty();
    }, kJourneyPatienceMs)) << world.requestNames().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(JourneyWorld::field(login, QStringLiteral("email")), kEmail);
    EXPECT_EQ(JourneyWorld::field(login, QStringLiteral("password")), kPassword);
    EXPECT_TRUE(pollUntil([&] {
        return world.read(world.userSettingsPath()).contains("<user>" + kEmail.toUtf8().toBase64() + "</user>");
    }, kJourneyPatienceMs)) << world.read(world.userSettingsPath()).constData();
    exitAsAUser();

    const qsizetype before = world.requests().size();
    world.plugDevicesInAgain();
    start();
    ASSERT_NO_FATAL_FAILURE(reach("ZorivanLorix::WelcomeView"));
    QList<QJsonObject> requests;
    ASSERT_TRUE(pollUntil([&] {
        requests = world.requests();
        return firstDeviceQuery(requests, before) >= 0;
    }, kJourneyPatienceMs)) << world.requestNames().join(QLatin1Char(' ')).toStdString();
    qsizetype signIn = -1;
    for (qsizetype i = before; i < requests.size() && signIn < 0; ++i) {
        if (JourneyWorld::nameOf(requests[i]) == QStringLiteral("authenticate"))
            signIn = i;
    }
    ASSERT_GE(signIn, 0) << world.requestNames().join(QLatin1Char(' ')).toStdString();
    EXPECT_LT(signIn, firstDeviceQuery(requests, before)) << world.requestNames().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(JourneyWorld::field(requests[signIn], QStringLiteral("email")), kEmail);
    EXPECT_EQ(JourneyWorld::field(requests[signIn], QStringLiteral("password")), kPassword);
    EXPECT_FALSE(pagesSinceLastAction().contains(QStringLiteral("ZorivanLorix::LoginView")));
    exitAsAUser();
}

} // namespace
} // namespace ZorivanLorix

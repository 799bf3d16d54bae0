// The first start from an empty home: the user picks North American English on the language list,
// agrees to the data transmission, saves the first-start settings, cancels the sign-in and lands on
// the welcome page; the settings file holds the choices and the stand-in account server was asked for
// the program version, then the site, then the shop page. The user then leaves by File › Exit.
#include "tests/journeys/Journey.h"

namespace ZorivanLorix {
namespace {

// The language list: three entries a row in the order of the names; North American English is the
// 13th, the first of the fifth row, reached from the first entry with four steps down.
const char* const kToNorthAmericanEnglish = "Down Down Down Down Return";
// From the login page's e-mail field past the password, the options and the save box to Cancel.
const char* const kLoginCancel = "Tab Tab Tab Tab space";

using FirstStartJourney = Journey;

TEST_F(FirstStartJourney, LanguageConsentSettingsNoSignInAndTheWelcomePage) {
    world.emptyHome();
    start();
    pressOn("ZorivanLorix::LanguageSelectionView", QString::fromLatin1(kToNorthAmericanEnglish),
            QStringLiteral("first-start"));
    pressOn("ZorivanLorix::DataTransmissionConfirmationView", QStringLiteral("space"),
            QStringLiteral("consent"));
    pressOn("ZorivanLorix::SettingsView", QStringLiteral("space"), QStringLiteral("settings"));
    pressOn("ZorivanLorix::LoginView", QString::fromLatin1(kLoginCancel), QStringLiteral("login"));

    const QByteArray settings = world.read(world.userSettingsPath());
    for (const char* element : {"<code>0</code>", "<language>21</language>", "<country>US</country>",
                                "<enableFiletransfer>true</enableFiletransfer>"})
        EXPECT_TRUE(settings.contains(element)) << element << "\n" << settings.constData();

    // The version, then the site, then the shop page the site named.
    QStringList names;
    qsizetype version = -1;
    qsizetype site = -1;
    qsizetype shop = -1;
    EXPECT_TRUE(pollUntil([&] {
        names = world.requestNames();
        version = names.indexOf(QStringLiteral("getSoftwareVersion"));
        site = names.indexOf(QStringLiteral("/resolveSite"));
        shop = -1;
        for (qsizetype i = site + 1; site >= 0 && i < names.size() && shop < 0; ++i) {
            if (names[i].contains(QLatin1String("/lorix/")) && names[i].endsWith(QLatin1String(".html")))
                shop = i;
        }
        return shop >= 0;
    }, kJourneyPatienceMs));
    EXPECT_EQ(version, 0) << names.join(QLatin1Char(' ')).toStdString();
    EXPECT_GT(site, version) << names.join(QLatin1Char(' ')).toStdString();
    EXPECT_GT(shop, site) << names.join(QLatin1Char(' ')).toStdString();

    // Back on the welcome page the first-start pages lay over: nothing but the wait shows after Cancel.
    for (const QString& page : pagesSinceLastAction())
        EXPECT_EQ(page.toStdString(), "ZorivanLorix::WaitView");
    picture(QStringLiteral("welcome"));
    EXPECT_EQ(program->log().count("Server exception created"), 0) << program->log().constData();
    exitAsAUser();
}

} // namespace
} // namespace ZorivanLorix

// Contacts from the web account: the user opens File › Import Contacts, picks the web account, types its
// e-mail address and password, confirms what was found and lands on the result page. The device's
// contacts file then holds the imported contacts beside the lines it had, one line per address, sorted by
// name, and an imported contact replaces the device's line of the same name. The web account services saw
// one sign-in and the contacts feed with the account's token. The user then leaves by File › Exit.
#include "tests/journeys/Journey.h"
#include "tests/support/gui/SimulatedDevice.h"

namespace ZorivanLorix {
namespace {

// The account of examples/demo-contacts.json, the web account services' scenario of the world.
const char* const kWebEmail = "anna@example.com";
const char* const kWebPassword = "secret";

using ContactsJourney = Journey;

TEST_F(ContactsJourney, TheWebAccountsContactsJoinTheDevicesOwnSortedByName) {
    const QString contactsFile = world.path(QStringLiteral("device/internal/ZORIVAN/Contacts/contacts.txt"));
    writeDriveFile(contactsFile, ("\xEF\xBB\xBF[Lorix imported contacts]\n" + contactsFileLine("Zoe", "York") +
                                  "\n" + contactsFileLine("Ann Archer - Home", "Hull") + "\n" +
                                  contactsFileLine("Abe", "Bath") + "\n")
                                     .toUtf8());
    start();
    reach("ZorivanLorix::WelcomeView");

    chooseFromFileMenu(places::importContactsItem, "ZorivanLorix::SyncApplicationsList");
    ASSERT_TRUE(click(places::webAccountRow));
    ASSERT_TRUE(pollUntil([&] { return program->log().contains("Google Mail/Contacts selected"); }));
    ASSERT_TRUE(click(places::webAccountEmail));
    ASSERT_TRUE(program->type(QString::fromLatin1(kWebEmail)));
    ASSERT_TRUE(click(places::webAccountPassword));
    ASSERT_TRUE(program->type(QString::fromLatin1(kWebPassword)));
    markAction();
    ASSERT_TRUE(click(places::sourceListNext));

    reach("ZorivanLorix::SyncConfirmationView");
    picture(QStringLiteral("contacts-confirmation"));
    markAction();
    ASSERT_TRUE(click(places::syncConfirmationNext));
    reach("GeneralPurposeInformationView");
    picture(QStringLiteral("contacts-result"));

    // Carl Cole has no address and stays behind; the device's Ann Archer line gives way to the imported one.
    EXPECT_EQ(contactNamesIn(world.read(contactsFile)),
              (QStringList{"Abe@Bath", "Ann Archer - Home@Leeds", "Ann Archer - Work@Berlin", "Bob Baker - Office@Paris",
                           "Zoe@York"}));
    QStringList paths;
    for (const QJsonObject& request : world.requests(QStringLiteral("server/contacts-requests.jsonl")))
        paths << request.value(QStringLiteral("path")).toString();
    EXPECT_EQ(paths.filter(QStringLiteral("/accounts/ClientLogin")).size(), 1) << paths.join(u' ').toStdString();
    EXPECT_EQ(paths.filter(QStringLiteral("/m8/feeds/contacts/")).size(), 1) << paths.join(u' ').toStdString();
    // The password travelled in the sign-in's form, never into the program's log.
    EXPECT_FALSE(program->log().contains(kWebPassword));

    markAction();
    ASSERT_TRUE(click(places::resultLeftButton));
    reach("ZorivanLorix::WelcomeView");
    EXPECT_EQ(program->log().count("exception created"), 0) << program->log().constData();
    exitAsAUser();
}

} // namespace
} // namespace ZorivanLorix

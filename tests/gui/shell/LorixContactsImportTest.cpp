// The real Lorix program, with its own composition, on a private X server against the stand-in account
// server, the stand-in web account services and a simulated device with contacts of its own: the user
// opens "Import Contacts", picks the web account, types e-mail and password, confirms, and the imported
// contacts reach the device's contacts file beside its own lines, sorted by name; the result page leads
// back to the welcome page.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "tests/support/gui/AccountServerFixture.h"
#include "tests/support/gui/ContactsWizardPlaces.h"
#include "tests/support/gui/GoogleServicesFixture.h"
#include "tests/support/gui/RealLorixProgram.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/SimulatedDevice.h"
#include "tests/support/gui/SimulatedDrives.h"

namespace ZorivanLorix {
namespace {

// The File menu's title on the main window (its own coordinates).
const QPoint kFileMenu(19, 9);

QJsonObject contactsScenario() {
    const auto address = [](const char* rel, const char* label, const char* formatted) {
        QJsonObject a{{"formatted", formatted}};
        if (*rel)
            a["rel"] = rel;
        if (*label)
            a["label"] = label;
        return a;
    };
    const auto place = [](const char* street, const char* city, const char* country, const char* iso2) {
        return QJsonObject{{"street", street}, {"city", city}, {"country", country}, {"countryShort", iso2}};
    };
    return QJsonObject{
        {"contacts",
         QJsonObject{
             {GoogleServicesFixture::kEmail,
              QJsonArray{QJsonObject{{"name", "Ann"},
                                     {"addresses", QJsonArray{address("home", "", "1 Hill Road, Leeds"),
                                                              address("work", "", "2 Main Street, Berlin")}}},
                         QJsonObject{{"name", "Bob"},
                                     {"addresses", QJsonArray{address("", "Office", "3 Quay, Paris")}}}}}}},
        {"geocode", QJsonObject{{"1 Hill Road, Leeds", place("Hill Road", "Leeds", "United Kingdom", "GB")},
                                {"2 Main Street, Berlin", place("Main Street", "Berlin", "Germany", "DE")},
                                {"3 Quay, Paris", place("Quay", "Paris", "France", "FR")}}}};
}

class LorixContactsImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        ASSERT_TRUE(services.running());
        ASSERT_FALSE(x.display().isEmpty()) << "no X server for the program";
        server.setScenario(QJsonObject{{QStringLiteral("getSoftwareVersion"), serverResult("103")},
                                       {QStringLiteral("getSoftwareVersion2"), serverResult("103")}});
        services.setScenario(contactsScenario());
        fillProgramTree(tree, server.port());
        // The web account services of this machine's stand-in, beside the account server's addresses.
        const QByteArray services = this->services.address().toUtf8();
        QByteArray appXml = tree.read(QStringLiteral("etc/Lorix/app.xml"));
        appXml.replace("</URIs>", "<googleLogin>" + services + "</googleLogin><googleContacts>" + services +
                                      "</googleContacts><googleGeocode>" + services +
                                      "</googleGeocode></URIs>");
        tree.write(QStringLiteral("etc/Lorix/app.xml"), appXml);
        drives.reset(new SimulatedDrives(tree));
        ignoreOtherPrograms(tree);
        installDevice(drives->internal());
        contactsFile = drives->internal() + QStringLiteral("/ZORIVAN/Contacts/contacts.txt");
        writeDriveFile(contactsFile,
                       ("\xEF\xBB\xBF[Lorix imported contacts]\n" + contactsFileLine("Zoe", "York") + "\n" +
                        contactsFileLine("Ann - Home", "Hull") + "\n")
                           .toUtf8());
    }
    QByteArray deviceFile() const {
        QFile file(contactsFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    XServer x;
    AccountServerFixture server;
    GoogleServicesFixture services;
    SettingsTestTree tree;
    std::unique_ptr<SimulatedDrives> drives;
    QString contactsFile;
};

TEST_F(LorixContactsImportTest, TheWebAccountsContactsReachTheDeviceBesideItsOwn) {
    Program program(tree, x.display());
    ASSERT_TRUE(program.waitForLog("ZorivanLorix::WelcomeView shown")) << program.log().toStdString();
    ASSERT_TRUE(program.focusMainWindow());
    const auto click = [&program](const QPoint& point) {
        return program.clickAt(point.x(), point.y());
    };

    // The menu's pop-up is no window of the program's own to wait for: the choice is made again until
    // the page is there (a click that finds no menu lands on the logo, and one on an open menu's title
    // closes it for the next round).
    ASSERT_TRUE(waitUntil([&] {
        if (program.count("ZorivanLorix::SyncApplicationsList shown") > 0)
            return true;
        click(kFileMenu);
        click(kImportContactsItem);
        return program.waitForLog("ZorivanLorix::SyncApplicationsList shown", 0, 3000);
    })) << program.log().toStdString();

    ASSERT_TRUE(click(kWebAccountRow));
    ASSERT_TRUE(program.waitForLog("Google Mail/Contacts selected")) << program.log().toStdString();
    ASSERT_TRUE(click(kEmailEdit));
    ASSERT_TRUE(program.type(GoogleServicesFixture::kEmail));
    ASSERT_TRUE(click(kPasswordEdit));
    ASSERT_TRUE(program.type(GoogleServicesFixture::kPassword));
    ASSERT_TRUE(click(kSourceListNext));
    ASSERT_TRUE(program.waitForLog("ZorivanLorix::SyncConfirmationView shown"))
        << program.log().toStdString();

    ASSERT_TRUE(click(kConfirmationNext));
    ASSERT_TRUE(program.waitForLog("GeneralPurposeInformationView shown")) << program.log().toStdString();
    EXPECT_EQ(contactNamesIn(deviceFile()),
              (QStringList{"Ann - Home@Leeds", "Ann - Work@Berlin", "Bob - Office@Paris", "Zoe@York"}));
    // The password went in the sign-in's form, never into the program's log.
    EXPECT_EQ(services.requestsTo(QStringLiteral("/accounts/")).size(), 1);
    EXPECT_FALSE(program.log().contains(GoogleServicesFixture::kPassword.toUtf8()));

    const int welcomes = program.count("ZorivanLorix::WelcomeView shown");
    ASSERT_TRUE(click(kResultDone));
    EXPECT_TRUE(program.waitForLog("ZorivanLorix::WelcomeView shown", welcomes))
        << program.log().toStdString();
    EXPECT_EQ(program.count("exception created"), 0) << program.log().toStdString();
}

} // namespace
} // namespace ZorivanLorix

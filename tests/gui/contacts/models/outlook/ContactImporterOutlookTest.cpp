// The address book import through the stand-in automation interface: the walk over the store's
// contact folders on the worker thread, up to three contacts per entry, the counts and the user name,
// and each failure with its code.
#include <gtest/gtest.h>

#include <QThread>
#include <functional>
#include <memory>

#include "gui/contacts/models/ContactImporterOutlook.h"
#include "gui/errors/Exceptions.h"
#include "tests/gui/contacts/models/ImporterTesting.h"
#include "tests/gui/contacts/models/outlook/AutomationStandIn.h"
#include "tests/support/gui/RecordingGuiLogger.h"
#include "tests/support/gui/ServerPeersDouble.h"

namespace ZorivanLorix {
namespace {

class ContactImporterOutlookTest : public ::testing::Test {
protected:
    // Runs one import on the fixture text as the wizard does (from the GUI thread).
    void import(const QByteArray& fixture) {
        ASSERT_TRUE(standIn->loadText(fixture));
        runImport();
    }
    void runImport() {
        importer.reset(new ContactImporterOutlook(ProgramPeers{nullptr, nullptr, &settings}, *standIn));
        importer->startImport(boost::shared_ptr<SyncDataModel>(new SyncDataModel));
        EXPECT_TRUE(importer->isFinished());
        EXPECT_TRUE(standIn->refusals().isEmpty()) << standIn->refusals().join(',').toStdString();
    }
    // A store whose default contacts folder holds the given entries.
    static QByteArray storeWith(const QByteArray& attributes, const QByteArray& entries) {
        return "<addressBook user='Ann Example' " + attributes +
               "><folder id='store'><folder id='contacts' type='2' default='10'>" + entries +
               "</folder><folder id='deleted' default='3'/></folder></addressBook>";
    }

    RecordingLogScope log;
    SettingsDouble settings; // settings country GB
    std::unique_ptr<AutomationStandIn> standIn{new AutomationStandIn};
    boost::shared_ptr<ContactImporterOutlook> importer;
};

TEST_F(ContactImporterOutlookTest, ReadsEveryContactFolderOfTheStoreButThoseBelowDeletedItems) {
    ASSERT_TRUE(standIn->loadFile(
        QStringLiteral(LORIX_SOURCE_DIR "/tests/gui/contacts/models/outlook/addressbook.xml")));
    runImport();

    // The subfolder of the deleted items is never entered; the folder itself is read.
    EXPECT_EQ(standIn->foldersItemsRead(), QStringList({"contacts", "friends", "clients", "deleted"}));
    QStringList contacts;
    for (const boost::shared_ptr<ContactData>& contact : *importer->getContacts())
        contacts << describe(*contact);
    EXPECT_EQ(
        contacts,
        QStringList({
            // Only a home address: one contact (its business and other records are invalid).
            "Anna Berger - Home|Smith &amp; Sons|DEU|Berlin|10115|Hauptstr|12|+49 30 1||+49 30 2||+49 170 3",
            // The same address as business and other address: two contacts.
            "Bob Smith - Work||AUS|Sydney|2000|Smith St|12|||||",
            "Bob Smith||AUS|Sydney|2000|Smith St|12|||||",
            // No number rule: the street line stays whole; no country: the settings country.
            "Carl Meier - Home||CHE|Bern||Bahnhofstrasse 1||||||",
            "Finn Quinn - Home||GBR|London||Baker Street 221||||||",
            "Dora Lane||FRA|Paris|75001|rue de Rivoli|10|||||",
            QString::fromUtf8("Eve Old - Home||DEU|Bonn||Hauptstraße|5|||||"),
        }));
    EXPECT_EQ(importer->getValidCount(), 7);
    // Two per entry with one address, three for the entry without a name, one for the entry that is no
    // contact at all.
    EXPECT_EQ(importer->getInvalidCount(), 2 + 1 + 3 + 1 + 2 + 2 + 2 + 2);
    EXPECT_EQ(importer->getUserName(), QStringLiteral("Ann Example"));

    // The whole conversation ran on one worker thread, set up and taken down there.
    EXPECT_TRUE(standIn->allCallsOnOneThreadOtherThan(QThread::currentThread()));
    EXPECT_EQ(standIn->lifecycle(),
              QStringList({"initialize", "create Outlook.Application 23", "uninitialize"}));
}

TEST_F(ContactImporterOutlookTest, FailuresKeepTheirCodes) {
    const QByteArray anna =
        "<contact name='Anna' homeCountry='Germany' homeCity='Berlin' homeStreet='Weg 1'/>";
    const struct {
        const char* scenario;
        QByteArray fixture;
        const char* code;
        QStringList lifecycle;
    } cases[] = {
        {"the program cannot be created",
         storeWith("application='none'", anna),
         "CG2022",
         {"initialize", "create Outlook.Application 23"}},
        {"the runtime cannot be set up", storeWith("initialize='-2147467259'", anna), "1028", {"initialize"}},
        {"the runtime was set up before",
         storeWith("initialize='1'", anna),
         "",
         {"initialize", "create Outlook.Application 23", "uninitialize"}},
        {"no namespace",
         storeWith("namespace='none'", anna),
         "1028",
         {"initialize", "create Outlook.Application 23"}},
        {"the program is closed during the walk",
         storeWith("", anna + "<contact name='Bea' closes='true'/>" + anna),
         "CG2020",
         {"initialize", "create Outlook.Application 23", "uninitialize"}},
        {"no default contacts folder",
         "<addressBook><folder id='store'/></addressBook>",
         "CG2020",
         {"initialize", "create Outlook.Application 23", "uninitialize"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        importer.reset();
        standIn.reset(new AutomationStandIn);
        import(c.fixture);
        EXPECT_EQ(errorOf([&] { importer->getContacts(); }), QLatin1String(c.code));
        EXPECT_EQ(errorOf([&] { importer->getValidCount(); }), QLatin1String(c.code));
        EXPECT_EQ(errorOf([&] { importer->getInvalidCount(); }), QLatin1String(c.code));
        EXPECT_EQ(errorOf([&] { importer->getUserName(); }), QLatin1String(c.code));
        EXPECT_EQ(standIn->lifecycle(), c.lifecycle);
    }
    // The failure is raised (logged, reported) on the GUI thread, when the wizard asks.
    EXPECT_TRUE(log.entries().contains(QStringLiteral("Application exception created: CG2020")));
}

TEST_F(ContactImporterOutlookTest, NoValidContactIsItsOwnFailureButTheCountsStand) {
    import(storeWith("", "<contact name='' homeCountry='Germany' homeCity='Berlin' homeStreet='Weg 1'/>"));
    EXPECT_EQ(errorOf([&] { importer->getContacts(); }), QStringLiteral("CG2023"));
    EXPECT_EQ(importer->getValidCount(), 0);
    EXPECT_EQ(importer->getInvalidCount(), 3);
    EXPECT_EQ(importer->getUserName(), QStringLiteral("Ann Example"));
}

TEST_F(ContactImporterOutlookTest, WithoutAnAutomationPeerTheProgramIsNotAccessible) {
    // The program's own runtime, as a Linux user has it.
    ContactImporterOutlook own(ProgramPeers{nullptr, nullptr, &settings});
    own.startImport(boost::shared_ptr<SyncDataModel>(new SyncDataModel));
    EXPECT_EQ(errorOf([&] { own.getContacts(); }), QStringLiteral("CG2022"));
}

TEST_F(ContactImporterOutlookTest, NewImporterHasNothingCounted) {
    ContactImporterOutlook fresh(ProgramPeers{nullptr, nullptr, &settings}, *standIn);
    EXPECT_EQ(fresh.getValidCount(), 0);
    EXPECT_EQ(fresh.getInvalidCount(), 0);
    EXPECT_EQ(fresh.getUserName(), QString());
    EXPECT_EQ(errorOf([&] { fresh.getContacts(); }), QStringLiteral("CG2023"));
}

} // namespace
} // namespace ZorivanLorix

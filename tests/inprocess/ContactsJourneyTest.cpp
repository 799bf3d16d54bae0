// The contacts import with the built back end on a simulated device and the stand-in web account
// services: the imported contacts reach the device's contacts file beside its own lines, sorted by
// name, and an import too large for the back end's channel leaves the file as it was.
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "gui/contacts/SyncController.h"
#include "gui/contacts/models/ContactImporterGoogle.h"
#include "gui/controllers/operation/OperationalInformationController.h"
#include "gui/views/common/OperationalInformationView.h"
#include "tests/inprocess/DeviceJourneyFixture.h"
#include "tests/support/gui/GoogleServicesFixture.h"
#include "tests/support/gui/ScriptedView.h"
#include "tests/support/gui/ServerPeersDouble.h"

namespace ZorivanLorix {
namespace {

// Leaves the run's result page at once with its button, keeping what it said.
class LeaveAtOnceResultPage : public QObject {
public:
    QStringList shown;
    // Has to be called before the run begins, since an event filter sees only events that arrive
    // after it is installed. Without it nothing here would press the page's button.
    void watch(OperationalInformationView* page) {
        m_page = page;
        page->installEventFilter(this);
    }

protected:
    // The label is read at the Show event, so the text must already be set by then. The click is
    // posted with a zero timer, not made here, so it comes from the event loop after the Show
    // event has been handled. Each Show adds one entry, which lets a test count how often the page
    // appeared.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (object == m_page && event->type() == QEvent::Show) {
            shown << m_page->findChild<QLabel*>(QStringLiteral("textLabel"))->text();
            QTimer::singleShot(0, m_page->findChild<QPushButton*>(QStringLiteral("pushButton")),
                               &QPushButton::click);
        }
        // False lets the page go on to handle its own Show event; true would swallow it.
        return false;
    }

private:
    // A QPointer turns null if the page is destroyed. This object is a fixture member and outlives
    // the controller, which is local to runImport.
    QPointer<OperationalInformationView> m_page;
};

// Hands out its contacts at once, with no web service behind it, so startImport has nothing to do.
class TwoContactsImporter : public IContactImporter {
public:
    ContactPointerListPtr getContacts() override {
        ContactPointerListPtr list(new std::list<boost::shared_ptr<ContactData>>);
        // Bob comes before Ann on purpose: a device file with Ann first shows that the names were
        // sorted and not just copied in the order given.
        for (const char* name : {"Bob", "Ann"}) {
            boost::shared_ptr<ContactData> contact(new ContactData);
            contact->setName(QLatin1String(name));
            contact->setCityName(QStringLiteral("Leeds"));
            contact->setStreetName(QStringLiteral("Road"));
            contact->setCountryCode(QStringLiteral("GBR"));
            list->push_back(contact);
        }
        return list;
    }
    void startImport(boost::shared_ptr<SyncDataModel>) override {}
    int getValidCount() override { return 2; }
    int getInvalidCount() override { return 0; }
    QString getUserName() override { return QString(); }
};

class ContactsJourneyTest : public DeviceJourneyTest {
protected:
    void SetUp() override {
        DeviceJourneyTest::SetUp();
        installDevice(drives->internal());
        contactsFile = drives->internal() + QStringLiteral("/ZORIVAN/Contacts/contacts.txt");
    }
    // Runs the device step first and then the whole wizard with scripted pages. Returns the
    // controller's result, or -1 without building a controller when the device step does not end
    // in ViewResultOk. createImporter decides which contacts source is used; the tests' functions
    // ignore the number they are given.
    int runImport(const std::function<boost::shared_ptr<IContactImporter>(int)>& createImporter) {
        if (runDeviceMachine() != ViewResultOk)
            return -1;
        boost::shared_ptr<ScriptedView> sourceList(new ScriptedView);
        // The first showing goes on to the import. Cancel is there for a second showing, so a run
        // that comes back to this page ends instead of starting the import again.
        sourceList->results = {ViewResultNext, ViewResultCancel};
        sourceList->onShow = [](Model& model) {
            // The cast is unchecked: it relies on the source list being shown with the wizard's
            // SyncDataModel.
            SyncDataModel& wizard = static_cast<SyncDataModel&>(model);
            wizard.selectedApplication = 1;
            // The same address is the key of the contacts in the web services' scenario. The
            // importers built in this file never read it.
            wizard.email = GoogleServicesFixture::kEmail;
            wizard.password = GoogleServicesFixture::kPassword;
        };
        boost::shared_ptr<ScriptedView> confirmation(new ScriptedView);
        confirmation->result = ViewResultNext;
        SyncController::Peers peers;
        peers.createImporter = createImporter;
        SyncController controller(sourceList, confirmation, nullptr, peers);
        resultPage.watch(controller.resultPage()->view());
        return controller.run();
    }
    // A missing or unreadable file gives the same empty array as an empty one, so a test that
    // needs the difference must check for the file itself.
    QByteArray deviceFile() const {
        QFile file(contactsFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString contactsFile;
    LeaveAtOnceResultPage resultPage;
};

TEST_F(ContactsJourneyTest, ImportedContactsJoinTheDeviceLinesSortedByName) {
    GoogleServicesFixture services;
    ASSERT_TRUE(services.running());
    // Ann has two addresses and Bob one, which makes three device entries, each named after the
    // contact and its address's rel or label: "Ann - Home", "Ann - Work" and "Bob - Office". The
    // geocode keys repeat the formatted addresses exactly, as each is looked up by that text.
    services.setScenario(QJsonObject{
        {QStringLiteral("contacts"),
         QJsonObject{
             {GoogleServicesFixture::kEmail,
              QJsonArray{
                  QJsonObject{
                      {"name", "Ann"},
                      {"addresses",
                       QJsonArray{QJsonObject{{"rel", "home"}, {"formatted", "1 Hill Road, Leeds"}},
                                  QJsonObject{{"rel", "work"}, {"formatted", "2 Main Street, Berlin"}}}}},
                  QJsonObject{{"name", "Bob"},
                              {"addresses", QJsonArray{QJsonObject{{"label", "Office"},
                                                                   {"formatted", "3 Quay, Paris"}}}}}}}}},
        {QStringLiteral("geocode"),
         QJsonObject{{"1 Hill Road, Leeds", QJsonObject{{"street", "Hill Road"},
                                                        {"city", "Leeds"},
                                                        {"country", "United Kingdom"},
                                                        {"countryShort", "GB"}}},
                     {"2 Main Street, Berlin", QJsonObject{{"street", "Main Street"},
                                                           {"city", "Berlin"},
                                                           {"country", "Germany"},
                                                           {"countryShort", "DE"}}},
                     {"3 Quay, Paris", QJsonObject{{"street", "Quay"},
                                                   {"city", "Paris"},
                                                   {"country", "France"},
                                                   {"countryShort", "FR"}}}}}});
    // The lines are out of order, and "Ann - Home" has the name of an imported entry but another
    // city, so the one run covers both sorting and replacing.
    writeDriveFile(contactsFile,
                   ("\xEF\xBB\xBF[Lorix imported contacts]\n" + contactsFileLine("Zoe", "York") + "\n" +
                    contactsFileLine("Ann - Home", "Hull") + "\n" + contactsFileLine("Abe", "Bath") + "\n")
                       .toUtf8());
    SettingsDouble settings;
    settings.urls.googleLogin = settings.urls.googleContacts = settings.urls.googleGeocode =
        services.address();

    EXPECT_EQ(runImport([&settings](int) {
                  return boost::shared_ptr<IContactImporter>(
                      new ContactImporterGoogle(ProgramPeers{nullptr, nullptr, &settings}));
              }),
              ViewResultNext);
    EXPECT_TRUE(dialog.shown.isEmpty()) << dialog.shown.join(',').toStdString();
    // Three device lines and three imported entries share one name, so 3 + 3 - 1 = 5 remain. "Ann
    // - Home" now has Leeds instead of Hull, while Abe and Zoe keep their cities.
    EXPECT_EQ(contactNamesIn(deviceFile()), (QStringList{"Abe@Bath", "Ann - Home@Leeds", "Ann - Work@Berlin",
                                                         "Bob - Office@Paris", "Zoe@York"}));
    ASSERT_EQ(resultPage.shown.size(), 1);
    // The line break after the number is part of the match, so 3 cannot be mistaken for the start
    // of a longer number.
    EXPECT_TRUE(resultPage.shown.first().contains(QLatin1String("imported: 3\n")));
    EXPECT_TRUE(resultPage.shown.first().contains(QLatin1String("contacts: 1\n")));
    EXPECT_TRUE(resultPage.shown.first().contains(QLatin1String("device: 5.")));
}

TEST_F(ContactsJourneyTest, AFirstImportMakesTheDeviceFile) {
    // Guards the test's premise: with a file already there, this would be a merge and not a first
    // import.
    ASSERT_FALSE(QFile::exists(contactsFile));
    EXPECT_EQ(runImport([](int) { return boost::shared_ptr<IContactImporter>(new TwoContactsImporter); }),
              ViewResultNext);
    EXPECT_TRUE(dialog.shown.isEmpty()) << dialog.shown.join(',').toStdString();
    EXPECT_EQ(contactNamesIn(deviceFile()), (QStringList{"Ann@Leeds", "Bob@Leeds"}));
}

// 10,000 long contacts and 3,000 device lines make a contacts document larger than the channel.
class LongContactsImporter : public IContactImporter {
public:
    ContactPointerListPtr getContacts() override {
        ContactPointerListPtr list(new std::list<boost::shared_ptr<ContactData>>);
        const QString filler(90, u'x');
        for (int i = 0; i < 10000; ++i) {
            boost::shared_ptr<ContactData> contact(new ContactData);
            // Padding to five digits keeps the names distinct and of equal length, from "Name
            // 00000 " to "Name 09999 ". Each is 11 characters plus the 90 of filler, and six more
            // fields of 90 and the country code bring a contact to 644 characters, about 6.4
            // million for the whole list.
            contact->setName(QStringLiteral("Name %1 ").arg(i, 5, 10, QLatin1Char('0')) + filler);
            // The setters can share one loop only while they all have the same signature, because
            // the list's element type is deduced from them.
            for (auto setter : {&ContactData::setCompany, &ContactData::setCityName,
                                &ContactData::setStreetName, &ContactData::setHomeTelephone,
                                &ContactData::setBusinessTelephone, &ContactData::setMobileTelephone})
                (contact.get()->*setter)(filler);
            contact->setCountryCode(QStringLiteral("GBR"));
            list->push_back(contact);
        }
        return list;
    }
    void startImport(boost::shared_ptr<SyncDataModel>) override {}
    int getValidCount() override { return 10000; }
    int getInvalidCount() override { return 0; }
    QString getUserName() override { return QString(); }
};

TEST_F(ContactsJourneyTest, AnImportTooLargeForTheChannelLeavesTheDeviceFileAsItWas) {
    // Kept as bytes, not as a QString, so that the comparison at the end is with exactly what was
    // written.
    QByteArray file = "\xEF\xBB\xBF[Lorix imported contacts]\n";
    for (int i = 0; i < 3000; ++i)
        file += contactsFileLine(QStringLiteral("Device %1").arg(i), QStringLiteral("York")).toUtf8() + "\n";
    writeDriveFile(contactsFile, file);
    // The hint about 10,000 contacts is taken; then the size refusal, and the user cancels.
    dialog.answers = {ViewResultOk, ViewResultCancel};
    EXPECT_EQ(runImport([](int) { return boost::shared_ptr<IContactImporter>(new LongContactsImporter); }),
              ViewResultCancel);
    // The order matters: the hint comes first and is accepted, and only then does the size refusal
    // appear.
    EXPECT_EQ(dialog.shown, (QStringList{"CG2024", "CG2025"}));
    // Compares the whole content, so a file cut short, re-sorted or partly merged would fail as
    // well.
    EXPECT_EQ(deviceFile(), file);
    EXPECT_TRUE(resultPage.shown.isEmpty());
}

} // namespace
} // namespace ZorivanLorix

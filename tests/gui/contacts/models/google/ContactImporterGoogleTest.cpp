// The web account import against the stand-in services: what the requests carry (no password in an
// address, the token and version headers on the feed), how entries become contacts, the over-limit
// rule, and each failure with its code; secrets never reach the log.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <functional>
#include <initializer_list>

#include "gui/contacts/models/ContactImporterGoogle.h"
#include "gui/errors/Exceptions.h"
#include "gui/server/ReplyLimits.h"
#include "tests/gui/contacts/models/ImporterTesting.h"
#include "tests/support/gui/ApplicationProxyScope.h"
#include "tests/support/gui/GoogleServicesFixture.h"
#include "tests/support/gui/RecordingGuiLogger.h"
#include "tests/support/gui/ServerPeersDouble.h"

namespace ZorivanLorix {
namespace {

QJsonObject address(const char* rel, const char* label, const char* formatted) {
    QJsonObject result{{QStringLiteral("formatted"), QString::fromUtf8(formatted)}};
    if (*rel)
        result[QStringLiteral("rel")] = QString::fromLatin1(rel);
    if (*label)
        result[QStringLiteral("label")] = QString::fromLatin1(label);
    return result;
}

QJsonObject place(const char* number, const char* street, const char* city, const char* postal,
                  const char* country, const char* countryShort) {
    QJsonObject result{{QStringLiteral("number"), number},
                       {QStringLiteral("street"), street},
                       {QStringLiteral("city"), city},
                       {QStringLiteral("postal"), postal},
                       {QStringLiteral("country"), country}};
    if (countryShort)
        result[QStringLiteral("countryShort")] = countryShort;
    return result;
}

// Ann with a home and a work address and three work numbers, Bob with an address labelled Office,
// Carl without an address.
QJsonObject addressBook() {
    const QJsonArray contacts{
        QJsonObject{
            {QStringLiteral("name"), QStringLiteral("Ann")},
            {QStringLiteral("company"), QStringLiteral("Acme")},
            {QStringLiteral("phones"),
             QJsonArray{QJsonArray{"work", "W1"}, QJsonArray{"home", "H1"}, QJsonArray{"work", "W2"},
                        QJsonArray{"mobile", "M1"}, QJsonArray{"work", "W3"}, QJsonArray{"mobile", "M2"}}},
            {QStringLiteral("addresses"), QJsonArray{address("home", "", "1 Hill Road, Leeds"),
                                                     address("work", "", "2 Main Street, Berlin")}}},
        QJsonObject{{QStringLiteral("name"), QStringLiteral("Bob")},
                    {QStringLiteral("addresses"), QJsonArray{address("", "Office", "3 Quay, Paris")}}},
        QJsonObject{{QStringLiteral("name"), QStringLiteral("Carl")}},
    };
    return QJsonObject{{QStringLiteral("contacts"), QJsonObject{{GoogleServicesFixture::kEmail, contacts}}},
                       {QStringLiteral("geocode"),
                        QJsonObject{{QStringLiteral("1 Hill Road, Leeds"),
                                     place("1", "Hill Road", "Leeds", "LS1", "United Kingdom", "GB")},
                                    // No short name: the country comes from its long name.
                                    {QStringLiteral("2 Main Street, Berlin"),
                                     place("2", "Main Street", "Berlin", "10115", "Germany", nullptr)},
                                    {QStringLiteral("3 Quay, Paris"),
                                     place("3", "Quay", "Paris", "75001", "France", "FR")}}}};
}

class ContactImporterGoogleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(services.running());
        settings.urls.googleLogin = services.address();
        settings.urls.googleContacts = services.address() + QLatin1Char('/');
        settings.urls.googleGeocode = services.address();
    }
    void TearDown() override { qunsetenv("LORIX_TIMEOUT_MS"); }

    void import(const QString& password = GoogleServicesFixture::kPassword) {
        importer.reset(new ContactImporterGoogle(ProgramPeers{nullptr, nullptr, &settings}));
        boost::shared_ptr<SyncDataModel> model(new SyncDataModel);
        model->email = GoogleServicesFixture::kEmail;
        model->password = password;
        importer->startImport(model);
    }
    // One line per contact.
    std::string contacts() {
        QStringList result;
        for (const auto& contact : *importer->getContacts())
            result << describe(*contact);
        return result.join(u'\n').toStdString();
    }
    void expectNoSecretsLogged() {
        for (const QString& entry : log.entries()) {
            EXPECT_FALSE(entry.contains(GoogleServicesFixture::kPassword)) << entry.toStdString();
            EXPECT_FALSE(entry.contains(QLatin1String("TOK"))) << entry.toStdString();
        }
    }

    RecordingLogScope log;
    SettingsDouble settings;
    GoogleServicesFixture services;
    boost::shared_ptr<ContactImporterGoogle> importer;
};

TEST_F(ContactImporterGoogleTest, EntriesBecomeOneContactPerResolvedAddress) {
    services.setScenario(addressBook());
    import();
    // The queue is geocoded from its back.
    EXPECT_EQ(contacts(), "Bob - Office||FRA|Paris|75001|Quay|3|||||\n"
                          "Ann - Work|Acme|DEU|Berlin|10115|Main Street|2|H1||W1|W2|M1\n"
                          "Ann - Home|Acme|GBR|Leeds|LS1|Hill Road|1|H1||W1|W2|M1");
    EXPECT_EQ(importer->getValidCount(), 3);
    EXPECT_EQ(importer->getInvalidCount(), 1);
    EXPECT_TRUE(importer->getUserName().isEmpty());

    const QList<QJsonObject> login = services.requestsTo(QStringLiteral("/accounts/"));
    ASSERT_EQ(login.size(), 1);
    EXPECT_EQ(login[0].value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    EXPECT_TRUE(login[0].value(QStringLiteral("query")).toArray().isEmpty());
    const QList<QJsonObject> feed = services.requestsTo(QStringLiteral("/m8/"));
    ASSERT_EQ(feed.size(), 1);
    EXPECT_TRUE(feed[0].value(QStringLiteral("authorized")).toBool());
    EXPECT_EQ(feed[0].value(QStringLiteral("gdataVersion")).toString(), QStringLiteral("3.0"));
    EXPECT_EQ(feed[0].value(QStringLiteral("email")).toString(), GoogleServicesFixture::kEmail);
    EXPECT_EQ(services.requestsTo(QStringLiteral("/maps/")).size(), 3);
    expectNoSecretsLogged();
}

TEST_F(ContactImporterGoogleTest, TheThirdOverLimitAnswerEndsTheGeocoding) {
    // A fourth address, so that the end after the third answer shows.
    QJsonObject scenario = addressBook();
    QJsonObject book = scenario[QStringLiteral("contacts")].toObject();
    QJsonArray contacts = book[GoogleServicesFixture::kEmail].toArray();
    contacts.append(
        QJsonObject{{QStringLiteral("name"), QStringLiteral("Dora")},
                    {QStringLiteral("addresses"), QJsonArray{address("home", "", "4 Lane, Rome")}}});
    book[GoogleServicesFixture::kEmail] = contacts;
    scenario[QStringLiteral("contacts")] = book;
    const struct {
        const char* name;
        QJsonArray statuses;
        int requests;
        QStringList names;
    } rows[] = {
        {"two, then OK", {"OVER_QUERY_LIMIT", "OVER_QUERY_LIMIT"}, 4, {"Ann - Work", "Ann - Home"}},
        {"three", {"OVER_QUERY_LIMIT", "OVER_QUERY_LIMIT", "OVER_QUERY_LIMIT"}, 3, {}},
        {"two, not in a row",
         {"OVER_QUERY_LIMIT", "OK", "OVER_QUERY_LIMIT"},
         4,
         {"Bob - Office", "Ann - Home"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        GoogleServicesFixture fresh;
        settings.urls.googleLogin = settings.urls.googleContacts = settings.urls.googleGeocode =
            fresh.address();
        scenario[QStringLiteral("geocodeStatuses")] = row.statuses;
        fresh.setScenario(scenario);
        import();
        EXPECT_EQ(fresh.requestsTo(QStringLiteral("/maps/")).size(), row.requests);
        QStringList names;
        if (row.names.isEmpty()) {
            EXPECT_EQ(errorOf([&] { importer->getContacts(); }), QStringLiteral("CG2023"));
        } else {
            for (const auto& contact : *importer->getContacts())
                names << contact->getName();
        }
        EXPECT_EQ(names, row.names);
    }
}

QJsonObject withFeed(QJsonObject scenario, const QJsonObject& feed) {
    scenario[QStringLiteral("feed")] = feed;
    return scenario;
}

TEST_F(ContactImporterGoogleTest, TheFeedReadBesideTheGuiThreadGivesTheContactsOfItsEntries) {
    // The feed is read on a thread of its own and the import goes on with its result: the contacts,
    // their order and the count without address are those of the entries.
    const auto feedOf = [](int entries, std::initializer_list<int> withAddress) {
        QString text =
            QStringLiteral("<?xml version='1.0' encoding='UTF-8'?><feed xmlns='http://www.w3.org/2005/Atom' "
                           "xmlns:gd='http://schemas.google.com/g/2005'><title>Contacts</title>");
        for (int i = 0; i < entries; ++i) {
            text += QStringLiteral("<entry><title>C%1</title>").arg(i);
            if (std::find(withAddress.begin(), withAddress.end(), i) != withAddress.end())
                text += QStringLiteral("<gd:structuredPostalAddress><gd:formattedAddress>%1 Quay, Paris"
                                       "</gd:formattedAddress></gd:structuredPostalAddress>")
                            .arg(i);
            text += QStringLiteral("</entry>");
        }
        return text + QStringLiteral("</feed>");
    };
    QJsonObject places;
    for (int i : {0, 1, 2, 2500, 4999, 10000, 19999})
        places[QStringLiteral("%1 Quay, Paris").arg(i)] =
            place("1", "Quay", "Paris", "75001", "France", "FR");
    const struct {
        const char* what;
        QString feed;
        QStringList names; // empty: the import found nothing (CG2023)
        int withoutAddress;
    } feeds[] = {
        {"three entries", feedOf(3, {0, 2}), {"C2", "C0"}, 1},
        {"5,000 entries, addresses first, middle and last",
         feedOf(5000, {0, 2500, 4999}),
         {"C4999", "C2500", "C0"},
         4997},
        // Several times what is copied out of the reply in one turn.
        {"20,000 entries", feedOf(20000, {0, 10000, 19999}), {"C19999", "C10000", "C0"}, 19997},
        {"entries without an address", feedOf(40, {}), {}, 40},
        {"a feed cut short", feedOf(3, {0, 1}).chopped(10), {}, 0},
    };
    for (const auto& row : feeds) {
        SCOPED_TRACE(row.what);
        services.setScenario(
            QJsonObject{{QStringLiteral("feed"), QJsonObject{{QStringLiteral("body"), row.feed}}},
                        {QStringLiteral("geocode"), places}});
        import();
        QStringList names;
        if (row.names.isEmpty()) {
            EXPECT_EQ(errorOf([&] { importer->getContacts(); }), QStringLiteral("CG2023"));
        } else {
            for (const auto& contact : *importer->getContacts())
                names << contact->getName();
        }
        EXPECT_EQ(names, row.names);
        EXPECT_EQ(importer->getInvalidCount(), row.withoutAddress);
    }
}

TEST_F(ContactImporterGoogleTest, FailuresEndTheImportWithTheirCode) {
    const QJsonObject book = addressBook();
    const struct {
        const char* name;
        QJsonObject scenario;
        QString password;
        QString code;
        int geocodings;
    } rows[] = {
        {"wrong password", book, QStringLiteral("wrong"), QStringLiteral("CG2021"), 0},
        {"sign-in answer without a token",
         QJsonObject{{QStringLiteral("login"),
                      QJsonObject{{QStringLiteral("body"), QStringLiteral("SID=1\nLSID=2\n")}}}},
         GoogleServicesFixture::kPassword, QStringLiteral("CG2021"), 0},
        {"stalled sign-in",
         QJsonObject{{QStringLiteral("login"), QJsonObject{{QStringLiteral("stall"), true}}}},
         GoogleServicesFixture::kPassword, QStringLiteral("CG2021"), 0},
        {"stalled feed", QJsonObject{{QStringLiteral("feed"), QJsonObject{{QStringLiteral("stall"), true}}}},
         GoogleServicesFixture::kPassword, QStringLiteral("CG2021"), 0},
        // A byte every 20 ms: each request's whole time is up long before the feed is.
        {"a feed that trickles in", withFeed(book, QJsonObject{{QStringLiteral("drip"), 0.02}}),
         GoogleServicesFixture::kPassword, QStringLiteral("CG2021"), 0},
        {"empty address book", QJsonObject(), GoogleServicesFixture::kPassword, QStringLiteral("CG2023"), 0},
    };
    qputenv("LORIX_TIMEOUT_MS", "1500");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        services.setScenario(row.scenario);
        import(row.password);
        EXPECT_EQ(errorOf([&] { importer->getContacts(); }), row.code);
    }
    EXPECT_TRUE(services.requestsTo(QStringLiteral("/maps/")).isEmpty());
    expectNoSecretsLogged();
}

TEST_F(ContactImporterGoogleTest, AnEndlessFeedIsCutAtItsCapAndFailsAsTooLarge) {
    qunsetenv("LORIX_TIMEOUT_MS");
    services.setScenario(
        QJsonObject{{QStringLiteral("feed"), QJsonObject{{QStringLiteral("endless"), true}}}});
    import();
    EXPECT_EQ(errorOf([&] { importer->getContacts(); }), QStringLiteral("CG2047"));
    QJsonObject end;
    QDeadlineTimer deadline(30000);
    while (end.isEmpty() && !deadline.hasExpired()) {
        for (const QJsonObject& r : services.requestsTo(QStringLiteral("/m8/"))) {
            if (r.contains(QStringLiteral("endless")))
                end = r;
        }
        if (end.isEmpty())
            QTest::qWait(20);
    }
    EXPECT_TRUE(end.value(QStringLiteral("peerClosed")).toBool());
    // Cut by the cap as the feed came in, not by a time-out.
    const QStringList entries = log.entries();
    EXPECT_EQ(
        entries.filter(QStringLiteral("IMPORT CONTACTS answer larger than %1 bytes").arg(kWebAccountReplyCap))
            .size(),
        1)
        << qPrintable(entries.join(u'\n'));
    EXPECT_TRUE(entries.filter(QStringLiteral("timed out")).isEmpty()) << qPrintable(entries.join(u'\n'));
    // The importer went away long before the stand-in's 256 MiB ran out. Until it did, it took out of its
    // socket at most the cap, and the cap more into the reply, besides one read of the network thread. That
    // read takes whatever waits in the socket, which the stand-in keeps small by sending only as fast as
    // the importer reads (the kernel's buffers, tuned by the machine, would let it grow to megabytes). What
    // the stand-in saw it take (from the kernel's counts, never more than it did) shows that.
    const double read = end.value(QStringLiteral("peerRead")).toDouble();
    const double oneRead = end.value(QStringLiteral("unreadAtMost")).toDouble();
    ASSERT_GT(oneRead, 0.0);
    EXPECT_GT(read, 0.0) << "the stand-in could not see what was read";
    EXPECT_LE(read, 2.0 * kWebAccountReplyCap + 1 + oneRead);
    EXPECT_TRUE(services.requestsTo(QStringLiteral("/maps/")).isEmpty());
}

// A feed the import refuses for its size or its form ends it with the code that says so, never with a
// wrong password or an empty address book, whichever way its end reached the importer.
TEST_F(ContactImporterGoogleTest, AFeedRefusedForItsSizeOrFormSaysSo) {
    // 80,000 contacts of about 435 bytes each: 34.8 MB, past the cap of 32 MiB.
    QString entries;
    const QString padding(380, u'p');
    for (int i = 0; i < 80000; ++i)
        entries +=
            QStringLiteral("<entry><title>C%1</title><content>%2</content></entry>").arg(i).arg(padding);
    const QString feedHead = QStringLiteral("<feed xmlns='http://www.w3.org/2005/Atom'>");
    const struct {
        const char* what;
        QString body;
    } rows[] = {
        {"80,000 contacts past the cap", feedHead + entries + QStringLiteral("</feed>")},
        {"nested past the limit", feedHead + QString(QStringLiteral("<a>")).repeated(70) +
                                      QString(QStringLiteral("</a>")).repeated(70) +
                                      QStringLiteral("</feed>")},
        {"in UTF-7",
         QStringLiteral("<?xml version='1.0' encoding='UTF-7'?>") + feedHead + QStringLiteral("</feed>")},
    };
    ASSERT_GT(rows[0].body.size(), kWebAccountReplyCap);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        services.setScenario(withFeed(addressBook(), QJsonObject{{QStringLiteral("body"), row.body}}));
        import();
        EXPECT_EQ(errorOf([&] { importer->getContacts(); }), QStringLiteral("CG2047"));
    }
    EXPECT_TRUE(services.requestsTo(QStringLiteral("/maps/")).isEmpty());
}

TEST_F(ContactImporterGoogleTest, AStalledGeocodingEndsTheImportWithWhatItMade) {
    QJsonObject scenario = addressBook();
    scenario[QStringLiteral("geocodeStatuses")] = QJsonArray{"OK", "stall"};
    services.setScenario(scenario);
    qputenv("LORIX_TIMEOUT_MS", "1500");
    import();
    QStringList names;
    for (const auto& contact : *importer->getContacts())
        names << contact->getName();
    EXPECT_EQ(names, QStringList{"Bob - Office"});
    EXPECT_EQ(services.requestsTo(QStringLiteral("/maps/")).size(), 2);
}

// The user's proxy needs host and port; without either, the application's default proxy (the system's
// configuration) carries the import. The stand-in doubles as the proxy for services whose name does not
// resolve: every request it receives in absolute form went through it.
TEST_F(ContactImporterGoogleTest, TheUsersProxyNeedsHostAndPortAndOtherwiseTheDefaultApplies) {
    const QString address = QStringLiteral("http://web.lorix.invalid");
    settings.urls.googleLogin = settings.urls.googleGeocode = address;
    settings.urls.googleContacts = address + QLatin1Char('/');
    services.setScenario(addressBook());
    const QString standIn = QString::number(services.port());
    const struct {
        const char* what;
        const char* host;
        QString port;
        bool defaultIsTheStandIn; // else the default is no proxy
    } cases[] = {
        {"the user's proxy", "127.0.0.1", standIn, false},
        {"host without port: the default", "proxy.lorix.invalid", QString(), true},
        {"port without host: the default", "", QStringLiteral("3128"), true},
        {"none set up: the default", "", QString(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ApplicationProxyScope application(
            c.defaultIsTheStandIn ? ApplicationProxyScope::httpOnLoopback(quint16(services.port()))
                                  : QNetworkProxy(QNetworkProxy::NoProxy));
        settings.user.proxy.host = QLatin1String(c.host);
        settings.user.proxy.port = c.port;
        const int before = services.requests().size();
        import();
        EXPECT_EQ(importer->getValidCount(), 3);
        const QList<QJsonObject> requests = services.requests().mid(before);
        EXPECT_EQ(requests.size(), 5); // sign-in, feed, three addresses
        for (const QJsonObject& request : requests)
            EXPECT_TRUE(
                request.value(QStringLiteral("target")).toString().startsWith(address + QLatin1Char('/')))
                << request.value(QStringLiteral("target")).toString().toStdString();
    }
}

} // namespace
} // namespace ZorivanLorix

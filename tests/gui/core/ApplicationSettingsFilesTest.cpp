// Broken configurations end the program with their exact log line; the install folder's overrides
// change only what they may.
#include <gtest/gtest.h>

#include <QFile>
#include <functional>

#include "gui/core/ApplicationSettingsFiles.h"
#include "gui/core/CriticalError.h"
#include "gui/core/LookupTables.h"
#include "tests/support/gui/RecordingGuiLogger.h"
#include "tests/support/gui/SettingsTestTree.h"

// The compiled-in files, as the store's unit registers them.
static void initialiseSettingsResources() {
    // The macro declares a function in the scope where it is used, so it has to stand outside the
    // namespaces; inside one, the name would not match the registered resource.
    Q_INIT_RESOURCE(settings);
}

namespace ZorivanLorix {
namespace {

// Gives the bytes of a compiled-in file, from which the tests derive their broken variants by
// replacing text. A file that cannot be opened yields an empty array, not a failure, so a caller
// that needs the content must check for that.
QByteArray compiledIn(const char* name) {
    QFile file(QStringLiteral(":/Resources/") + QLatin1String(name));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Holds the records that the readers fill through their parameters. Each test gets a fresh
// fixture, but within one test the records keep their values from one reading to the next, and
// several tests below build on that.
class ApplicationSettingsFilesTest : public ::testing::Test {
protected:
    // The resources must be registered before compiledIn() can find anything under ":/Resources/".
    void SetUp() override { initialiseSettingsResources(); }
    // The CG2008 code and the log, or empty when the reading succeeded.
    QString readAppXml(const QByteArray& text) {
        // The file is written anew on each call, so this helper cannot be used to test a missing
        // app.xml.
        tree.write("app.xml", text);
        try {
            ApplicationSettingsFiles::readAppXml(tree.path("app.xml"), urls, version, general, clientTypes,
                                                 styles);
        } catch (const UnhandledCriticalError& error) {
            // The exception's text is the code itself, which lets callers compare it with "CG2008"
            // directly.
            return QString::fromStdString(error.what());
        }
        return QString();
    }

    SettingsTestTree tree;
    // Collects the log lines of the whole test; a test that compares the full list must clear the
    // entries first.
    RecordingLogScope log;
    ServerUrlRecord urls;
    AppVersionInfo version;
    GeneralSettingsRecord general;
    ClientTypeSet clientTypes;
    StyleSheetTable styles;
};

TEST_F(ApplicationSettingsFilesTest, ABrokenAppXmlEndsTheProgramWithItsLogLine) {
    const QByteArray good = compiledIn("app.xml");
    ASSERT_FALSE(good.isEmpty());
    // The unchanged file has to read without error, otherwise the failures below would prove
    // nothing about the replacements.
    ASSERT_EQ(readAppXml(good), QString());
    // The comparison is exact: in this line the path follows "parse" without a blank.
    const QString parse = "Could not parse" + tree.path("app.xml") + " => reinstall application";
    // Each row spoils one place of the good file. If a "from" text no longer occurs in app.xml,
    // replace() changes nothing, the reading succeeds and the row fails, so an outdated row does
    // not go unnoticed. Rows that rename only an opening tag also leave its closing tag unmatched.
    const struct {
        const char* what;
        QByteArray from;
        QByteArray to;
        QString logLine; // empty: no line
    } cases[] = {
        {"wrong root", "<config ", "<konfig ", parse},
        {"no lorixDefault", "<lorixDefault>", "<other>", parse},
        {"empty pathContentCard", "lorix/contentCard.html", "", parse},
        {"no build", "build=\"build.26\"", "", parse},
        {"region without LMG child", "<region>EU</region>", "<region>ASIA</region>", parse},
        {"no defaultStyleSheet", "<defaultStyleSheet>", "<otherStyleSheet>", parse},
        {"empty zorivanBaseUrl", "www.zorivan.example</zorivanBaseUrl>", "</zorivanBaseUrl>", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the lines of earlier rows would be in the list compared below.
        log.log().entries.clear();
        QByteArray broken = good;
        broken.replace(c.from, c.to);
        EXPECT_EQ(readAppXml(broken), "CG2008");
        // The whole list is compared, so an additional line fails the row just as a missing one
        // does.
        EXPECT_EQ(log.entries(), c.logLine.isEmpty() ? QStringList() : QStringList({c.logLine}));
    }
    log.log().entries.clear();
    // The last row left its file behind; it is removed so that the next reading meets no file at
    // all.
    QFile::remove(tree.path("app.xml"));
    try {
        // Called directly because the fixture's helper would write the file again.
        ApplicationSettingsFiles::readAppXml(tree.path("app.xml"), urls, version, general, clientTypes,
                                             styles);
        ADD_FAILURE() << "a missing app.xml was read";
    } catch (const UnhandledCriticalError&) {
        // A missing file has a log line of its own, distinct from the one for a file that cannot
        // be parsed.
        EXPECT_EQ(log.entries(),
                  QStringList({"Could not find" + tree.path("app.xml") + " => reinstall application"}));
    }
}

TEST_F(ApplicationSettingsFilesTest, FlagsRegionAndClientTypes) {
    QByteArray text = compiledIn("app.xml");
    // US is a region the reader accepts, with regionIsLmg false, while ASIA in the test above ends
    // the program.
    text.replace("<region>EU</region>", "<region>US</region>");
    text.replace("<detailedGUIlogging>false", "<detailedGUIlogging>true");
    text.replace("all=\"false\"", "all=\"TRUE\"");
    ASSERT_EQ(readAppXml(text), QString());
    EXPECT_FALSE(general.regionIsLmg);
    EXPECT_TRUE(general.detailedGuiLogging);
    EXPECT_TRUE(general.logFile); // detailed logging needs the file
    EXPECT_TRUE(general.tools);
    EXPECT_FALSE(clientTypes.all); // only "true" exactly
    // The listed types are read even though the "all" flag stays false.
    EXPECT_EQ(clientTypes.types.size(), 6);
    EXPECT_EQ(styles.value("default").first, "LorixCSS.qss");
}

TEST_F(ApplicationSettingsFilesTest, OverridesTakeOnlySafeAddresses) {
    // Fills urls and general from the compiled-in file first, since an override is applied on top
    // of what they already hold.
    ASSERT_EQ(readAppXml(compiledIn("app.xml")), QString());
    // Kept as the expected value for the rows whose address is refused.
    const QString compiledAddress = urls.clientInterface;
    const struct {
        const char* what;
        QByteArray address;
        bool taken;
    } cases[] = {
        {"https", "https://other.example/api", true},
        {"http to this machine", "http://127.0.0.1:8123/api", true},
        {"http to localhost", "http://localhost:8123/api", true},
        {"http elsewhere", "http://other.example/api", false},
        {"http to a name that starts like a loopback address", "http://127.0.0.1.evil.example/api", false},
        {"no scheme", "other.example/api", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An address taken by an earlier row would otherwise still be in place, and a refused row
        // would be compared with the wrong starting value.
        urls.clientInterface = compiledAddress;
        // Every row also sets logfile, which shows that a refused address does not discard the
        // rest of the override.
        tree.write("etc/app.xml",
                   "<config><serverSettings><URIs><lorixDefault>" + c.address +
                       "</lorixDefault></URIs></serverSettings><logfile>true</logfile></config>");
        ApplicationSettingsFiles::readAppXmlOverride(tree.path("etc/app.xml"), urls, general);
        EXPECT_EQ(urls.clientInterface, c.taken ? QString::fromUtf8(c.address) : compiledAddress);
        EXPECT_TRUE(general.logFile);
        EXPECT_FALSE(general.detailedGuiLogging);
    }
    // An override with only server settings turns the log and the tools off.
    general.tools = true;
    // The log flag is still true from the last row and tools was just set, so both falling to
    // false is the work of this reading.
    tree.write("etc/app.xml", "<config><serverSettings/></config>");
    ApplicationSettingsFiles::readAppXmlOverride(tree.path("etc/app.xml"), urls, general);
    EXPECT_FALSE(general.logFile);
    EXPECT_FALSE(general.tools);
    // A differently rooted one changes nothing.
    tree.write("etc/app.xml", "<other><logfile>true</logfile></other>");
    // The flag is false at this point, so it would turn true if the foreign root were accepted.
    ApplicationSettingsFiles::readAppXmlOverride(tree.path("etc/app.xml"), urls, general);
    EXPECT_FALSE(general.logFile);
}

// Plain http only to this machine, decided on the address the request will go to: names and userinfo
// that merely read like a loopback address are someone else's host.
TEST(AcceptedAddress, HttpOnlyToALoopbackHostByItsParsedAddress) {
    const struct {
        const char* address;
        bool accepted;
    } cases[] = {
        {"https://shop.example/site", true},
        {"http://localhost/site", true},
        {"http://LOCALHOST:8080/site", true},
        {"http://127.0.0.1:8123/api", true},
        {"http://127.255.10.3/", true},
        {"http://[::1]/", true},
        {"http://[::1]:9000/site", true},
        // The IPv4-mapped form of 127.0.0.1 reaches this machine as well.
        {"http://[::ffff:127.0.0.1]/", true},
        {"http://127.evil.example.com/site", false},
        {"http://127.0.0.0.evil/", false},
        {"http://127.0.0.evil/", false},
        {"http://127.0.0.1.evil.example/api", false},
        {"http://localhost.evil/", false},
        {"http://localhost.evil.example/", false},
        {"http://evillocalhost/", false},
        {"http://127.0.0.1@evil.example/", false},
        {"http://localhost:x@evil.example/", false},
        {"http://evil.example/127.0.0.1", false},
        {"http://evil.example/?host=localhost", false},
        {"http://128.0.0.1/", false},
        {"http://[::2]/", false},
        {"http://[::ffff:10.0.0.1]/", false},
        {"http://0.0.0.0/", false},
        {"ftp://127.0.0.1/", false},
        {"http:///site", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // The check is static and needs no records, hence a plain TEST without the fixture.
        EXPECT_EQ(ApplicationSettingsFiles::isAcceptedAddress(QString::fromLatin1(c.address)), c.accepted);
    }
}

TEST_F(ApplicationSettingsFilesTest, TheUrlOverwriteNeedsBothSafeAddresses) {
    const struct {
        const char* what;
        QByteArray body;
        bool on;
    } cases[] = {
        {"both",
         "<baseUrlToOverwrite>https://a.example</baseUrlToOverwrite>"
         "<baseUrlOverwriteChange>http://127.0.0.1:9000</baseUrlOverwriteChange>",
         true},
        {"only one", "<baseUrlToOverwrite>https://a.example</baseUrlToOverwrite>", false},
        {"an empty one",
         "<baseUrlToOverwrite>https://a.example</baseUrlToOverwrite>"
         "<baseUrlOverwriteChange></baseUrlOverwriteChange>",
         false},
        {"http elsewhere",
         "<baseUrlToOverwrite>https://a.example</baseUrlToOverwrite>"
         "<baseUrlOverwriteChange>http://b.example</baseUrlOverwriteChange>",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Switched on before each row, so that the refused rows show the reader switching it off.
        general.urlOverwriteOn = true;
        // The root's name is arbitrary here; only the two elements inside it matter.
        tree.write("etc/urlToOverwrite.xml", "<anything>" + c.body + "</anything>");
        ApplicationSettingsFiles::readUrlOverride(tree.path("etc/urlToOverwrite.xml"), general);
        EXPECT_EQ(general.urlOverwriteOn, c.on);
        // The first row fills this address, so the later rows also show that a refused pair clears
        // a value read before.
        EXPECT_EQ(general.baseUrlOverwriteChange.isEmpty(), !c.on);
    }
}

TEST_F(ApplicationSettingsFilesTest, BrokenTablesEndTheProgramWithTheirLogLines) {
    FileManagerSettingsRecord fileManager;
    tree.write("fm.xml", compiledIn("FileManagerSettings.xml").replace("<optionalSearchFolder>", "<x>"));
    // This reader reports a broken file by returning false after logging; the table readers below
    // throw instead.
    EXPECT_FALSE(ApplicationSettingsFiles::readFileManagerSettings(tree.path("fm.xml"), fileManager));
    EXPECT_EQ(log.entries().last(), "Could not parse" + tree.path("fm.xml") + " => reinstall application");

    // Runs one reading on fresh tables and returns the code of the critical error, or an empty
    // string when the reading succeeded, so that no call sees what an earlier one loaded.
    const auto failure = [](const std::function<void(LookupTables&)>& read) {
        LookupTables tables;
        try {
            read(tables);
        } catch (const UnhandledCriticalError& error) {
            return QString::fromStdString(error.what());
        }
        return QString();
    };
    const QString languageFolder = tree.path("share/Lorix/lang");
    // Both tags are renamed, which keeps the document well formed. Only the countries are missing,
    // so the same file serves for a language reading that succeeds and a country reading that
    // fails.
    tree.write("lang.xml", compiledIn("langXRef.xml")
                               .replace("<countrys>", "<countries>")
                               .replace("</countrys>", "</countries>"));
    EXPECT_EQ(failure([&](LookupTables& t) { t.readLanguages(tree.path("lang.xml"), languageFolder, "f"); }),
              "");
    EXPECT_EQ(failure([&](LookupTables& t) { t.readCountries(tree.path("lang.xml"), "f"); }), "CG2008");
    EXPECT_EQ(log.entries().last(), "Could not parse " + tree.path("lang.xml") + " => reinstall application");
    // The same file passed above with the existing folder, so the failure comes from the missing
    // language folder alone.
    EXPECT_EQ(
        failure([&](LookupTables& t) { t.readLanguages(tree.path("lang.xml"), tree.path("none"), "f"); }),
        "CG2008");
    EXPECT_EQ(log.entries().last(), "Could not find " + tree.path("none") + " => reinstall application");

    // Well formed but without content; it serves as broken input for both readers that follow.
    tree.write("css.xml", "<devices/>");
    EXPECT_EQ(failure([&](LookupTables& t) { t.readStyleSheets(tree.path("css.xml")); }), "CG2008");
    EXPECT_EQ(log.entries().last(), "Could not parse" + tree.path("css.xml") + " => reinstall application");
    // Counted before the next reading, because the list already holds the lines of the failures
    // above.
    const int lines = log.entries().size();
    EXPECT_EQ(failure([&](LookupTables& t) { t.readUploaderSettings(tree.path("css.xml")); }), "CG2008");
    EXPECT_EQ(log.entries().size(), lines); // no line of its own
}

} // namespace
} // namespace ZorivanLorix

// The settings store over a temporary program tree and user account: the first start, the user
// settings file as the store reads and writes it, the lookups, the work folder and the language switch.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTranslator>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "gui/core/CriticalError.h"
#include "gui/core/SettingsFolders.h"
#include "gui/core/SettingsManager.h"
#include "gui/core/UserSettingsFile.h"
#include "tests/support/TestUsers.h"
#include "tests/support/gui/RecordingGuiLogger.h"
#include "tests/support/gui/SettingsTestTree.h"

namespace fs = std::filesystem;

namespace ZorivanLorix {
namespace {

// Answers every text with the language it stands for, so the installed order shows.
class MarkedTranslator : public QTranslator {
public:
    // With everything false the translator answers only the source text "own" and returns a null
    // string for the rest, on which Qt goes on to the translator installed before it.
    MarkedTranslator(const QString& mark, bool everything) : m_mark(mark), m_everything(everything) {}
    QString translate(const char*, const char* source, const char*, int) const override {
        return m_everything || qstrcmp(source, "own") == 0 ? m_mark : QString();
    }
    // The base class has no catalogue loaded and would call itself empty; installTranslator
    // returns false for an empty translator and announces no language change.
    bool isEmpty() const override { return false; }

private:
    QString m_mark;
    bool m_everything;
};

// Fixture that gives each test its own tree, log and translator map, and no store until start() is
// called, so a test can prepare files, variables or translators first. The store is declared last
// and so is destroyed before the members it works with.
class SettingsManagerTest : public ::testing::Test {
protected:
    // The store holds a pointer to the map, so it goes first. The translators leave the
    // application before they are deleted, and clear() drops the pointers that qDeleteAll leaves
    // dangling.
    void TearDown() override {
        store.reset();
        for (QTranslator* translator : translators)
            QCoreApplication::removeTranslator(translator);
        qDeleteAll(translators);
        translators.clear();
    }
    // May be called again in one test to imitate a restart. The new store is built first, then the
    // assignment destroys the old one, so a reference from an earlier start() is dead afterwards;
    // tests that restart go through store instead.
    SettingsManager& start() {
        store = std::make_unique<SettingsManager>(QStringLiteral("ZORIVANLorix_tmp"), QString());
        store->init(&translators);
        return *store;
    }
    // The critical error's code, or empty when the start succeeded.
    QString startFailure() {
        try {
            start();
        } catch (const UnhandledCriticalError& error) {
            // The exception's text is the code itself, such as "CG2008", so callers compare the
            // result directly.
            return QString::fromStdString(error.what());
        }
        return QString();
    }
    // The root's children as written, one per line: "code,language,...".
    std::string elementOrder(const QByteArray& text) {
        QStringList names;
        for (const QByteArray& line : text.split('\n')) {
            // One space of indentation marks a child of the root; deeper lines have a second space
            // before the bracket and do not match. For " <code>1</code>" the first '>' is at 6, so
            // mid(2, 4) gives "code"; removing the slash turns an empty element's "name/" into its
            // name.
            if (line.startsWith(" <") && !line.startsWith(" </"))
                names.append(
                    QString::fromLatin1(line.mid(2, line.indexOf('>') - 2)).remove(QLatin1Char('/')));
        }
        return names.join(',').toStdString();
    }

    SettingsTestTree tree;
    RecordingLogScope log;
    QMap<QString, QTranslator*> translators;
    std::unique_ptr<SettingsManager> store;
};

TEST_F(SettingsManagerTest, AFirstStartWritesPrivateDefaultsThatReadBackEqual) {
    SettingsManager& settings = start();
    // A copy, not a reference, so it is still valid for the comparison after the second start has
    // replaced the store.
    const UserSettingsRecord user = settings.getUserSettings();
    EXPECT_TRUE(user.firstStart);
    EXPECT_EQ(user.languageCode, "1");
    EXPECT_EQ(user.languageToken, "en");
    EXPECT_EQ(user.country, "GB");
    EXPECT_EQ(user.currency, "EUR");
    EXPECT_FALSE(user.saveCredentials); // the empty user read back
    EXPECT_TRUE(user.askOnExit);
    EXPECT_EQ(user.checkFileHash, FileHashAlways);
    EXPECT_EQ(user.tempFolder, tree.path("data/ZORIVAN Lorix/Temp"));
    EXPECT_EQ(user.backupFolder, tree.path("data/ZORIVAN Lorix/Backup"));
    EXPECT_EQ(settings.getDefaultTemporaryPath(), user.tempFolder);
    EXPECT_EQ(settings.getDefaultBackupPath(), user.backupFolder);

    const QByteArray text = tree.read(tree.userSettingsPath());
    EXPECT_TRUE(
        text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userSettings>\n <code>1</code>"));
    // The order of the elements is part of the file's format here: a reordered file fails even if
    // its values are right.
    EXPECT_EQ(elementOrder(text),
              "code,language,country,currency,myZorivan,storageLocation,enableFiletransfer,"
              "askOnExit,style,checkFileHash,proxySettings");
    // The modes are compared whole: the file is open to its owner alone, and so are the folders
    // below, which also need the owner's search bit (0700).
    EXPECT_EQ(fileMode(tree.userSettingsPath()), 0600u);
    for (const char* folder : {"config/ZORIVAN Lorix", "data/ZORIVAN Lorix/Temp", "data/ZORIVAN Lorix/Backup",
                               "tmp/ZORIVANLorix_tmp"})
        EXPECT_EQ(fileMode(tree.path(folder)), 0700u) << folder;
    // The start tests the work folder by writing this file, and must remove it again.
    EXPECT_FALSE(QFile::exists(tree.path("tmp/ZORIVANLorix_tmp/LorixTestFile.tmp")));

    // A second start reads the same file and changes nothing.
    start();
    // Compared byte for byte, so a second start that rewrote the file with other spacing or order
    // would fail too.
    EXPECT_EQ(tree.read(tree.userSettingsPath()), text);
    EXPECT_EQ(store->getUserSettings().tempFolder, user.tempFolder);
}

TEST_F(SettingsManagerTest, PathsAndCompiledInSettings) {
    SettingsManager& settings = start();
    const PathSettingsRecord paths = settings.getPathSettings();
    // absolutePath() drops a trailing slash and one is added back, so the paths joined below have
    // exactly one separator.
    const QString root = QDir(tree.path("")).absolutePath() + QLatin1Char('/');
    EXPECT_EQ(paths.programFolder, tree.path("bin"));
    EXPECT_EQ(paths.backendProgramPath, root + "bin/LorixCLI");
    EXPECT_EQ(paths.templateFolder, root + "share/Lorix/tpl");
    EXPECT_EQ(paths.appXmlOverridePath, root + "etc/Lorix/app.xml");
    EXPECT_EQ(paths.userSettingsPath, tree.userSettingsPath());

    const GeneralSettingsRecord general = settings.getGeneralSettings();
    EXPECT_EQ(general.systemWorkFolder, tree.path("tmp/ZORIVANLorix_tmp"));
    EXPECT_EQ(general.region, "EU");
    EXPECT_TRUE(general.regionIsLmg);
    EXPECT_FALSE(general.logFile);
    EXPECT_FALSE(general.urlOverwriteOn);
    const ServerUrlRecord urls = settings.getServerUrls();
    // Only the scheme and the domain are checked, so the host's first label and the path may
    // change without touching this test.
    for (const QString& address : {urls.clientInterface, urls.siteQuery, urls.serviceCenter})
        EXPECT_TRUE(address.startsWith("https://") && address.contains(".zorivan.example/"))
            << qPrintable(address);
    EXPECT_EQ(settings.getApplicationVersion().version, "3.5.1");
    EXPECT_EQ(settings.getFileManagerSettings().defaultFolder, "ZORIVAN/MyPOIs");
    EXPECT_FALSE(settings.isClientTypeForMis("SOMETHING_ELSE"));

    const boost::shared_ptr<QDomNode> uploads = settings.getUploaderSettings();
    // An assertion that ends the test, since the next lines dereference the pointer.
    ASSERT_TRUE(uploads);
    EXPECT_EQ(uploads->nodeName(), "defaultDeviceSettings7");
    // elementsByTagName counts descendants at every depth, so "file" elements nested deeper within
    // "files" count as well.
    EXPECT_EQ(uploads->firstChildElement("files").elementsByTagName("file").count(), 22);

    // Both programs read one device-report list: the back end's etc copy is the compiled-in one.
    QFile resource(QStringLiteral(":/Resources/UploaderSettings.xml"));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    EXPECT_EQ(resource.readAll(),
              tree.read(QStringLiteral(LORIX_BUILD_DIR "/etc/Lorix/UploaderSettings.xml")));
}

TEST_F(SettingsManagerTest, LanguageAndCountryTables) {
    SettingsManager& settings = start();
    const LanguageTable languages = settings.getLanguages();
    EXPECT_EQ(languages.size(), 26);
    const QStringList names = languages.keys();
    // The names stand in the order of their character codes, not of an alphabet: "Č" is U+010C and
    // "T" is U+0054, so Čeština comes after Türkçe, and the Arabic name, higher still, is last.
    EXPECT_GT(names.indexOf(QStringLiteral("Čeština")), names.indexOf(QStringLiteral("Türkçe")));
    EXPECT_EQ(names.last(), QStringLiteral("العربية"));
    EXPECT_EQ(settings.getCountries().size(), 254);

    LanguageEntry language;
    ASSERT_TRUE(settings.findLanguageByToken("en", language));
    EXPECT_EQ(language.code, "1");
    EXPECT_EQ(language.flagPath, settings.getPathSettings().flagFolder + "/flag_small_en.png");
    EXPECT_FALSE(settings.findLanguageByToken("xx", language));
    EXPECT_FALSE(settings.findLanguageByCode("99", language));

    // Three passes: the row of the user's language, else the one without a language, else any.
    const struct {
        const char* userLanguage;
        const char* token;
        // The language code of the row that was found, which tells the passes apart. For user
        // language 1, GB has a row of its own ("1"), FR falls to the row without a language (""),
        // and BG has neither, so its row for 63 is taken.
        const char* code;
        const char* currency;
        const char* name;
    } cases[] = {
        {"3", "FR", "3", "EUR", "France"},         {"1", "FR", "", "EUR", "France"},
        {"1", "GB", "1", "GBP", "United Kingdom"}, {"1", "AT", "", "EUR", "Austria"},
        {"1", "BG", "63", "EUR", "Bulgaria"},
    };
    for (const auto& c : cases) {
        UserSettingsRecord user = settings.getUserSettings();
        user.languageCode = c.userLanguage;
        // findCountry takes no language argument; it goes by the stored user settings, so each
        // case must store its language before the lookup.
        settings.setUserSettings(user);
        CountryEntry country;
        ASSERT_TRUE(settings.findCountry(c.token, country)) << c.token;
        EXPECT_EQ(country.code, c.code) << c.token;
        EXPECT_EQ(country.currency, c.currency) << c.token;
        EXPECT_EQ(country.displayName, QString::fromUtf8(c.name)) << c.token;
    }
    // A lookup that fails returns false and must leave the caller's entry as it was, so a caller
    // may fill in a default beforehand.
    CountryEntry untouched{"keep", "", "", "", ""};
    EXPECT_FALSE(settings.findCountry("QQ", untouched));
    EXPECT_EQ(untouched.token, "keep");
}

TEST_F(SettingsManagerTest, StyleSheetsFollowTheDeviceAndTheLanguageDirection) {
    SettingsManager& settings = start();
    QSignalSpy written(&settings, &SettingsManager::userSettingsChanged);
    // Not a plain getter: the call also stores the style it settled on. An unknown device gives
    // the general sheet, sets the style to "default", writes the settings file and emits
    // userSettingsChanged once.
    EXPECT_EQ(settings.getStyleSheets("UNKNOWN"), "LorixCSS.qss");
    EXPECT_EQ(settings.getUserSettings().style, "default");
    EXPECT_EQ(written.count(), 1);
    EXPECT_TRUE(tree.read(tree.userSettingsPath()).contains("<style>default</style>"));
    EXPECT_EQ(settings.getStyleSheets("TORMEL"), "tormelCSSLeftToRight.qss");
    EXPECT_EQ(settings.getUserSettings().style, "TORMEL");

    UserSettingsRecord user = settings.getUserSettings();
    // Language 65 is written from right to left, so the same call now picks the RightToLeft
    // sheets, for a known device and for the general sheet alike.
    user.languageCode = "65";
    settings.setUserSettings(user);
    EXPECT_EQ(settings.getStyleSheets("PLAVIK"), "plavikCSSRightToLeft.qss");
    EXPECT_EQ(settings.getStyleSheets("nothing"), "LorixCSSRightToLeft.qss");
}

TEST_F(SettingsManagerTest, TheLanguageSwitchPutsEnglishBelowTheNewLanguage) {
    // The keys are language codes as in the user settings. The German one answers only "own",
    // which leaves a gap for English to fill; the English and French ones answer every text.
    translators.insert("1", new MarkedTranslator("en", true));
    translators.insert("2", new MarkedTranslator("de", false));
    translators.insert("3", new MarkedTranslator("fr", true));
    SettingsManager& settings = start();
    // French answers everything, so if the switch left it above English, "other" would come back
    // as "fr".
    QCoreApplication::installTranslator(translators.value("3")); // whatever was on top before
    QSignalSpy written(&settings, &SettingsManager::userSettingsChanged);

    UserSettingsRecord user = settings.getUserSettings();
    user.languageCode = "2";
    settings.setUserSettings(user);
    // Qt asks the translator installed last first. For "own" German answers at once; for "other"
    // it returns a null string and English, next in line, answers before French is reached.
    EXPECT_EQ(QCoreApplication::translate("c", "own"), "de");
    EXPECT_EQ(QCoreApplication::translate("c", "other"), "en"); // English fills the gaps, above French

    settings.setUserSettings(settings.getUserSettings()); // unchanged: no translator, still written
    EXPECT_EQ(QCoreApplication::translate("c", "own"), "de");
    // One write for the switch to German and one for the unchanged record.
    EXPECT_EQ(written.count(), 2);

    user.languageCode = "1";
    settings.setUserSettings(user);
    EXPECT_EQ(QCoreApplication::translate("c", "own"), "en");
}

TEST_F(SettingsManagerTest, AnUnknownLanguageFallsBackToEnglishAndIsWrittenBack) {
    // The first start is needed only to produce a valid settings file, whose language is then
    // changed by hand.
    start();
    QByteArray text = tree.read(tree.userSettingsPath());
    // Code 99 is not in the language table. The other elements stay as written, so the second
    // start meets one bad value in an otherwise good file.
    text.replace("<language>1</language>", "<language>99</language>");
    tree.write(tree.userSettingsPath(), text);
    start();
    EXPECT_EQ(store->getUserSettings().languageCode, "1");
    EXPECT_EQ(store->getUserSettings().languageToken, "en");
    // The correction must reach the file as well as the record in memory.
    EXPECT_TRUE(tree.read(tree.userSettingsPath()).contains("<language>1</language>"));
}

TEST_F(SettingsManagerTest, AFirstStartTakesTheFoldersOfAnOlderInstallationOver) {
    QDir().mkpath(tree.path("old temp"));
    QDir().mkpath(tree.path("old backup"));
    // The old file spells its folders with backslashes; the start must turn them into slashes,
    // since the expected paths below are the tree's own.
    const QString temp = QString(tree.path("old temp")).replace('/', '\\');
    const QString backup = QString(tree.path("old backup")).replace('/', '\\');
    tree.write("home/ZORIVAN/ZORIVAN Lorix/settings/usersettings.xml",
               ("<userSettings><storageLocation><tmp>" + temp + "</tmp><backup>" + backup +
                "</backup></storageLocation></userSettings>")
                   .toUtf8());
    start();
    EXPECT_EQ(store->getUserSettings().tempFolder, tree.path("old temp"));
    EXPECT_EQ(store->getUserSettings().backupFolder, tree.path("old backup"));
    // The log text has no space between the label and the path, and the comparison needs it
    // exactly so.
    EXPECT_TRUE(log.entries().contains("Old User Settings Path" +
                                       tree.path("home/ZORIVAN/ZORIVAN Lorix/settings/usersettings.xml")));
    EXPECT_TRUE(
        QFile::exists(tree.path("home/ZORIVAN/ZORIVAN Lorix/settings/usersettings.xml"))); // left in place
    EXPECT_EQ(fileMode(tree.path("config/ZORIVAN Lorix")), 0700u);
}

TEST_F(SettingsManagerTest, AnOlderInstallationIsNeverLookedForAtTheRoot) {
    // With "/" as home the old file's path would begin with /ZORIVAN, directly under the root; the
    // lookup must give no path instead.
    tree.set("HOME", "/");
    EXPECT_EQ(oldUserSettingsPath(), QString());
    tree.unset("HOME"); // the account's own home folder then
    // The result depends on the account that runs the test, so only its beginning is checked; an
    // empty path passes as well.
    EXPECT_FALSE(oldUserSettingsPath().startsWith("/ZORIVAN")) << qPrintable(oldUserSettingsPath());
}

TEST_F(SettingsManagerTest, AWorkFolderThatIsALinkOrAnotherUsersIsRefused) {
    fs::create_directory(tree.path("elsewhere").toStdString());
    // The link leads to a real folder that this user may write to, so only a check of the link
    // itself can refuse it.
    fs::create_directory_symlink(tree.path("elsewhere").toStdString(),
                                 tree.path("tmp/ZORIVANLorix_tmp").toStdString());
    EXPECT_EQ(startFailure(), "CG2008");
    // This message has no space before the path, unlike the "Could not create " of the write test
    // further down.
    EXPECT_EQ(log.entries().last(),
              "Could not create" + tree.path("tmp/ZORIVANLorix_tmp") + " => reinstall application");
    // Removes the link, not the folder it leads to, and frees the name for the next case.
    fs::remove(tree.path("tmp/ZORIVANLorix_tmp").toStdString());

    if (::geteuid() == 0) { // only root can give a folder to someone else
        fs::create_directory(tree.path("tmp/ZORIVANLorix_tmp").toStdString());
        // Has to succeed, or the folder would still be this user's own and the start would rightly
        // accept it.
        ASSERT_EQ(::chown(QFile::encodeName(tree.path("tmp/ZORIVANLorix_tmp")).constData(),
                          testUsers::kAnotherUser, testUsers::kAnotherUser),
                  0);
        // Root can write to the folder whoever owns it, so a write test alone would not refuse it;
        // the refusal must come from looking at the owner.
        EXPECT_EQ(startFailure(), "CG2008");
    }
}

TEST_F(SettingsManagerTest, ANullTranslatorMapEndsTheStartBeforeAnyFile) {
    // Built by hand because start() always passes the fixture's map.
    store = std::make_unique<SettingsManager>(QStringLiteral("ZORIVANLorix_tmp"), QString());
    EXPECT_THROW(store->init(nullptr), UnhandledCriticalError);
    // The whole log is compared, so the missing map must be the first and only thing reported.
    EXPECT_EQ(log.entries(), QStringList({"Could not find translator map => reinstall application"}));
    EXPECT_FALSE(QDir(tree.path("tmp/ZORIVANLorix_tmp")).exists());
}

TEST_F(SettingsManagerTest, AWriteTestThatCannotCreateOrOpenReportsWhy) {
    SettingsManager& settings = start();
    // A plain file where a parent folder is needed makes creation fail for root too, which
    // permissions alone would not do.
    tree.write("a file", "x");
    EXPECT_THROW(settings.testWriteProtection(tree.path("a file/below")), UnhandledCriticalError);
    EXPECT_EQ(log.entries().last(),
              "Could not create " + tree.path("a file/below") + " => reinstall application");
    // A folder where the test file should go: it cannot be opened for writing.
    QDir().mkpath(tree.path("busy/LorixTestFile.tmp"));
    EXPECT_THROW(settings.testWriteProtection(tree.path("busy")), UnhandledCriticalError);
    EXPECT_EQ(log.entries().last(),
              "Could not open " + tree.path("busy") + "/LorixTestFile.tmp => reinstall application");
    // resetTemporaryPath makes the default folder again.
    QDir(settings.getDefaultTemporaryPath()).removeRecursively();
    settings.resetTemporaryPath();
    EXPECT_TRUE(QDir(settings.getDefaultTemporaryPath()).exists());
}

TEST_F(SettingsManagerTest, ClearFolderRemovesLinksNotTheirTargetsAndKeepsHiddenFiles) {
    // The folder "outside" stands for data that does not belong to the cleared folder; both links
    // in "work" lead to it.
    tree.write("outside/precious.txt", "keep");
    tree.write("work/plain.txt", "x");
    tree.write("work/sub/deeper.txt", "x");
    tree.write("work/.hidden", "x");
    // This folder must stay because of what is in it, whereas "sub", with only a visible file,
    // goes altogether.
    tree.write("work/withhidden/.kept", "x");
    fs::create_directory_symlink(tree.path("outside").toStdString(), tree.path("work/link").toStdString());
    fs::create_symlink(tree.path("outside/precious.txt").toStdString(),
                       tree.path("work/filelink").toStdString());

    SettingsManager::clearFolder(tree.path("work"));
    // Without the Hidden filter the listing would leave out ".hidden" and could not show that it
    // was kept.
    EXPECT_EQ(QDir(tree.path("work"))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList({".hidden", "withhidden"}));
    EXPECT_TRUE(QFile::exists(tree.path("work/withhidden/.kept")));
    EXPECT_EQ(tree.read("outside/precious.txt"), "keep");

    SettingsManager::clearFolder(tree.path("missing")); // nothing to do
    fs::create_directory_symlink(tree.path("outside").toStdString(), tree.path("linked work").toStdString());
    SettingsManager::removeFolder(tree.path("linked work"));
    // QFileInfo::exists follows links and is also false for a link with a missing target; the next
    // check shows that the target is still there, so the link itself is gone.
    EXPECT_FALSE(QFileInfo::exists(tree.path("linked work")));
    EXPECT_EQ(tree.read("outside/precious.txt"), "keep");
}

TEST_F(SettingsManagerTest, AWriteThatFailsMidwayLeavesThePreviousFile) {
    SettingsManager& settings = start();
    const QByteArray before = tree.read(tree.userSettingsPath());
    // Stands in for a disk that fails partway: half of the bytes are written, then -1 reports the
    // failure.
    settings.userSettingsFile().setWriteFunction([](QIODevice& device, const QByteArray& bytes) {
        device.write(bytes.left(bytes.size() / 2));
        return qint64(-1);
    });
    UserSettingsRecord user = settings.getUserSettings();
    user.country = "DE";
    EXPECT_THROW(settings.setUserSettings(user), UnhandledCriticalError);
    // The message names the settings file itself, whatever device the bytes were being written to.
    EXPECT_EQ(log.entries().last(),
              "Could not write " + tree.userSettingsPath() + " => reinstall application");
    // The half that was written must not show in the real file: it keeps its old content to the
    // byte.
    EXPECT_EQ(tree.read(tree.userSettingsPath()), before);
    // The failed attempt may leave no second file listed beside the old one.
    EXPECT_EQ(QDir(tree.path("config/ZORIVAN Lorix")).entryList(QDir::Files),
              QStringList({"usersettings.xml"}));
}

} // namespace
} // namespace ZorivanLorix

// The settings page in the shell's own composition, against the stand-in account server and the real
// back end (or, where a test needs an answer the real one cannot be made to give, the scripted one):
// what a save stores, the site of a new language or country and its silent rollback, the folder check,
// the two moves in order and what stays after the second fails, the missing stored folders, the page
// that cannot be filled, the saved-credentials choice and the reset buttons.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "gui/core/IQueryManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/SettingsManager.h"
#include "gui/server/QueryManager.h"
#include "gui/shell/UserInteractionManager.h"
#include "gui/views/common/LorixMainHeaderView.h"
#include "gui/views/common/ProgressView.h"
#include "gui/views/common/WelcomeView.h"
#include "gui/views/features/settings/SettingsView.h"
#include "tests/support/gui/FileChooserDouble.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/ShellProbe.h"

namespace ZorivanLorix {
namespace {

constexpr int kPatienceMs = 60000;

class SettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(shell.start());
        manager = shell.manager;
        page = ShellProbe::views(*manager).settings;
    }

    ISettingsManager& store() { return *SettingsManager::instance(); }
    UserSettingsRecord stored() { return store().getUserSettings(); }
    void change(const std::function<void(UserSettingsRecord&)>& edit) {
        UserSettingsRecord settings = stored();
        edit(settings);
        store().setUserSettings(settings);
    }
    QString folder(const char* name) {
        const QString path = shell.tree.path(QLatin1String(name));
        QDir().mkpath(path);
        return path;
    }
    void open() { Q_EMIT ShellProbe::mainWindow(*manager)->changeSettings(); }
    template <class T> T* widget(const char* name) { return page->findChild<T*>(QLatin1String(name)); }
    void choose(const char* button, const QString& answer) {
        chooser->answers = {answer};
        widget<QPushButton>(button)->click();
    }
    void save() { widget<QPushButton>("saveButton")->click(); }
    QStringList siteQueries() { return shell.commands().filter(QStringLiteral("resolveSite")); }
    // Waits until the back end's moves of this save have ended.
    bool movesEnded() {
        return QTest::qWaitFor([this]() { return !IStatusProgress::instance()->isNetworkOperationRunning() &&
                                                 !ShellProbe::views(*manager).progress->isVisible(); },
                               kPatienceMs);
    }

    ShellFixture shell;
    UserInteractionManager* manager = nullptr;
    SettingsView* page = nullptr;
    RegisteredFileChooser chooser;
};

TEST_F(SettingsPageTest, ASaveWithoutChangesStoresTheChoicesAndReturnsToTheWelcomePage) {
    open();
    ASSERT_TRUE(page->isVisible());
    EXPECT_EQ(ShellProbe::views(*manager).header->title(), QStringLiteral("Settings"));
    EXPECT_EQ(widget<QComboBox>("language_combo")->currentText(), QStringLiteral("English"));
    EXPECT_EQ(widget<QComboBox>("contry_combo")->currentText(), QStringLiteral("United Kingdom"));
    EXPECT_EQ(widget<QLineEdit>("tempFiles_edit")->text(), stored().tempFolder);
    // The consent group is there after the first start, unticked as stored.
    EXPECT_TRUE(widget<QWidget>("bodyDataTransmission")->isVisible());
    EXPECT_FALSE(widget<QCheckBox>("transmission_check")->isChecked());
    widget<QCheckBox>("transmission_check")->click();
    widget<QCheckBox>("askOnExitCheck")->setChecked(false);
    page->setIntegrityCheckMode(2);
    const int sitesAtStart = siteQueries().size();
    save();
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(ShellProbe::views(*manager).welcome->isVisible());
    EXPECT_EQ(ShellProbe::views(*manager).header->title(), QStringLiteral("Welcome"));
    EXPECT_FALSE(ShellProbe::views(*manager).waitView->isVisible());
    EXPECT_EQ(siteQueries().size(), sitesAtStart);
    const UserSettingsRecord after = stored();
    EXPECT_TRUE(after.fileTransferEnabled);
    EXPECT_FALSE(after.askOnExit);
    EXPECT_EQ(after.checkFileHash, 2);
    EXPECT_FALSE(after.firstStart);
    EXPECT_EQ(after.country, QStringLiteral("GB"));
    EXPECT_TRUE(shell.tree.read(shell.tree.userSettingsPath()).contains("<checkFileHash>ask</checkFileHash>"));

    // Return without saving keeps what is stored.
    open();
    widget<QCheckBox>("transmission_check")->click();
    widget<QPushButton>("quitButton")->click();
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(ShellProbe::views(*manager).welcome->isVisible());
    EXPECT_TRUE(stored().fileTransferEnabled);
}

TEST_F(SettingsPageTest, ANewCountryAsksForItsSiteAndAFailedAnswerUndoesTheChangeSilently) {
    const struct {
        const char* name;
        const char* siteResult;
        const char* language;
        const char* country;
        const char* storedLanguage;
        const char* storedCountry;
        const char* storedCurrency;
    } cases[] = {
        // A failed answer puts back what the save had stored at once: waiting for it waits for the answer.
        {"the site is not found", "201", "English", "Deutschland", "1", "GB", "EUR"},
        {"a language and country without a site", "201", "Deutsch", "Austria", "1", "GB", "EUR"},
        {"the site is found", "100", "English", "United States", "1", "US", "USD"},
    };
    // Every answer names a site of its own, which only a found one may make the program's.
    const QString startSite = SettingsManager::instance()->getServerUrls().resolvedSite;
    const QString newSite = shell.server.address(QStringLiteral("/newSite"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject answer = serverResult(c.siteResult);
        answer.insert(QStringLiteral("siteUrl"), newSite);
        shell.server.setCommand(QStringLiteral("resolveSite"), answer);
        const bool found = QLatin1String(c.siteResult) == QLatin1String("100");
        DialogWatch dialogs;
        const int sitesBefore = siteQueries().size();
        open();
        widget<QComboBox>("language_combo")->setCurrentText(QLatin1String(c.language));
        widget<QComboBox>("contry_combo")->setCurrentText(QString::fromUtf8(c.country));
        ASSERT_EQ(widget<QComboBox>("contry_combo")->currentText(), QString::fromUtf8(c.country));
        save();

        ASSERT_TRUE(QTest::qWaitFor([&]() { return siteQueries().size() > sitesBefore; }, kPatienceMs));
        // Until the answer is handled: a failed one puts the country back, a found one brings its site (the
        // save stored the new country at once).
        EXPECT_TRUE(QTest::qWaitFor(
            [&]() {
                return stored().country == QLatin1String(c.storedCountry) && !page->isVisible() &&
                       (!found || SettingsManager::instance()->getServerUrls().resolvedSite == newSite);
            },
            kPatienceMs));
        if (!found) {
            EXPECT_EQ(SettingsManager::instance()->getServerUrls().resolvedSite, startSite);
        }
        const UserSettingsRecord after = stored();
        EXPECT_EQ(after.languageCode, QLatin1String(c.storedLanguage));
        EXPECT_EQ(after.currency, QLatin1String(c.storedCurrency));
        EXPECT_EQ(dialogs.shown, 0);
        EXPECT_FALSE(page->isVisible());
        // The translation stays English: the language code is the stored one.
        EXPECT_EQ(ShellProbe::views(*manager).header->title(), QStringLiteral("Welcome"));
    }
    EXPECT_EQ(SettingsManager::instance()->getServerUrls().resolvedSite, newSite);
}

TEST_F(SettingsPageTest, OneFolderForBothStopsTheSaveWithItsErrorAndMovesNothing) {
    const QString same = folder("same");
    for (const QString& backup : {same, same + QLatin1Char('/')}) {
        SCOPED_TRACE(qPrintable(backup));
        DialogWatch dialogs;
        open();
        choose("browseTemp_pushButton", same);
        choose("browseBackup_pushButton", backup);
        widget<QCheckBox>("transmission_check")->setChecked(true);
        save();
        EXPECT_EQ(dialogs.descriptions, QStringList{QStringLiteral("The folder for backups and the folder for temporary files must not be the same.")});
        EXPECT_TRUE(page->isVisible());
        // The other choices of the save are stored; the folders are not.
        EXPECT_TRUE(stored().fileTransferEnabled);
        EXPECT_NE(stored().tempFolder, same);
        EXPECT_NE(stored().backupFolder, same);
        change([](UserSettingsRecord& s) { s.fileTransferEnabled = false; });
    }
}

TEST_F(SettingsPageTest, BothFoldersMoveWithTheBackEndTheTemporaryOneFirst) {
    const QString newTemp = folder("moved/temp");
    const QString newBackup = folder("moved/backup");
    open();
    choose("browseTemp_pushButton", newTemp + QLatin1Char('/'));
    choose("browseBackup_pushButton", newBackup);
    save();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return stored().backupFolder == newBackup; }, kPatienceMs))
        << qPrintable(stored().tempFolder) << " " << qPrintable(stored().backupFolder);
    EXPECT_TRUE(movesEnded());
    EXPECT_EQ(stored().tempFolder, newTemp);
    // The monitor gives the controls back once the event that ended the move is handled.
    EXPECT_TRUE(QTest::qWaitFor([this]() { return ShellProbe::disabledButtonsCount(*manager) == 0; }, kPatienceMs));
}

// The back end's answers are scripted: every move succeeds until the temporary one has ended, then the
// backup move ends with the status a test names.
class SecondMoveTest : public SettingsPageTest {
protected:
    void SetUp() override {
        SettingsPageTest::SetUp();
        QFile::remove(shell.tree.path(QStringLiteral("bin/LorixCLI")));
        ASSERT_TRUE(QFile::link(QStringLiteral(LORIX_FAKE_BACKEND), shell.tree.path(QStringLiteral("bin/LorixCLI"))));
        script("<stat>9</stat><exitCode>0</exitCode>");
        shell.tree.set("LORIX_FAKE_BACKEND_SCRIPT", shell.tree.path(QStringLiteral("script")));
    }
    void script(const QByteArray& status) {
        shell.tree.write(QStringLiteral("script"), "write <LorixCLI>" + status + "</LorixCLI>\nexit 0\n");
    }
};

TEST_F(SecondMoveTest, ABackupMoveThatEndsBadlyKeepsTheTemporaryMoveAndShowsOnlyAFailure) {
    const struct {
        const char* name;
        QByteArray status;
        int dialogs;
    } cases[] = {{"aborted by the user", "<stat>8</stat><exitCode>1006</exitCode>", 0},
                 {"failed", "<stat>7</stat><exitCode>1006</exitCode>", 1}};
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        script("<stat>9</stat><exitCode>0</exitCode>");
        const UserSettingsRecord before = stored();
        const QString newTemp = folder(qPrintable(QStringLiteral("temp%1").arg(round)));
        const QString newBackup = folder(qPrintable(QStringLiteral("backup%1").arg(round)));
        // Once the temporary move has ended, the backup move's answer is the case's.
        const QMetaObject::Connection turn = QObject::connect(
            IStatusProgress::instance(), &IStatusProgress::operationFinish_signal, [this, &c]() { script(c.status); });
        DialogWatch dialogs;
        open();
        choose("browseTemp_pushButton", newTemp);
        choose("browseBackup_pushButton", newBackup);
        save();
        ASSERT_TRUE(QTest::qWaitFor([&]() { return stored().tempFolder == newTemp; }, kPatienceMs));
        EXPECT_TRUE(movesEnded());
        QObject::disconnect(turn);
        QTest::qWait(0);
        EXPECT_EQ(stored().backupFolder, before.backupFolder);
        EXPECT_EQ(dialogs.shown, c.dialogs);
        EXPECT_TRUE(QTest::qWaitFor([this]() { return ShellProbe::disabledButtonsCount(*manager) == 0; }, kPatienceMs));
    }
}

TEST_F(SettingsPageTest, AMissingStoredFolderGoesBackToItsDefaultWithItsError) {
    const struct {
        bool temp;
        bool backup;
        const char* description;
    } cases[] = {
        {true, false, "Your selected temporary folder does not exist!"},
        {false, true, "Your selected backup folder does not exist!"},
        {true, true, "Your selected temporary folder and backup folder does not exist!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        const QString temp = folder("own temp");
        const QString backup = folder("own backup");
        change([&](UserSettingsRecord& s) {
            s.tempFolder = temp;
            s.backupFolder = backup;
        });
        if (c.temp)
            QDir(temp).removeRecursively();
        if (c.backup)
            QDir(backup).removeRecursively();
        DialogWatch dialogs;
        open();
        EXPECT_EQ(dialogs.descriptions, QStringList{QLatin1String(c.description)});
        const UserSettingsRecord after = stored();
        EXPECT_EQ(after.tempFolder, c.temp ? store().getDefaultTemporaryPath() : temp);
        EXPECT_EQ(after.backupFolder, c.backup ? store().getDefaultBackupPath() : backup);
        EXPECT_TRUE(QFileInfo(after.tempFolder).isDir());
        EXPECT_TRUE(QFileInfo(after.backupFolder).isDir());
        EXPECT_EQ(widget<QLineEdit>("tempFiles_edit")->text(), after.tempFolder);
        EXPECT_EQ(widget<QLineEdit>("backups_edit")->text(), after.backupFolder);
        // A field that holds its default offers no reset to it.
        EXPECT_EQ(widget<QPushButton>("resetTemporaryToDefault")->isEnabled(), !c.temp);
        EXPECT_EQ(widget<QPushButton>("resetToBackupDefault")->isEnabled(), !c.backup);
        // The file says so too: the next start finds the defaults.
        EXPECT_TRUE(shell.tree.read(shell.tree.userSettingsPath())
                        .contains(after.tempFolder.toUtf8().toBase64()));
    }
}

TEST_F(SettingsPageTest, AStoredLanguageOrCountryTheTablesDoNotKnowLeavesThePageUnshown) {
    for (const auto& edit : std::initializer_list<std::function<void(UserSettingsRecord&)>>{
             [](UserSettingsRecord& s) { s.languageCode = QStringLiteral("99"); },
             [](UserSettingsRecord& s) { s.country = QStringLiteral("ZZ"); }}) {
        const UserSettingsRecord kept = stored();
        change(edit);
        open();
        EXPECT_FALSE(page->isVisible());
        EXPECT_TRUE(ShellProbe::views(*manager).welcome->isVisible());
        store().setUserSettings(kept);
    }
}

TEST_F(SettingsPageTest, ASaveKeepsTheLoginsChoiceNotToSaveTheCredentials) {
    // Signed in without saving: the account is known to the program, not to the settings file.
    change([](UserSettingsRecord& s) {
        s.user = AccountServerFixture::kTestEmail;
        s.password = AccountServerFixture::kTestPassword;
        s.saveCredentials = false;
    });
    open();
    save();
    EXPECT_FALSE(stored().saveCredentials);
    const QByteArray file = shell.tree.read(shell.tree.userSettingsPath());
    EXPECT_FALSE(file.contains(AccountServerFixture::kTestPassword.toUtf8().toBase64()));
    EXPECT_FALSE(file.contains(AccountServerFixture::kTestEmail.toUtf8().toBase64()));
    EXPECT_TRUE(file.contains("<pw/>") || file.contains("<pw></pw>")) << file.constData();
}

TEST_F(SettingsPageTest, ResetButtonsPutTheDefaultFolderInTheFieldAndStoreNothing) {
    const QString ownTemp = folder("own temp");
    const QString ownBackup = folder("own backup");
    change([&](UserSettingsRecord& s) {
        s.tempFolder = ownTemp;
        s.backupFolder = ownBackup;
    });
    // A file where the default backup folder belongs goes; the folder is made.
    const QString defaultBackup = store().getDefaultBackupPath();
    QDir(defaultBackup).removeRecursively();
    shell.tree.write(QStringLiteral("data/ZORIVAN Lorix/Backup"), "not a folder");
    open();
    EXPECT_TRUE(widget<QPushButton>("resetTemporaryToDefault")->isEnabled());
    widget<QPushButton>("resetTemporaryToDefault")->click();
    widget<QPushButton>("resetToBackupDefault")->click();
    EXPECT_EQ(widget<QLineEdit>("tempFiles_edit")->text(), store().getDefaultTemporaryPath());
    EXPECT_EQ(widget<QLineEdit>("backups_edit")->text(), defaultBackup);
    EXPECT_FALSE(widget<QPushButton>("resetTemporaryToDefault")->isEnabled());
    EXPECT_FALSE(widget<QPushButton>("resetToBackupDefault")->isEnabled());
    EXPECT_TRUE(QFileInfo(defaultBackup).isDir());
    EXPECT_EQ(stored().tempFolder, ownTemp);
    EXPECT_EQ(stored().backupFolder, ownBackup);
}

} // namespace
} // namespace ZorivanLorix

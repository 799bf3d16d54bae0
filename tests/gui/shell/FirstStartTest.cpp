// The first start of the program, run by the shell's own composition against the stand-in account
// server: the language list, the language and its country stored, the version check and the site, the
// consent notice, the banner, the first-start settings page and its Save. The table covers each answer
// of the version check; the end of the road (the sign-in) belongs to the login flow and is checked
// when it is there.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "gui/core/SettingsManager.h"
#include "gui/shell/UserInteractionManager.h"
#include "gui/views/common/LorixMainHeaderView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/common/WelcomeView.h"
#include "gui/views/features/language/DataTransmissionConfirmationView.h"
#include "gui/views/features/language/LanguageComponentView.h"
#include "gui/views/features/language/LanguageSelectionView.h"
#include "gui/views/features/settings/SettingsView.h"
#include "gui/views/features/update/UpdateSoftwareView.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/ShellProbe.h"

namespace ZorivanLorix {
namespace {

constexpr int kPatienceMs = 30000;

LanguageComponentView* entryOf(const UserInteractionManager& manager, const QString& name) {
    for (auto* entry : ShellProbe::views(manager).languageSelection->findChildren<LanguageComponentView*>()) {
        if (entry->accessibleName() == name)
            return entry;
    }
    return nullptr;
}

QStringList offeredLanguages(const UserInteractionManager& manager) {
    QStringList names;
    for (auto* entry : ShellProbe::views(manager).languageSelection->findChildren<LanguageComponentView*>())
        names << entry->accessibleName();
    return names;
}

// Clicks the language and waits until the start has gone on to the consent notice or elsewhere.
void chooseLanguage(ShellFixture& shell, const QString& name) {
    LanguageComponentView* entry = entryOf(*shell.manager, name);
    ASSERT_NE(entry, nullptr) << qPrintable(name);
    QTest::mouseClick(entry, Qt::LeftButton);
    // The version check is under way: its answer comes through the event loop.
    ASSERT_TRUE(QTest::qWaitFor(
        [&shell]() {
            const ShellViews& views = ShellProbe::views(*shell.manager);
            return views.dataTransmissionConfirmation->isVisible() || views.programUpdateOffer->isVisible();
        },
        kPatienceMs));
}

// The queries the server had, without the client events that raised errors send on their own.
QStringList queries(const ShellFixture& shell) {
    QStringList result = shell.commands();
    result.removeAll(QStringLiteral("notifyClientEvent"));
    return result;
}

QByteArray userSettingsFile(const ShellFixture& shell) {
    return shell.tree.read(shell.tree.userSettingsPath());
}

TEST(FirstStartTest, TheLanguageItsCountryTheSiteAndTheConsentLeadToTheFirstStartSettings) {
    ShellFixture shell;
    ASSERT_TRUE(shell.start(true));
    UserInteractionManager& manager = *shell.manager;
    const ShellViews& views = ShellProbe::views(manager);
    // Nothing but the list: no workflow runs, and the list offers each language that has a country.
    EXPECT_TRUE(views.languageSelection->isVisible());
    EXPECT_TRUE(ShellProbe::mainWindow(manager)->isVisible());
    // The controls wait for the language and the consent (the start's own busy state holds them).
    EXPECT_EQ(ShellProbe::disabledButtonsCount(manager), 1);
    EXPECT_FALSE(shell.commands().contains(QStringLiteral("getSoftwareVersion")));
    const QStringList offered = offeredLanguages(manager);
    EXPECT_EQ(offered.size(), 26) << qPrintable(offered.join(QLatin1Char('|')));
    EXPECT_EQ(offered.value(0), QStringLiteral("Dansk"));
    EXPECT_EQ(offered.indexOf(QStringLiteral("North American English")), 12);

    chooseLanguage(shell, QStringLiteral("North American English"));
    EXPECT_FALSE(views.languageSelection->isVisible());
    const UserSettingsRecord chosen = SettingsManager::instance()->getUserSettings();
    EXPECT_EQ(chosen.languageToken, QStringLiteral("en"));
    EXPECT_EQ(chosen.languageCode, QStringLiteral("21"));
    EXPECT_EQ(chosen.country, QStringLiteral("US"));
    EXPECT_EQ(chosen.countryCode, QStringLiteral("21"));
    EXPECT_TRUE(userSettingsFile(shell).contains("<language>21</language>"));
    EXPECT_TRUE(userSettingsFile(shell).contains("<country>US</country>"));
    EXPECT_EQ(queries(shell), QStringList({QStringLiteral("getSoftwareVersion"), QStringLiteral("resolveSite")}));
    EXPECT_EQ(SettingsManager::instance()->getServerUrls().resolvedSite, shell.server.address(QStringLiteral("/site")));
    // The wait for the server is over: the notice can be answered; the controls come with the consent.
    EXPECT_TRUE(views.dataTransmissionConfirmation->isVisible());
    EXPECT_FALSE(views.waitView->isVisible());
    EXPECT_EQ(ShellProbe::disabledButtonsCount(manager), 1);
    EXPECT_FALSE(SettingsManager::instance()->getUserSettings().fileTransferEnabled);

    // Next: the consent stored, the banner asked for, then the first start's settings page.
    views.dataTransmissionConfirmation->findChild<QPushButton*>(QStringLiteral("nextButton"))->click();
    EXPECT_FALSE(views.dataTransmissionConfirmation->isVisible());
    EXPECT_TRUE(queries(shell).contains(QStringLiteral("getClientInfo")));
    SettingsView* settings = views.settings;
    ASSERT_TRUE(settings->isVisible());
    EXPECT_EQ(ShellProbe::disabledButtonsCount(manager), 0);
    EXPECT_EQ(views.header->title(), QStringLiteral("Settings"));
    EXPECT_FALSE(settings->findChild<QWidget*>(QStringLiteral("bodyDataTransmission"))->isVisible());
    EXPECT_TRUE(settings->findChild<QCheckBox*>(QStringLiteral("transmission_check"))->isChecked());
    const QByteArray file = userSettingsFile(shell);
    EXPECT_TRUE(file.contains("<code>0</code>"));
    EXPECT_TRUE(file.contains("<enableFiletransfer>true</enableFiletransfer>"));
    EXPECT_EQ(settings->findChild<QComboBox*>(QStringLiteral("language_combo"))->currentText(),
              QStringLiteral("North American English"));
    EXPECT_EQ(settings->findChild<QComboBox*>(QStringLiteral("contry_combo"))->currentText(),
              QStringLiteral("United States"));

    // Save goes on with the start where the language list interrupted it: the sign-in. Its dialog is
    // cancelled here as a user would; the device is then read, and this shell has none (its error closed).
    DialogWatch deviceErrors;
    bool loginShown = false;
    QTimer cancelLogin;
    QObject::connect(&cancelLogin, &QTimer::timeout, [&loginShown]() {
        for (QWidget* widget : QApplication::allWidgets()) {
            if (widget->isVisible() && widget->accessibleName() == QLatin1String("ZorivanLorix::LoginView")) {
                loginShown = true;
                if (auto* cancel = widget->findChild<QPushButton*>(QStringLiteral("quitButton")))
                    cancel->click();
            }
        }
    });
    cancelLogin.start(20);
    settings->findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
    EXPECT_FALSE(settings->isVisible());
    EXPECT_EQ(views.header->title(), QStringLiteral("Welcome"));
    EXPECT_TRUE(loginShown);
    cancelLogin.stop();
    // The choices of the whole road, as the next start reads them.
    const QByteArray saved = userSettingsFile(shell);
    for (const char* element : {"<code>0</code>", "<language>21</language>", "<country>US</country>",
                                "<enableFiletransfer>true</enableFiletransfer>"})
        EXPECT_TRUE(saved.contains(element)) << element << "\n" << saved.constData();
    // The controls come back once the event that ended the last operation is handled.
    EXPECT_TRUE(QTest::qWaitFor([&manager]() { return ShellProbe::disabledButtonsCount(manager) == 0; }, 30000))
        << ShellProbe::disabledButtonsCount(manager);
}

// The first start's settings page stands until its Save, which goes on to the sign-in: the side menu
// and the menu entries that lead elsewhere do nothing there, File > Exit stays within reach, and once the
// start has gone on the side menu answers again.
TEST(FirstStartTest, TheFirstStartsSettingsPageStandsUntilItsSaveGoesOnToTheSignIn) {
    ShellFixture shell;
    ASSERT_TRUE(shell.start(true));
    UserInteractionManager& manager = *shell.manager;
    const ShellViews& views = ShellProbe::views(manager);
    chooseLanguage(shell, QStringLiteral("English"));
    views.dataTransmissionConfirmation->findChild<QPushButton*>(QStringLiteral("nextButton"))->click();
    ASSERT_TRUE(views.settings->isVisible());

    DialogWatch dialogs;
    LoginWatch logins;
    LorixMainWindow& window = *ShellProbe::mainWindow(manager);
    const auto action = [&window](const char* name) { return window.findChild<QAction*>(QLatin1String(name)); };
    const auto sideMenu = [&views](const char* name) {
        return [button = views.menu->findChild<QAbstractButton*>(QLatin1String(name))]() {
            QTest::mouseClick(button, Qt::LeftButton);
        };
    };
    const auto menuEntry = [&action](const char* name) {
        return [entry = action(name)]() { entry->trigger(); };
    };
    const struct {
        const char* what;
        std::function<void()> choose;
    } ways[] = {
        {"side menu: Manual", sideMenu("m_manualButton")},
        {"side menu: Download", sideMenu("m_downloadButton")},
        {"side menu: Backup", sideMenu("m_backupButton")},
        {"side menu: Update", sideMenu("m_updateButton")},
        {"side menu: My device", sideMenu("m_systemButton")},
        {"side menu: Shop", sideMenu("m_shopButton")},
        {"File > Settings", menuEntry("actionChange_settings")},
        {"My device > Manual", menuEntry("actionManual")},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        way.choose();
        QCoreApplication::processEvents();
        EXPECT_TRUE(views.settings->isVisible());
        EXPECT_EQ(views.header->title(), QStringLiteral("Settings"));
    }
    EXPECT_EQ(logins.shown, 0);
    EXPECT_EQ(dialogs.shown, 0);
    EXPECT_TRUE(window.menuBar()->isEnabled());
    EXPECT_TRUE(window.findChild<QMenu*>(QStringLiteral("menuFile"))->menuAction()->isEnabled());
    EXPECT_TRUE(action("actionExit")->isEnabled());

    views.settings->findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
    EXPECT_EQ(logins.shown, 1);
    EXPECT_TRUE(QTest::qWaitFor([&manager]() { return ShellProbe::disabledButtonsCount(manager) == 0; }, kPatienceMs));
    EXPECT_TRUE(views.menu->isEnabled());
    EXPECT_TRUE(action("actionChange_settings")->isEnabled());
}

struct VersionCase {
    const char* name;
    QJsonObject answer; // the stand-in's behaviour for getSoftwareVersion
    bool consent;       // the notice follows
    bool offer;         // the program-update offer follows
    QStringList commands;
};

class FirstStartVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(FirstStartVersionTest, TheVersionAnswerDecidesWhatFollowsTheLanguage) {
    const VersionCase& c = GetParam();
    ShellFixture shell;
    ASSERT_TRUE(shell.start(true));
    shell.server.setCommand(QStringLiteral("getSoftwareVersion"), c.answer);
    DialogWatch dialogs;
    const QString siteBefore = SettingsManager::instance()->getServerUrls().resolvedSite;
    chooseLanguage(shell, QStringLiteral("Deutsch"));
    const ShellViews& views = ShellProbe::views(*shell.manager);
    EXPECT_EQ(views.dataTransmissionConfirmation->isVisible(), c.consent);
    EXPECT_EQ(views.programUpdateOffer->isVisible(), c.offer);
    QStringList expected = c.commands;
    if (c.consent)
        expected.removeAll(QStringLiteral("getClientInfo"));
    EXPECT_EQ(queries(shell), expected);
    // No error is shown on the way, and the window answers: the wait has ended.
    EXPECT_EQ(dialogs.shown, 0);
    EXPECT_FALSE(views.waitView->isVisible());
    const UserSettingsRecord chosen = SettingsManager::instance()->getUserSettings();
    EXPECT_EQ(chosen.languageCode, QStringLiteral("2"));
    EXPECT_EQ(chosen.country, QStringLiteral("DE"));
    if (c.consent) {
        // Only the start's own busy state holds the controls, and the consent ends it.
        EXPECT_EQ(ShellProbe::disabledButtonsCount(*shell.manager), 1);
        // Without an answer the site stays as it was.
        EXPECT_EQ(SettingsManager::instance()->getServerUrls().resolvedSite, siteBefore);
        // The notice can be answered and the window closed.
        views.dataTransmissionConfirmation->findChild<QPushButton*>(QStringLiteral("nextButton"))->click();
        EXPECT_TRUE(views.settings->isVisible());
        EXPECT_EQ(queries(shell), c.commands);
        EXPECT_EQ(ShellProbe::disabledButtonsCount(*shell.manager), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FirstStartVersionTest,
    ::testing::Values(
        VersionCase{"AnUpdate", serverResult("100"), false, true,
                    {QStringLiteral("getSoftwareVersion"), QStringLiteral("getSoftwareVersion")}},
        VersionCase{"LostConnection", QJsonObject{{QStringLiteral("cut"), true}}, true, false,
                    {QStringLiteral("getSoftwareVersion"), QStringLiteral("getClientInfo")}},
        VersionCase{"AnotherServerError", serverResult("201"), true, false,
                    {QStringLiteral("getSoftwareVersion"), QStringLiteral("getClientInfo")}}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

// In the child of a death test: the first start against a server that does not support this program.
void chooseAgainstUnsupportingServer(int serverPort) {
    SettingsTestTree tree;
    fillProgramTree(tree, serverPort, true);
    DialogWatch dialogs;
    auto* manager =
        UserInteractionManager::instance(englishTranslators(tree), nullptr, kShellWorkFolderName, nullptr);
    manager->init();
    LanguageComponentView* entry = entryOf(*manager, QStringLiteral("English"));
    if (entry)
        QTest::mouseClick(entry, Qt::LeftButton);
    QTest::qWait(kPatienceMs);
    std::exit(0);
}

TEST(FirstStartDeathTest, AnUnsupportedProgramEndsTheFirstStartWithExitCodeOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::unique_ptr<AccountServerFixture> server;
    const int port = deathTestServerPort(server, [](AccountServerFixture& parents) {
        parents.setCommand(QStringLiteral("getSoftwareVersion"), serverResult("203"));
    });
    EXPECT_EXIT(chooseAgainstUnsupportingServer(port), ::testing::ExitedWithCode(1), "error dialog shown");
    qunsetenv("LORIX_TEST_SERVER_PORT");
    const QStringList events = clientEvents(*server, QStringLiteral("resultCode"));
    EXPECT_TRUE(events.contains(QStringLiteral("resultCode=FS203"))) << qPrintable(events.join(QLatin1Char('|')));
    EXPECT_TRUE(events.contains(QStringLiteral("resultCode=CG2008"))) << qPrintable(events.join(QLatin1Char('|')));
}

} // namespace
} // namespace ZorivanLorix

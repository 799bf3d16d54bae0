// The settings page as the menu table's entry: its opening tells the shell and learns whether it is the
// first start's; the save hands that flag to the shell, and only a later save returns to the welcome page
// (the first start goes on in the shell, which sets its own page); Return empties the work area, and the
// controller's busy phases reach the work area.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>

#include "gui/controllers/settings/SettingsPage.h"
#include "gui/views/common/WelcomeView.h"
#include "gui/views/features/settings/SettingsView.h"
#include "tests/support/gui/FeatureDoubles.h"
#include "tests/support/gui/KeysAsTexts.h"
#include "tests/support/gui/QueryManagerDouble.h"
#include "tests/support/gui/RecordingGuiLogger.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

// A store whose language and country the page's lists know.
class KnownChoices : public SettingsDouble {
public:
    bool findLanguageByCode(const QString&, LanguageEntry& language) override {
        language.displayName = QStringLiteral("English");
        return true;
    }
    bool findCountry(const QString&, CountryEntry& country) override {
        country.displayName = QStringLiteral("United Kingdom");
        return true;
    }
};

class SettingsEntryTest : public ::testing::Test {
protected:
    SettingsEntryTest() : view(new SettingsView(&area)), welcome(new WelcomeView(&area)) {
        QDir(folders.path()).mkpath(QStringLiteral("temp"));
        QDir(folders.path()).mkpath(QStringLiteral("backup"));
        settings.user.tempFolder = folders.filePath(QStringLiteral("temp"));
        settings.user.backupFolder = folders.filePath(QStringLiteral("backup"));
        view->hide();
        welcome->hide();
        area.show();
        SettingsPage::Roads roads;
        roads.opening = [this]() {
            roadsTaken << QStringLiteral("opening");
            return firstStart;
        };
        roads.saved = [this](bool first) {
            roadsTaken << (first ? QStringLiteral("saved at the first start") : QStringLiteral("saved"));
        };
        page.reset(new SettingsPage(work, {view, &languages, nullptr, welcome}, roads,
                                    ControllerPeers{&commands, &progress, &settings, nullptr, &queries}));
    }

    KeysAsTexts keys;
    RecordingLogScope log;
    QTemporaryDir folders;
    KnownChoices settings;
    FeatureProgressDouble progress;
    CommandManagerDouble commands;
    QueryManagerDouble queries;
    QWidget area;
    QWidget languages;
    SettingsView* view;
    WelcomeView* welcome;
    WorkAreaDouble work;
    bool firstStart = false;
    QStringList roadsTaken;
    std::unique_ptr<SettingsPage> page;
};

TEST_F(SettingsEntryTest, TheSaveHandsTheOpeningsFlagToTheShellAndOnlyALaterOneReturnsHome) {
    const struct {
        const char* name;
        bool firstStart;
        QStringList roads;
        QStringList afterSave;
        bool welcome;
    } cases[] = {
        {"after the first start's language choice", true, {"opening", "saved at the first start"}, {}, false},
        {"later", false, {"opening", "saved"}, {"header 1313||Welcome", "info 1312"}, true},
    };
    EXPECT_EQ(page->gate(), IFeaturePage::Gate::None);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        firstStart = c.firstStart;
        roadsTaken.clear();
        work.calls.clear();
        welcome->hide();
        page->open();
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(work.calls, (QStringList{"header 1333||Settings", "info 1428"}));

        work.calls.clear();
        view->findChild<QAbstractButton*>(QStringLiteral("saveButton"))->click();
        EXPECT_FALSE(view->isVisible());
        EXPECT_EQ(roadsTaken, c.roads);
        EXPECT_EQ(work.calls, c.afterSave);
        EXPECT_EQ(welcome->isVisible(), c.welcome);
        EXPECT_TRUE(commands.calls.isEmpty()); // no folder moved
    }
}

TEST_F(SettingsEntryTest, ReturnEmptiesTheWorkAreaAndTheControllersBusyPhasesReachIt) {
    page->open();
    work.calls.clear();
    view->findChild<QAbstractButton*>(QStringLiteral("quitButton"))->click();
    Q_EMIT page->controller()->disableLorixMainWindowsButtons_signal();
    Q_EMIT page->controller()->enableLorixMainWindowsButtons_signal();
    EXPECT_EQ(work.calls, (QStringList{"reset", "busy", "not busy"}));
    EXPECT_TRUE(roadsTaken.filter(QStringLiteral("saved")).isEmpty());
}

} // namespace
} // namespace ZorivanLorix

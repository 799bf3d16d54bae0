// The settings page's own part: the folder choosers (forward slashes, a cancelled chooser or the root
// change nothing), the reset buttons against the default folders, the integrity-check modes, the
// consent group, the proxy fields and the page's buttons.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include "gui/views/features/settings/SettingsView.h"
#include "tests/support/gui/FileChooserDouble.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

// Puts the settings page between a settings double with fixed default folders and a file chooser
// double with prepared answers. The page reaches the folders through callbacks, so the tests can
// tell apart the stored folder, the default folder and the text in the field. Button clicks either
// change the fields or leave the page as signals; storing is left to whoever receives them. Modes,
// proxy values and the consent group are set through the view's methods and read back from its
// widgets.
class FolderSettings : public SettingsDouble {
public:
    QString getDefaultTemporaryPath() override { return QStringLiteral("/home/anna/.local/share/ZORIVAN Lorix/Temp"); }
    QString getDefaultBackupPath() override { return QStringLiteral("/home/anna/.local/share/ZORIVAN Lorix/Backup"); }
};

// Wires a new page to the doubles for each test. The stored folders differ from the defaults, so a
// mix-up between the two shows in the expectations.
class SettingsViewTest : public ::testing::Test {
protected:
    SettingsViewTest() {
        settings.user.tempFolder = QStringLiteral("/stored/temp");
        settings.user.backupFolder = QStringLiteral("/stored/backup");
        // As the page's controller hands them: read from the store when the page asks.
        SettingsView::Folders folders;
        // The callbacks capture this and read settings when called, so a value changed later is
        // seen without another setFolders.
        folders.defaultTemporary = [this]() { return settings.getDefaultTemporaryPath(); };
        folders.defaultBackup = [this]() { return settings.getDefaultBackupPath(); };
        folders.storedTemporary = [this]() { return settings.user.tempFolder; };
        folders.storedBackup = [this]() { return settings.user.backupFolder; };
        view.setFolders(folders);
    }
    QString tempText() { return child<QLineEdit>(view, "tempFiles_edit")->text(); }
    QString backupText() { return child<QLineEdit>(view, "backups_edit")->text(); }
    bool tempResetEnabled() { return child<QPushButton>(view, "resetTemporaryToDefault")->isEnabled(); }
    bool backupResetEnabled() { return child<QPushButton>(view, "resetToBackupDefault")->isEnabled(); }

    FolderSettings settings;
    RegisteredFileChooser chooser;
    // Declared last, so it is destroyed first, while the settings its callbacks read and the
    // registered chooser still exist.
    SettingsView view;
};

TEST_F(SettingsViewTest, TheChoosersTakeAFolderWithForwardSlashesAndNothingElse) {
    view.setTempFolder(QStringLiteral("/before"));
    // Starts with the default in the backup field, where its reset button is disabled; the button
    // found enabled at the end is then the work of the chooser.
    view.setBackupFolder(settings.getDefaultBackupPath());
    const struct {
        const char* answer;
        // The rows build on one another, as they share one page: a refused answer must leave the
        // text of the row before. A lone backslash is refused like "/", so the root is recognised
        // in either spelling.
        const char* field;
    } cases[] = {
        {"C:\\Users\\anna\\Lorix temp", "C:/Users/anna/Lorix temp"},
        {"", "C:/Users/anna/Lorix temp"},  // cancelled
        {"/", "C:/Users/anna/Lorix temp"}, // the root
        {"\\", "C:/Users/anna/Lorix temp"},
        {"/home/anna/t", "/home/anna/t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        chooser->answers = {QString::fromUtf8(c.answer)};
        child<QPushButton>(view, "browseTemp_pushButton")->click();
        EXPECT_EQ(tempText(), QString::fromUtf8(c.field));
    }
    // Each chooser starts in the stored folder, and the backup one fills its own field.
    chooser->answers = {QStringLiteral("/media/usb/backups")};
    child<QPushButton>(view, "browseBackup_pushButton")->click();
    EXPECT_EQ(backupText(), QStringLiteral("/media/usb/backups"));
    EXPECT_EQ(tempText(), QStringLiteral("/home/anna/t"));
    EXPECT_EQ(chooser->startedIn.last(), QStringLiteral("/stored/backup"));
    // startedIn gathers the start folders of all the runs. The first click began in /stored/temp
    // although the field held /before, so the field's text does not decide where a chooser opens.
    EXPECT_EQ(chooser->startedIn.first(), QStringLiteral("/stored/temp"));
    EXPECT_TRUE(backupResetEnabled());
    // Nothing is stored by the page.
    EXPECT_EQ(settings.user.tempFolder, QStringLiteral("/stored/temp"));
}

TEST_F(SettingsViewTest, AResetButtonIsDisabledExactlyWhileItsFieldHoldsTheDefault) {
    const QString defaultTemp = settings.getDefaultTemporaryPath();
    const struct {
        // The comparison is exact: the default with a slash added, or in capitals, counts as
        // another folder and enables the button.
        QString temp;
        QString backup;
        bool tempReset;
        bool backupReset;
    } cases[] = {
        {defaultTemp, settings.getDefaultBackupPath(), false, false},
        {defaultTemp + QLatin1Char('/'), settings.getDefaultBackupPath(), true, false},
        {defaultTemp.toUpper(), QStringLiteral("/other"), true, true},
    };
    for (const auto& c : cases) {
        view.setTempFolder(c.temp);
        view.setBackupFolder(c.backup);
        EXPECT_EQ(tempResetEnabled(), c.tempReset) << qPrintable(c.temp);
        EXPECT_EQ(backupResetEnabled(), c.backupReset) << qPrintable(c.backup);
    }
    // A chooser that lands on the default disables the button as well.
    chooser->answers = {defaultTemp};
    child<QPushButton>(view, "browseTemp_pushButton")->click();
    EXPECT_FALSE(tempResetEnabled());
    // The plain text setters leave the buttons alone.
    view.setTempFolderText(QStringLiteral("/elsewhere"));
    EXPECT_FALSE(tempResetEnabled());
}

TEST_F(SettingsViewTest, IntegrityModesMapToTheirButtonsAndNoneReadsAsAlways) {
    // Read before any mode is set: with no button chosen the mode is 0, the same value as for
    // always.
    EXPECT_EQ(view.integrityCheckMode(), 0);
    const struct {
        int mode;
        // Mode 0 comes last, so its button has to be chosen by a real change from mode 2 and
        // cannot pass on the starting state.
        const char* button;
    } modes[] = {{1, "neverPerformIntegrityCheck"}, {2, "askBeforeIntegrityCheck"}, {0, "alwaysPerformIntegrityCheck"}};
    for (const auto& m : modes) {
        view.setIntegrityCheckMode(m.mode);
        EXPECT_TRUE(child<QRadioButton>(view, m.button)->isChecked()) << m.button;
        EXPECT_EQ(view.integrityCheckMode(), m.mode);
    }
}

TEST_F(SettingsViewTest, TheProxyGroupStaysHiddenAndItsFieldsFollowTheSystemBox) {
    EnglishLook look;
    view.show();
    EXPECT_FALSE(child<QWidget>(view, "proxyWidget")->isVisible());
    EXPECT_FALSE(child<QWidget>(view, "topProxy")->isVisible());
    view.setProxyHost(QStringLiteral("  proxy.example.net "));
    view.setProxyPort(QStringLiteral("8080 "));
    view.setProxyUser(QStringLiteral(" anna"));
    // Blanks at both ends are dropped from the password too, so a proxy password that begins or
    // ends with a space does not survive the round trip.
    view.setProxyPassword(QStringLiteral(" pw "));
    EXPECT_EQ(view.proxyHost(), QStringLiteral("proxy.example.net"));
    EXPECT_EQ(view.proxyPort(), QStringLiteral("8080"));
    EXPECT_EQ(view.proxyUser(), QStringLiteral("anna"));
    EXPECT_EQ(view.proxyPassword(), QStringLiteral("pw"));
    EXPECT_EQ(child<QLineEdit>(view, "passwordLineEdit")->echoMode(), QLineEdit::Password);

    auto* host = child<QLineEdit>(view, "hostLineEdit");
    auto* systemBox = child<QCheckBox>(view, "systemSettingsCB");
    // Ticked means the system's proxy is used and the host field is read-only. The two clicks
    // below untick and tick the box again, which leaves it ticked for the last step.
    view.setUseSystemProxy(true);
    EXPECT_TRUE(view.useSystemProxy());
    EXPECT_TRUE(host->isReadOnly());
    systemBox->click();
    EXPECT_FALSE(host->isReadOnly());
    systemBox->click();
    EXPECT_TRUE(host->isReadOnly());
    // Unticked by the controller, the box's own change gives the fields back.
    view.setUseSystemProxy(false);
    EXPECT_FALSE(view.useSystemProxy());
    EXPECT_FALSE(host->isReadOnly());
}

TEST_F(SettingsViewTest, TheConsentGroupHidesAndShowsAsOne) {
    // Needed before hiding: in a window not yet shown nothing is visible, and the checks for
    // hidden parts would pass without proving anything.
    view.show();
    view.hideDataTransmission();
    for (const char* part : {"topDataTransmission", "bodyDataTransmission", "bottomDataTransmission"})
        EXPECT_FALSE(child<QWidget>(view, part)->isVisible()) << part;
    EXPECT_FALSE(child<QCheckBox>(view, "transmission_check")->isVisible());
    view.showDataTransmission();
    for (const char* part : {"topDataTransmission", "bodyDataTransmission", "bottomDataTransmission"})
        EXPECT_TRUE(child<QWidget>(view, part)->isVisible()) << part;
    EXPECT_EQ(child<QCheckBox>(view, "transmission_check")->accessibleName(),
              QStringLiteral("dataTransmissionConfirmation"));
    EXPECT_EQ(child<QCheckBox>(view, "askOnExitCheck")->accessibleName(), QStringLiteral("askOnExit"));
    // No setter was called for this box, so ticked is its state on a new page.
    EXPECT_TRUE(child<QCheckBox>(view, "askOnExitCheck")->isChecked());
}

TEST_F(SettingsViewTest, TheButtonsSignalAndReturnClosesThePageWithoutStoring) {
    EnglishLook look;
    // The page made before the translation takes it on the language change.
    QCoreApplication::processEvents();
    view.show();
    EnglishLook::save(view, QStringLiteral("SettingsView"));
    // Named like a slot, but it is a signal of the view, which is why a spy can listen to it.
    QSignalSpy saved(&view, &SettingsView::on_saveButton_clicked);
    QSignalSpy quit(&view, &SettingsView::quitButtonClicked);
    QSignalSpy tempReset(&view, &SettingsView::resetTemporaryPathToDefault);
    QSignalSpy backupReset(&view, &SettingsView::resetBackupPathToDefault);
    EXPECT_EQ(child<QPushButton>(view, "saveButton")->text(), QStringLiteral("Save settings"));
    child<QPushButton>(view, "saveButton")->click();
    child<QPushButton>(view, "resetTemporaryToDefault")->click();
    child<QPushButton>(view, "resetToBackupDefault")->click();
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(tempReset.count(), 1);
    EXPECT_EQ(backupReset.count(), 1);
    // Saving and both resets only report, and the page stays open.
    EXPECT_TRUE(view.isVisible());

    // Starts as true, so the expectation also fails if the signal never comes. The lambda then
    // records that the page was already hidden when quitButtonClicked went out.
    bool visibleAtQuit = true;
    QObject::connect(&view, &SettingsView::quitButtonClicked, [&]() { visibleAtQuit = view.isVisible(); });
    EXPECT_EQ(child<QPushButton>(view, "quitButton")->text(), QStringLiteral("Return without saving"));
    child<QPushButton>(view, "quitButton")->click();
    EXPECT_EQ(quit.count(), 1);
    EXPECT_FALSE(visibleAtQuit);
    EXPECT_FALSE(view.isVisible());
    // Still the one save from before: returning does not send a save signal.
    EXPECT_EQ(saved.count(), 1);
}

} // namespace
} // namespace ZorivanLorix

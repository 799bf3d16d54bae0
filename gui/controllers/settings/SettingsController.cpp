/*
 * Loads the stored settings into the settings page and, on save, writes the choices back and has
 * changed folders moved. init must run first, because it fills the peers, finds the page's widgets
 * and connects its signals; ShowView then puts the current values into them. A save spans several
 * slots that share m_working: the options are stored at once, a changed language or country also
 * sends a site query, and the folder moves run one after the other, temporary before backup. A new
 * folder path enters m_working only when its move has succeeded.
 */
#include "gui/controllers/settings/SettingsController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>

#include "gui/core/BackendNumbers.h"
#include "gui/core/Constants.h"
#include "gui/core/FilledText.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/ICommandManager.h"
#include "gui/core/IQueryManager.h"
#include "gui/core/ISettingsManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/errors/ErrorCode.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/views/features/settings/SettingsView.h"

namespace ZorivanLorix {

namespace {
// The progress monitor's operations of the two moves.
constexpr int kMoveTempFolderOperation = 4;
constexpr int kMoveBackupFolderOperation = 5;

// The text without one trailing "/"; whether there was one.
QString withoutTrailingSlash(const QString& text, bool* removed = nullptr) {
    // Takes off one slash only, so "/data/tmp/" gives "/data/tmp" but "/data/tmp//" gives
    // "/data/tmp/", and a lone "/" gives an empty text.
    const bool trailing = text.endsWith(QLatin1Char('/'));
    if (removed)
        *removed = trailing;
    return trailing ? text.left(text.size() - 1) : text;
}

// An empty path, a missing one and a path that names a file all give false, so ShowView treats the
// three alike and resets the folder.
bool isFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}
} // namespace

SettingsController::SettingsController(const ControllerPeers& peers) : m_peers(peers) {}

SettingsController::~SettingsController() {
    if (m_view)
        m_view->disconnect(this);
}

void SettingsController::init(SettingsView* settingsView, QWidget* languageSelectionView) {
    // The check comes before any member changes, so a failed init leaves no half-made connections.
    // The language selection widget is only tested for null and not kept.
    if (!settingsView || !languageSelectionView) {
        pendingErrorDetail = QStringLiteral("Could not allocate resources!");
        throw createCriticalApplicationException(CG2008, false);
    }
    // The mask names the peers that the code below uses; a further peer needs its flag added here
    // before it is used.
    m_peers = m_peers.filled(ControllerPeers::Settings | ControllerPeers::Progress |
                             ControllerPeers::Commands | ControllerPeers::Queries);
    m_logger = GuiLogger::instance();
    m_view = settingsView;
    // The page compares its fields with the store's defaults and starts its choosers in the stored
    // folders, read when it asks.
    ISettingsManager* store = m_peers.settings;
    SettingsView::Folders folders;
    // The four functions capture the store's pointer and not the controller, so they need the
    // store, and not this object, to be alive when the page calls them.
    folders.defaultTemporary = [store]() { return store->getDefaultTemporaryPath(); };
    folders.defaultBackup = [store]() { return store->getDefaultBackupPath(); };
    folders.storedTemporary = [store]() { return store->getUserSettings().tempFolder; };
    folders.storedBackup = [store]() { return store->getUserSettings().backupFolder; };
    m_view->setFolders(folders);
    connect(m_view, &SettingsView::on_saveButton_clicked, this, &SettingsController::slot_saveButton);
    connect(m_view, &SettingsView::folderContainInvalidCharacters, this,
            &SettingsController::slot_folderContainInvalidCharacters);
    connect(m_view, &SettingsView::resetTemporaryPathToDefault, this,
            &SettingsController::resetTemporaryPathToDefault);
    connect(m_view, &SettingsView::resetBackupPathToDefault, this, &SettingsController::resetBackupPathToDefault);
    // The lookups go by object name, so the texts must match the page's spelling exactly,
    // "contry_combo" included. A name that is not found gives a null pointer, which the fill
    // methods and ShowView would then dereference.
    m_languageCombo = m_view->findChild<QComboBox*>(QStringLiteral("language_combo"));
    m_countryCombo = m_view->findChild<QComboBox*>(QStringLiteral("contry_combo"));
    m_tempEdit = m_view->findChild<QLineEdit*>(QStringLiteral("tempFiles_edit"));
    m_backupEdit = m_view->findChild<QLineEdit*>(QStringLiteral("backups_edit"));
    m_transmissionCheck = m_view->findChild<QCheckBox*>(QStringLiteral("transmission_check"));
    m_askOnExitCheck = m_view->findChild<QCheckBox*>(QStringLiteral("askOnExitCheck"));
    fillLanguageCombo();
    fillCountryCombo();
    const UserSettingsRecord settings = m_peers.settings->getUserSettings();
    m_view->setTempFolderText(settings.tempFolder);
    m_view->setBackupFolderText(settings.backupFolder);
}

// Joins the two lists by code to find a flag. A language whose code no country has gets no entry,
// and the break keeps one with several matching countries from being added twice; the first match
// gives the flag.
void SettingsController::fillLanguageCombo() {
    const CountryEntryList countries = m_peers.settings->getCountries();
    for (const LanguageEntry& language : m_peers.settings->getLanguages()) {
        for (const CountryEntry& country : countries) {
            if (country.code == language.code) {
                m_languageCombo->addItem(QIcon(country.flagPath), language.displayName);
                break;
            }
        }
    }
}

// Adds each country in the store's order with none left out, because takeLanguageAndCountry uses
// the chooser's index as the index into that same list. Sorting or filtering here would make a
// save store the wrong country.
void SettingsController::fillCountryCombo() {
    for (const CountryEntry& country : m_peers.settings->getCountries())
        m_countryCombo->addItem(QIcon(country.flagPath), country.displayName);
}

// A critical exception goes to the handler here, and callers get no return value that tells them
// whether the write worked.
void SettingsController::store(const UserSettingsRecord& settings) {
    try {
        m_peers.settings->setUserSettings(settings);
    } catch (const boost::shared_ptr<CriticalApplicationException>& error) {
        handleCriticalException(error);
    }
}

// Returns false in two different situations: the stored language or country is unknown, and the
// page has not been shown; or a folder had to be reset, and the page is already visible.
// firstStart is only kept for signal_settingsSaved and is separate from the stored flag tested
// below.
bool SettingsController::ShowView(bool firstStart) {
    m_firstStart = firstStart;
    UserSettingsRecord settings = m_peers.settings->getUserSettings();
    LanguageEntry language;
    if (!m_peers.settings->findLanguageByCode(settings.languageCode, language))
        return false;
    // A language that fillLanguageCombo left out gives index -1, hence no selection, and a later
    // save then keeps the stored language.
    m_languageCombo->setCurrentIndex(m_languageCombo->findText(language.displayName));
    CountryEntry country;
    if (!m_peers.settings->findCountry(settings.country, country))
        return false;
    m_countryCombo->setCurrentIndex(m_countryCombo->findText(country.displayName));

    // The stored flag is cleared on showing, not on saving, so the next call takes the other
    // branch even if the user leaves without saving. The check box is set here because a save
    // reads it whether or not it was offered.
    if (settings.firstStart) {
        m_transmissionCheck->setChecked(true);
        m_view->hideDataTransmission();
        settings.firstStart = false;
        store(settings);
    } else {
        m_view->showDataTransmission();
        m_transmissionCheck->setChecked(settings.fileTransferEnabled);
    }
    m_askOnExitCheck->setChecked(settings.askOnExit);
    m_view->setIntegrityCheckMode(settings.checkFileHash);

    m_view->raise();
    m_view->show();
    m_view->setProxyHost(settings.proxy.host);
    m_view->setProxyPort(settings.proxy.port);
    m_view->setProxyUser(settings.proxy.user);
    m_view->setProxyPassword(settings.proxy.password);
    m_view->setUseSystemProxy(settings.proxy.useSystemSettings);

    // Both folders are judged before either is reset, since the error code depends on the pair:
    // both missing gives CG2005, only the temporary one CG2012, only the backup one CG2011.
    const bool tempMissing = !isFolder(settings.tempFolder);
    const bool backupMissing = !isFolder(settings.backupFolder);
    if (tempMissing || backupMissing) {
        try {
            if (tempMissing)
                m_peers.settings->resetTemporaryPath();
            if (backupMissing)
                m_peers.settings->resetBackupPath();
        } catch (const boost::shared_ptr<CriticalApplicationException>& error) {
            handleCriticalException(error);
        }
        // The resets change the store, not this copy, so it is read again; storing the old copy
        // would bring the missing paths back.
        settings = m_peers.settings->getUserSettings();
        store(settings);
        const QString code = tempMissing && backupMissing ? CG2005 : (tempMissing ? CG2012 : CG2011);
        handleException(createApplicationException(code, false));
        m_view->setTempFolderText(settings.tempFolder);
        m_view->setBackupFolderText(settings.backupFolder);
        m_view->updateResetButtons();
        return false;
    }
    m_view->setTempFolderText(settings.tempFolder);
    m_view->setBackupFolderText(settings.backupFolder);
    m_view->updateResetButtons();
    return true;
}

QString SettingsController::prepareDefaultFolder(const QString& folder) {
    // A file in the folder's place goes; an existing folder stays as it is.
    if (QFileInfo::exists(folder))
        QFile::remove(folder);
    // The path is returned even after a failed write test, once the handler has returned, so the
    // page still receives the default.
    try {
        m_peers.settings->testWriteProtection(folder);
    } catch (const boost::shared_ptr<CriticalApplicationException>& error) {
        handleCriticalException(error);
    }
    return folder;
}

// Changes the page's field but not the stored path; that follows when the user saves and the move
// succeeds.
void SettingsController::resetTemporaryPathToDefault() {
    m_view->setTempFolder(prepareDefaultFolder(m_peers.settings->getDefaultTemporaryPath()));
}

void SettingsController::resetBackupPathToDefault() {
    m_view->setBackupFolder(prepareDefaultFolder(m_peers.settings->getDefaultBackupPath()));
}

void SettingsController::takeLanguageAndCountry() {
    // A page shown without a selection (a stored value the lists do not hold) keeps the stored value,
    // never an empty one that the settings file could not be read with again.
    const LanguageTable languages = m_peers.settings->getLanguages();
    // The language is looked up by its text, not its index, because fillLanguageCombo may skip
    // languages and the positions then differ from the store's table.
    const auto language = languages.constFind(m_languageCombo->currentText());
    if (m_languageCombo->currentIndex() >= 0 && language != languages.constEnd()) {
        m_working.languageToken = language->token;
        m_working.languageCode = language->code;
    }
    const CountryEntryList countries = m_peers.settings->getCountries();
    const int index = m_countryCombo->currentIndex();
    if (index >= 0 && index < countries.size()) {
        const CountryEntry& country = countries.at(index);
        m_working.country = country.token;
        m_working.countryCode = country.code;
        m_working.currency = country.currency;
    }
}

void SettingsController::slot_saveButton() {
    m_working = m_peers.settings->getUserSettings();
    m_logger->addEntry(QStringLiteral("Save from settings pressed!"));
    m_logger->addEntry(QStringLiteral("User: ") + m_working.user);
    // These five values must be copied before takeLanguageAndCountry overwrites them;
    // slot_RequestResolveSiteFinish puts them back when the site cannot be resolved.
    m_rollbackLanguageToken = m_working.languageToken;
    m_rollbackLanguageCode = m_working.languageCode;
    m_rollbackCountry = m_working.country;
    m_rollbackCountryCode = m_working.countryCode;
    m_rollbackCurrency = m_working.currency;
    takeLanguageAndCountry();

    if (m_working.languageToken != m_rollbackLanguageToken || m_working.country != m_rollbackCountry) {
        store(m_working);
        m_peers.progress->showWaitView();
        // Set before the call, because the second callback clears it and may run inside queryOnce;
        // setting it afterwards would undo that, and the slot would take the query for a sent one.
        m_siteQuerySent = true;
        queryOnce(
            *m_peers.queries, RESOLVE_SITE, {}, this, [this]() { slot_RequestResolveSiteFinish(); },
            [this]() {
                m_siteQuerySent = false;
                slot_RequestResolveSiteFinish();
            });
    }

    m_working.fileTransferEnabled = m_transmissionCheck->isChecked();
    m_working.askOnExit = m_askOnExitCheck->isChecked();
    m_working.checkFileHash = m_view->integrityCheckMode();
    m_working.firstStart = false;
    // The save-credentials choice stays the one the login made: a signed-in user who chose not to save
    // keeps the e-mail in memory, and taking that for a choice would put the password on disk.
    m_working.proxy.host = m_view->proxyHost();
    m_working.proxy.port = m_view->proxyPort();
    m_working.proxy.user = m_view->proxyUser();
    m_working.proxy.password = m_view->proxyPassword();
    m_working.proxy.useSystemSettings = m_view->useSystemProxy();
    // Stores the options with the old folder paths still in place, so a move that fails or is
    // refused leaves the settings pointing at the old folders.
    store(m_working);

    bool tempHadSlash = false;
    const QString tempText = withoutTrailingSlash(m_tempEdit->text(), &tempHadSlash);
    const QString backupText = withoutTrailingSlash(m_backupEdit->text());
    // The comparison ignores a trailing slash, so "/data/x/" and "/data/x" count as the same
    // folder. No move starts then, but the options above are already stored.
    if (tempText == backupText) {
        handleException(createApplicationException(CG2003, false));
        return;
    }
    // The move gets the path as typed, slash included; slot_FolderTempMoved cuts the slash before
    // storing, so "/data/tmp/" is moved to and "/data/tmp" is stored.
    m_newTempFolder = tempHadSlash ? tempText + QLatin1Char('/') : tempText;
    m_newBackupFolder = m_backupEdit->text();
    m_backupMoveBusy = false;
    // Only one move starts here. When both folders changed, the temporary one goes first and
    // slot_FolderTempMoved starts the backup move after it.
    if (tempText != m_working.tempFolder) {
        m_peers.commands->moveTempFolder(m_working.tempFolder, m_newTempFolder);
        if (!m_peers.commands->getStatus()) {
            // Connected before the operation starts, so that a finish signalled at once is not
            // missed, and only for this move, because both moves report through the same signal.
            connect(m_peers.progress, &IStatusProgress::operationFinish_signal, this,
                    &SettingsController::slot_FolderTempMoved);
            m_peers.progress->startOperation(kMoveTempFolderOperation, QString());
        }
    } else if (backupText != m_working.backupFolder) {
        startBackupMove();
    } else {
        m_peers.progress->hideWaitView();
    }
    m_view->hide();
    // Goes out without waiting for a running move or site query, so a receiver cannot take the new
    // folders as being in force yet.
    Q_EMIT signal_settingsSaved(m_firstStart);
}

void SettingsController::startBackupMove() {
    const QString message = filledText(
        QCoreApplication::translate("ZorivanLorix::SettingsController",
                                    "1437||Your old backup folder ('[OldFolder]') is being moved to the new "
                                    "folder ('[NewFolder]')."),
        {{QStringLiteral("[OldFolder]"), m_working.backupFolder},
         {QStringLiteral("[NewFolder]"), m_newBackupFolder}});
    m_peers.commands->moveBackupFolder(m_working.backupFolder, m_newBackupFolder);
    // A non-zero status means that the move did not start. After a temporary move the flag is set,
    // and clearing it both ends the network operation opened there and tells slot_FolderTempMoved
    // of the refusal; called straight from a save, the flag is false and nothing needs ending.
    if (m_peers.commands->getStatus()) {
        if (m_backupMoveBusy) {
            m_backupMoveBusy = false;
            m_peers.progress->runNetworkOperationFinish();
        }
        return;
    }
    connect(m_peers.progress, &IStatusProgress::operationFinish_signal, this,
            &SettingsController::slot_FolderBackupMoved);
    m_peers.progress->startOperation(kMoveBackupFolderOperation, message);
}

void SettingsController::slot_RequestResolveSiteFinish() {
    bool resolved = false;
    if (m_siteQuerySent) {
        WebsiteInfo site;
        try {
            // Throws when the query failed, so resolved turns true only once the address has been
            // handed to the store; the two empty handlers lead to the rollback below.
            m_peers.queries->getResolveSiteResult(site);
            m_peers.settings->setResolvedSite(site.url);
            resolved = true;
        } catch (const boost::shared_ptr<ServerException>&) {
        } catch (const boost::shared_ptr<ConnectionLostException>&) {
        }
    }
    if (!resolved) {
        // No message: the language and country go back to what they were, the translation with them.
        m_working.languageToken = m_rollbackLanguageToken;
        // Only the language and country fields go back. The rest of m_working is stored as it
        // stands, so proxy and other options taken over in the same save survive the rollback.
        m_working.languageCode = m_rollbackLanguageCode;
        m_working.country = m_rollbackCountry;
        m_working.countryCode = m_rollbackCountryCode;
        m_working.currency = m_rollbackCurrency;
        store(m_working);
    }
    m_view->hide();
}

void SettingsController::slot_FolderTempMoved() {
    // Must come before startBackupMove: left connected, this slot would run again when the backup
    // move finishes.
    disconnect(m_peers.progress, &IStatusProgress::operationFinish_signal, this,
               &SettingsController::slot_FolderTempMoved);
    BackendStatusRecord status;
    try {
        m_peers.progress->checkBackendStatus(status);
    } catch (const boost::shared_ptr<CliException>& error) {
        // After a failed move both fields return to the stored folders, nothing is stored and a
        // requested backup move is not started. An aborted move does the same without a message.
        const UserSettingsRecord stored = m_peers.settings->getUserSettings();
        m_view->setTempFolder(stored.tempFolder);
        m_view->setBackupFolder(stored.backupFolder);
        if (error->getErrorCode()->finalStatus != kAbortStatus)
            handleException(error);
        return;
    }
    m_working.tempFolder = withoutTrailingSlash(m_newTempFolder);
    if (withoutTrailingSlash(m_newBackupFolder) != m_working.backupFolder) {
        // Set before startBackupMove, which clears it on refusal. If it is still set afterwards,
        // the move is running and slot_FolderBackupMoved takes over storing the new temporary
        // folder, whether the backup move succeeds or fails.
        m_backupMoveBusy = true;
        m_peers.progress->startNetworkOperation();
        startBackupMove();
        if (m_backupMoveBusy)
            return;
        // The backup move was refused: the temporary one stays in force.
    }
    store(m_working);
    m_view->hide();
}

void SettingsController::slot_FolderBackupMoved() {
    // The flag is set only when this move followed a temporary one. The network operation is ended
    // before the status is checked, so it ends on failure too.
    if (m_backupMoveBusy) {
        m_backupMoveBusy = false;
        m_peers.progress->runNetworkOperationFinish();
    }
    disconnect(m_peers.progress, &IStatusProgress::operationFinish_signal, this,
               &SettingsController::slot_FolderBackupMoved);
    BackendStatusRecord status;
    try {
        m_peers.progress->checkBackendStatus(status);
    } catch (const boost::shared_ptr<CliException>& error) {
        const UserSettingsRecord stored = m_peers.settings->getUserSettings();
        m_view->setBackupFolder(stored.backupFolder);
        // A temporary folder moved earlier in this save has moved: it is stored whatever became of the
        // backup folder.
        if (m_working.tempFolder != stored.tempFolder) {
            // For example, the temporary folder went from "/a/tmp" to "/b/tmp" and the backup move
            // then failed: the store still has "/a/tmp", the two differ, and "/b/tmp" is stored
            // beside the old backup folder.
            m_working.backupFolder = stored.backupFolder;
            store(m_working);
        }
        if (error->getErrorCode()->finalStatus != kAbortStatus)
            handleException(error);
        return;
    }
    // Stored without the slash because slot_saveButton compares typed paths in that form; a stored
    // "/b/old/" would differ from "/b/old" and start a move at the next save.
    m_working.backupFolder = withoutTrailingSlash(m_newBackupFolder);
    store(m_working);
    m_view->hide();
}

// Only reports the error; the page's fields and the stored settings stay as they are.
void SettingsController::slot_folderContainInvalidCharacters() {
    handleException(createApplicationException(CG2007, false));
}

} // namespace ZorivanLorix

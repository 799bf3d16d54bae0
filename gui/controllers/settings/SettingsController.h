#pragma once
// The settings page's logic: fills the page from the user settings (checking that the stored folders
// still exist), stores the user's choices on Save, asks the server for the site of a new language or
// country, and has the back end move the temporary and the backup folder. A folder change is stored
// only once its move succeeded.

#include <QObject>
#include <QString>
#include <boost/shared_ptr.hpp>

#include "gui/controllers/ControllerPeers.h"
#include "gui/core/SettingsRecords.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace ZorivanLorix {

class IGuiLogger;
class SettingsView;

class SettingsController : public QObject {
    Q_OBJECT
public:
    // The settings store, the progress monitor and the command and query managers are the program's own,
    // taken by init, unless a test gives others.
    explicit SettingsController(const ControllerPeers& peers = {});
    ~SettingsController() override;

    // Both views are required; without them the start ends with the critical error.
    void init(SettingsView* settingsView, QWidget* languageSelectionView);
    // Fills and shows the page; false when it was not shown, or shown after a missing stored folder
    // was put back to its default.
    bool ShowView(bool firstStart);

Q_SIGNALS:
    // At the end of every save that got past the folder check, with the flag ShowView was given.
    void signal_settingsSaved(bool firstStart);
    void disableLorixMainWindowsButtons_signal();
    void enableLorixMainWindowsButtons_signal();

public Q_SLOTS:
    void slot_saveButton();
    void slot_RequestResolveSiteFinish();
    void slot_FolderTempMoved();
    void slot_FolderBackupMoved();
    void slot_folderContainInvalidCharacters();
    void resetTemporaryPathToDefault();
    void resetBackupPathToDefault();

private:
    void fillLanguageCombo();
    void fillCountryCombo();
    // Stores the settings; a store that cannot write ends the program.
    void store(const UserSettingsRecord& settings);
    // The chosen language and country into the working copy (the stored ones stay without a choice).
    void takeLanguageAndCountry();
    void startBackupMove();
    // The resets: the default folder made and write-tested, shown in the field, not stored.
    QString prepareDefaultFolder(const QString& folder);

    ControllerPeers m_peers;
    boost::shared_ptr<IGuiLogger> m_logger;
    SettingsView* m_view = nullptr;
    QComboBox* m_languageCombo = nullptr;
    QComboBox* m_countryCombo = nullptr;
    QLineEdit* m_tempEdit = nullptr;
    QLineEdit* m_backupEdit = nullptr;
    QCheckBox* m_transmissionCheck = nullptr;
    QCheckBox* m_askOnExitCheck = nullptr;

    UserSettingsRecord m_working;
    // What the language and country were when the save began: a site the server cannot give undoes them.
    QString m_rollbackLanguageToken;
    QString m_rollbackLanguageCode;
    QString m_rollbackCountry;
    QString m_rollbackCountryCode;
    QString m_rollbackCurrency;
    bool m_firstStart = false;
    bool m_siteQuerySent = false;
    // The folders the save moves to, as the fields held them (a trailing "/" included).
    QString m_newTempFolder;
    QString m_newBackupFolder;
    // The backup move that follows a temporary move holds a busy state of its own.
    bool m_backupMoveBusy = false;
};

} // namespace ZorivanLorix

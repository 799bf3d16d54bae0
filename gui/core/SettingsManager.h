#pragma once
// The settings store: knows where everything lives and how the program is configured. It reads the
// compiled-in configuration, the install folder's overrides and the user's settings at start, owns
// the translators from then on, and hands out copies.

#include <QMap>
#include <QString>
#include <QTranslator>
#include <boost/shared_ptr.hpp>
#include <memory>

#include "gui/core/ApplicationSettingsFiles.h"
#include "gui/core/ISettingsManager.h"
#include "gui/core/LookupTables.h"

namespace ZorivanLorix {

class IGuiLogger;
class IStatusProgress;
class SecretStore;
class UserSettingsFile;

class SettingsManager : public ISettingsManager {
    Q_OBJECT
public:
    // The one store: the first call keeps the work-folder name and the start file's path; later calls
    // ignore theirs.
    static SettingsManager* instance(const QString& workFolderName = QString(),
                                     const QString& startFilePath = QString());

    // A store of its own (tests); the program uses instance.
    SettingsManager(const QString& workFolderName, const QString& startFilePath,
                    std::shared_ptr<SecretStore> secrets = nullptr);
    ~SettingsManager() override;

    void init(QMap<QString, QTranslator*>* translators) override;
    PathSettingsRecord getPathSettings() override;
    ServerUrlRecord getServerUrls() override;
    AppVersionInfo getApplicationVersion() override;
    GeneralSettingsRecord getGeneralSettings() override;
    UserSettingsRecord getUserSettings() override;
    FileManagerSettingsRecord getFileManagerSettings() override;
    AllSettingsRecord getAllSettings() override;
    void setUserSettings(const UserSettingsRecord& settings) override;
    LanguageTable getLanguages() override;
    CountryEntryList getCountries() override;
    void setResolvedSite(const QString& site) override;
    bool findLanguageByToken(const QString& token, LanguageEntry& entry) override;
    bool findCountry(const QString& token, CountryEntry& entry) override;
    bool findLanguageByCode(const QString& code, LanguageEntry& entry) override;
    void resetTemporaryPath() override;
    void resetBackupPath() override;
    QString getDefaultTemporaryPath() override;
    QString getDefaultBackupPath() override;
    bool isClientTypeForMis(const QString& clientType) override;
    QString getStyleSheets(const QString& deviceStyle) override;
    void removeWorkFolders() override;
    boost::shared_ptr<QDomNode> getUploaderSettings() override;
    void testWriteProtection(const QString& folder) override;

    // Empties the folder (hidden entries stay; links are removed, never followed).
    static void clearFolder(const QString& folder);
    // clearFolder, then the folder itself; failures are ignored.
    static void removeFolder(const QString& folder);

    // The user settings file's writer, for tests that make a write fail midway.
    UserSettingsFile& userSettingsFile();

Q_SIGNALS:
    void userSettingsChanged();

private:
    void setUpPaths();
    void loadConfiguration();
    bool readUserSettings();
    void writeUserSettings();
    void fillUserDefaults();
    void installLanguage(const QString& code);

    QString m_workFolderName;
    QString m_startFilePath;
    QString m_oldTempFolder;
    QString m_oldBackupFolder;
    boost::shared_ptr<IGuiLogger> m_logger;
    PathSettingsRecord m_paths;
    ServerUrlRecord m_serverUrls;
    AppVersionInfo m_version;
    GeneralSettingsRecord m_general;
    UserSettingsRecord m_user;
    FileManagerSettingsRecord m_fileManager;
    IStatusProgress* m_progress = nullptr;
    LookupTables m_tables;
    QString m_oldUserSettingsPath;
    QMap<QString, QTranslator*>* m_translators = nullptr;
    ClientTypeSet m_clientTypes;
    std::shared_ptr<SecretStore> m_secrets;
    std::unique_ptr<UserSettingsFile> m_userFile;
};

} // namespace ZorivanLorix

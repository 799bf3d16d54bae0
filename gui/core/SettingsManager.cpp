/*
 * Loads the program's configuration at start and serves it as records afterwards. init() must run
 * before the rest is used: it builds the paths, reads the built-in files and the override files,
 * then the language tables, and then the user's settings, which need those tables. The record
 * getters return copies, and setUserSettings() replaces the user's record, saves it and signals
 * the change. A missing or unreadable settings file is replaced by defaults, while a needed folder
 * that cannot be made or written raises a configuration error.
 */
#include "gui/core/SettingsManager.h"

#include "gui/core/Constants.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "gui/core/CriticalError.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/ProgramEnvironment.h"
#include "gui/core/SecretStore.h"
#include "gui/core/SettingsFolders.h"
#include "gui/core/SettingsXml.h"
#include "gui/core/StartFileReader.h"
#include "gui/core/UserSettingsFile.h"

// The compiled-in configuration sits in this static library; nothing else would pull it in.
static void initialiseSettingsResources() {
    // Stands outside the namespace because the macro declares a function that must be found at
    // global scope.
    Q_INIT_RESOURCE(settings);
}

namespace ZorivanLorix {

namespace {
const QString kEnglish = QStringLiteral("1");
} // namespace

SettingsManager* SettingsManager::instance(const QString& workFolderName, const QString& startFilePath) {
    // Registered as the program's own, which the log takes when it starts (GuiLogger.h).
    static SettingsManager* store = [&] {
        // Only the first call's arguments reach the constructor; later calls get the same object
        // whatever they pass.
        auto* made = new SettingsManager(workFolderName, startFilePath);
        registerInstance(made);
        return made;
    }();
    return store;
}

SettingsManager::SettingsManager(const QString& workFolderName, const QString& startFilePath,
                                 std::shared_ptr<SecretStore> secrets)
    : m_workFolderName(workFolderName), m_startFilePath(startFilePath),
      m_secrets(secrets ? std::move(secrets) : std::make_shared<SecretStore>()) {
    initialiseSettingsResources();
}

SettingsManager::~SettingsManager() {
    if (!m_translators)
        return;
    // The translators in the caller's map are deleted with this object. The map itself stays the
    // caller's and is emptied, so it keeps no pointers to freed translators; it must outlive this
    // object.
    for (QTranslator* translator : std::as_const(*m_translators)) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    m_translators->clear();
}

void SettingsManager::init(QMap<QString, QTranslator*>* translators) {
    m_logger = GuiLogger::instance();
    if (!translators)
        raiseConfigurationError(QStringLiteral("Could not find translator map") + kReinstallApplication);
    m_translators = translators;
    m_progress = IStatusProgress::instance();
    m_progress->startNetworkOperation();
    setUpPaths();
    // Only a start without a settings file looks for an older installation. The old path is handed
    // on with each later write, and the old folders are used by fillUserDefaults().
    if (!QFile::exists(m_paths.userSettingsPath)) {
        m_oldUserSettingsPath = oldUserSettingsPath();
        UserSettingsFile::takeOver(m_oldUserSettingsPath, m_oldTempFolder, m_oldBackupFolder);
    }
    loadConfiguration();
    StartFileReader* startFile = StartFileReader::instance(m_startFilePath);
    startFile->parse();
}

void SettingsManager::setUpPaths() {
    m_general.pathSeparator = QStringLiteral("/");
    m_general.fieldSeparator = QStringLiteral("|");

    const QString program = programFolder();
    // Takes the parent of the program folder as the root of the installation: from /usr/bin comes
    // /usr/, and the back end is then looked for at /usr/bin/LorixCLI.
    QDir parent(program);
    parent.cdUp();
    const QString installRoot = parent.absolutePath() + QLatin1Char('/');
    QDir::setCurrent(program);

    m_paths.resourcePrefix = QStringLiteral(":/Resources/");
    m_paths.pictureFolder = installRoot + QStringLiteral("share/Lorix/pixmaps/grfx");
    m_paths.flagFolder = installRoot + QStringLiteral("share/Lorix/pixmaps/flgs");
    m_paths.languageFolder = installRoot + QStringLiteral("share/Lorix/lang");
    m_paths.programFolder = program;
    m_paths.templateFolder = installRoot + QStringLiteral("share/Lorix/tpl");
    m_paths.applicationFolder = program;
    m_paths.overrideFolder = installRoot + QStringLiteral("etc/Lorix");
    m_paths.appXmlPath = m_paths.resourcePrefix + QStringLiteral("app.xml");
    m_paths.fileManagerSettingsPath = m_paths.resourcePrefix + QStringLiteral("FileManagerSettings.xml");
    const QString configFolder = productConfigFolder();
    // Stays empty without a configuration folder, so that no file at the root is named.
    m_paths.userSettingsPath =
        configFolder.isEmpty() ? QString() : configFolder + QStringLiteral("/usersettings.xml");
    m_paths.backendProgramPath = installRoot + QStringLiteral("bin/LorixCLI");
    m_paths.languageTablePath = m_paths.resourcePrefix + QStringLiteral("langXRef.xml");
    m_paths.appXmlOverridePath = m_paths.overrideFolder + QStringLiteral("/app.xml");
    m_paths.urlOverridePath = m_paths.overrideFolder + QStringLiteral("/urlToOverwrite.xml");

    // The platform's temp rule, shared with the back end; a link or another user's folder is refused.
    const QString workFolder = systemWorkFolder(m_workFolderName);
    if (workFolder.isEmpty())
        raiseConfigurationError(QStringLiteral("Could not create") + systemTempFolder() + QLatin1Char('/') +
                                m_workFolderName + kReinstallApplication);
    m_general.systemWorkFolder = workFolder;
    m_general.systemWorkFolderAgain = workFolder;
}

void SettingsManager::loadConfiguration() {
    testWriteProtection(m_general.systemWorkFolder);
    ApplicationSettingsFiles::readAppXml(m_paths.appXmlPath, m_serverUrls, m_version, m_general,
                                         m_clientTypes, m_tables.styleSheets());
    ApplicationSettingsFiles::readAppXmlOverride(m_paths.appXmlOverridePath, m_serverUrls, m_general);
    ApplicationSettingsFiles::readUrlOverride(m_paths.urlOverridePath, m_general);
    if (!ApplicationSettingsFiles::readFileManagerSettings(m_paths.fileManagerSettingsPath, m_fileManager))
        raiseConfigurationError(QString());
    // Must come before readUserSettings(), whose language hook looks codes up in these tables.
    m_tables.readLanguages(m_paths.languageTablePath, m_paths.languageFolder, m_paths.flagFolder);
    m_tables.readCountries(m_paths.languageTablePath, m_paths.flagFolder);

    // Gets a plain pointer to the secret store, which m_secrets keeps alive. Until this line
    // m_userFile is null, so nothing may read or write the user's settings earlier.
    m_userFile.reset(new UserSettingsFile(m_paths.userSettingsPath, m_secrets.get()));
    // When the file cannot be read, defaults are written and read back. The second read shows that
    // the file is usable and passes the language hooks, which fillUserDefaults() does not touch.
    if (!readUserSettings()) {
        fillUserDefaults();
        writeUserSettings();
        if (!readUserSettings())
            raiseConfigurationError(QStringLiteral("Could not find or parse") + m_paths.userSettingsPath +
                                    kReinstallApplication);
    }
    m_tables.readStyleSheets(m_paths.resourcePrefix + QStringLiteral("CssSettings.xml"));
    m_tables.readUploaderSettings(m_paths.resourcePrefix + QStringLiteral("UploaderSettings.xml"));
}

bool SettingsManager::readUserSettings() {
    UserSettingsFile::LanguageHooks hooks;
    hooks.findLanguageByCode = [this](const QString& code, LanguageEntry& entry) {
        return findLanguageByCode(code, entry);
    };
    hooks.installLanguage = [this](const QString& code) { installLanguage(code); };
    bool languageFellBack = false;
    if (!m_userFile->read(m_user, hooks, languageFellBack))
        return false;
    if (languageFellBack)
        writeUserSettings();
    return true;
}

void SettingsManager::writeUserSettings() {
    m_userFile->write(m_user, m_oldUserSettingsPath);
    // Goes out for every write, also for those during loadConfiguration(), when CssSettings.xml
    // has not been read yet.
    Q_EMIT userSettingsChanged();
}

void SettingsManager::fillUserDefaults() {
    // Drops whatever a failed read may have left in the record.
    m_user = UserSettingsRecord();
    m_user.firstStart = true;
    m_user.languageToken = QStringLiteral("en");
    m_user.languageCode = kEnglish;
    m_user.country = QStringLiteral("GB");
    m_user.currency = QStringLiteral("EUR");
    m_user.fileTransferEnabled = false;
    m_user.askOnExit = true;
    m_user.saveCredentials = true;
    m_user.checkFileHash = FileHashAlways;
    // The old folders count only as a pair, but each is then checked alone: when the old Temp
    // folder is gone and the old Backup folder still exists, Temp gets the default and Backup
    // stays where it was.
    if (!m_oldTempFolder.isEmpty() && !m_oldBackupFolder.isEmpty()) {
        if (QFileInfo(m_oldTempFolder).isDir())
            m_user.tempFolder = m_oldTempFolder;
        else
            resetTemporaryPath();
        if (QFileInfo(m_oldBackupFolder).isDir())
            m_user.backupFolder = m_oldBackupFolder;
        else
            resetBackupPath();
    } else {
        resetTemporaryPath();
        resetBackupPath();
    }
    // The settings file's own folder lies apart from the default work folders here: make it in both cases.
    testWriteProtection(productConfigFolder());
}

void SettingsManager::installLanguage(const QString& code) {
    if (!m_translators)
        return;
    if (code != kEnglish) {
        if (QTranslator* english = m_translators->value(kEnglish))
            QCoreApplication::installTranslator(english);
    }
    // Installed last, searched first: the language wins and English fills its gaps.
    if (QTranslator* translator = m_translators->value(code))
        QCoreApplication::installTranslator(translator);
}

PathSettingsRecord SettingsManager::getPathSettings() {
    return m_paths;
}

ServerUrlRecord SettingsManager::getServerUrls() {
    return m_serverUrls;
}

AppVersionInfo SettingsManager::getApplicationVersion() {
    return m_version;
}

GeneralSettingsRecord SettingsManager::getGeneralSettings() {
    return m_general;
}

UserSettingsRecord SettingsManager::getUserSettings() {
    return m_user;
}

FileManagerSettingsRecord SettingsManager::getFileManagerSettings() {
    return m_fileManager;
}

AllSettingsRecord SettingsManager::getAllSettings() {
    return AllSettingsRecord{m_paths, m_serverUrls, m_version, m_general, m_user};
}

void SettingsManager::setUserSettings(const UserSettingsRecord& settings) {
    // Kept before the record is replaced, so that the translators are installed again only when
    // the language really changes.
    const QString previousCode = m_user.languageCode;
    m_user = settings;
    if (m_user.languageCode != previousCode)
        installLanguage(m_user.languageCode);
    writeUserSettings();
}

LanguageTable SettingsManager::getLanguages() {
    return m_tables.languages();
}

CountryEntryList SettingsManager::getCountries() {
    return m_tables.countries();
}

void SettingsManager::setResolvedSite(const QString& site) {
    m_serverUrls.resolvedSite = site;
}

bool SettingsManager::findLanguageByToken(const QString& token, LanguageEntry& entry) {
    return m_tables.findLanguageByToken(token, entry);
}

bool SettingsManager::findCountry(const QString& token, CountryEntry& entry) {
    return m_tables.findCountry(token, m_user.languageCode, entry);
}

bool SettingsManager::findLanguageByCode(const QString& code, LanguageEntry& entry) {
    return m_tables.findLanguageByCode(code, entry);
}

// Changes the record without saving or signalling it, so the caller has to write it afterwards, as
// loadConfiguration() does after fillUserDefaults(). Without a data folder the path is empty, and
// the write test then raises a configuration error.
void SettingsManager::resetTemporaryPath() {
    m_user.tempFolder = getDefaultTemporaryPath();
    testWriteProtection(m_user.tempFolder);
}

void SettingsManager::resetBackupPath() {
    m_user.backupFolder = getDefaultBackupPath();
    testWriteProtection(m_user.backupFolder);
}

QString SettingsManager::getDefaultTemporaryPath() {
    const QString folder = productDataFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Temp");
}

QString SettingsManager::getDefaultBackupPath() {
    const QString folder = productDataFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Backup");
}

bool SettingsManager::isClientTypeForMis(const QString& clientType) {
    return m_clientTypes.all || m_clientTypes.types.contains(clientType);
}

QString SettingsManager::getStyleSheets(const QString& deviceStyle) {
    QPair<QString, QString> sheets;
    const QString style = m_tables.resolveStyle(deviceStyle, sheets);
    // The new style is stored before the write, so a listener that asks for the same style again
    // on the signal finds it unchanged and causes no second write.
    if (style != m_user.style) {
        m_user.style = style;
        writeUserSettings();
    }
    return m_user.languageCode == kRightToLeftLanguageCode ? sheets.second : sheets.first;
}

void SettingsManager::removeWorkFolders() {
    removeFolder(m_user.tempFolder + QLatin1Char('/') + m_workFolderName);
    removeFolder(m_general.systemWorkFolder);
}

boost::shared_ptr<QDomNode> SettingsManager::getUploaderSettings() {
    return m_tables.uploaderSettings();
}

// Tests by doing that the folder can be used: makes it, creates a test file, writes four bytes and
// removes the file again. A step that fails raises a configuration error. An empty path fails at
// the first step, as makePrivatePath() refuses it.
void SettingsManager::testWriteProtection(const QString& folder) {
    if (!makePrivatePath(folder))
        raiseConfigurationError(QStringLiteral("Could not create ") + folder + kReinstallApplication);
    const QString path = QDir(folder).absolutePath() + QStringLiteral("/LorixTestFile.tmp");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        raiseConfigurationError(QStringLiteral("Could not open ") + path + kReinstallApplication);
    // QFile buffers the bytes, so write() can return 4 although the disk is full; flush() brings
    // such a failure out.
    const bool written = file.write("test", 4) == 4 && file.flush();
    if (!written || !file.remove())
        raiseConfigurationError(QStringLiteral("Could not write ") + path + kReinstallApplication);
}

void SettingsManager::clearFolder(const QString& folder) {
    clearFolderEntries(folder);
}

void SettingsManager::removeFolder(const QString& folder) {
    clearFolderEntries(folder);
    // For a link, clearFolderEntries() has done nothing and rmdir() would fail, so the link is
    // deleted as a file and its target stays untouched. A folder with hidden entries left in it
    // also stays, because rmdir() removes empty folders only.
    if (!QFileInfo(folder).isSymLink())
        QDir().rmdir(folder);
    else
        QFile::remove(folder);
}

// Valid only after loadConfiguration() has made the object; before that there is nothing to refer
// to.
UserSettingsFile& SettingsManager::userSettingsFile() {
    return *m_userFile;
}

} // namespace ZorivanLorix

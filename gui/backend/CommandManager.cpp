/*
 * Turns each request for the back end into one run of a command object and passes the end of the
 * run on as signals. init() makes and wires the objects, so it has to come before the requests. A
 * request resets the shared result flags and the current name in beginRequest, gives the command
 * its parameters and returns the command's own bool. The command reads its environment and sets
 * the flags through ICommandOwner. When the run ends, the signal for that command goes out first
 * and backendRunFinished after it.
 */
#include "gui/backend/CommandManager.h"

#include <QDir>

#include "gui/backend/BackupCommands.h"
#include "gui/backend/ContactsCommands.h"
#include "gui/backend/DeviceCommands.h"
#include "gui/backend/FileCommands.h"
#include "gui/backend/KmlCommands.h"
#include "gui/backend/PackageCommands.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/IWorkArea.h"
#include "gui/core/SettingsManager.h"

namespace ZorivanLorix {

namespace {
// Compared as it stands with the current device's software.style in importFiles, so upper and
// lower case matter.
const QString kTormelStyle = QStringLiteral("TORMEL");
}

// The static's initialiser runs once, so the manager is registered exactly when it is made. init()
// is not called here: until the caller does so, the command pointers are null.
CommandManager* CommandManager::instance() {
    // Registered as the program's own, which the units that are given no command manager take
    // (ProgramPeers.h).
    static CommandManager* manager = [] {
        auto* made = new CommandManager;
        ICommandManager::registerInstance(made);
        return made;
    }();
    return manager;
}

CommandManager::CommandManager() = default;

// Before init() the pointers are null, hence the test before the disconnects; qDeleteAll accepts
// null entries. makeCommand gives the commands no parent, so a command left out of this list would
// leak. They go in the destructor's body, while the manager they point back to is still whole.
CommandManager::~CommandManager() {
    if (m_checkSize) {
        disconnect(m_checkSize, &CheckSizeCommand::showWelcomeWidget_signal, this,
                   &CommandManager::showWelcomeWidget_signal);
        disconnect(m_checkSize, &CheckSizeCommand::enableAllButtons_signal, this,
                   &CommandManager::enableAllButtons_signal);
    }
    const QList<Command*> commands = {
        m_getBackups,    m_makeBackup,     m_deleteBackup,     m_getInfo,        m_checkSize,
        m_restoreBackup, m_installPackage, m_uninstallPackage, m_getKmlFiles,    m_importKmlFile,
        m_deleteKmlFile, m_exportKmlFiles, m_installLorix,     m_moveTempFolder, m_moveBackupFolder,
        m_uploadFiles,   m_removeDevice,   m_getFiles,         m_deleteFiles,    m_exportFiles,
        m_importFiles,   m_addFile,        m_deviceRestore,    m_drfCheckSize,   m_importContacts,
        m_getContacts};
    qDeleteAll(commands);
}

// Hands the command its owner at once, since a run needs the environment and settings from it. The
// caller still has to connect the finish signal and then call tellRunEnds.
template <class T> T* CommandManager::makeCommand() {
    T* command = new T;
    command->init(this);
    return command;
}

bool CommandManager::init() {
    return init(IDeviceManager::registered(), IStatusProgress::instance(), SettingsManager::instance());
}

// To be called once, before the first request, as it overwrites the command pointers. The settings
// store must not be null; the device manager and the progress monitor may be, and are tested where
// they are used. GET_INFO and UPLOAD_FILES are not made here but by their own requests.
bool CommandManager::init(IDeviceManager* deviceManager, IStatusProgress* progress,
                          ISettingsManager* settings) {
    m_deviceManager = deviceManager;
    m_progress = progress;
    m_settingsManager = settings;

    m_makeBackup = makeCommand<MakeBackupCommand>();
    m_restoreBackup = makeCommand<RestoreBackupCommand>();
    m_deleteBackup = makeCommand<DeleteBackupCommand>();
    m_getBackups = makeCommand<GetBackupsCommand>();
    m_checkSize = makeCommand<CheckSizeCommand>();
    m_installPackage = makeCommand<InstallPackageCommand>();
    m_uninstallPackage = makeCommand<UninstallPackageCommand>();
    m_getKmlFiles = makeCommand<GetKmlFilesCommand>();
    m_importKmlFile = makeCommand<ImportKmlFileCommand>();
    m_deleteKmlFile = makeCommand<DeleteKmlFileCommand>();
    m_exportKmlFiles = makeCommand<ExportKmlFilesCommand>();
    m_installLorix = makeCommand<InstallLorixCommand>();
    m_moveTempFolder = makeCommand<MoveTempFolderCommand>();
    m_moveBackupFolder = makeCommand<MoveBackupFolderCommand>();
    m_removeDevice = makeCommand<RemoveDeviceCommand>();
    m_getFiles = makeCommand<GetFilesCommand>();
    m_deleteFiles = makeCommand<DeleteFilesCommand>();
    m_exportFiles = makeCommand<ExportFilesCommand>();
    m_importFiles = makeCommand<ImportFilesCommand>();
    m_addFile = makeCommand<AddFileCommand>();
    m_deviceRestore = makeCommand<DeviceRestoreCommand>();
    m_drfCheckSize = makeCommand<DrfCheckSizeCommand>();
    m_importContacts = makeCommand<ImportContactsCommand>();
    m_getContacts = makeCommand<GetContactsCommand>();

    // The KML list has a finish signal of its own and is therefore absent from the list below; in
    // both places it would also raise commandExecutionFinished.
    connect(m_getKmlFiles, &Command::commandExecution_finished, this,
            &CommandManager::getKml_CommandExecutionFinished);
    // The 23 commands that share commandExecutionFinished. With m_getKmlFiles they are the 24 made
    // above, so a new command belongs here or needs its own connection and tellRunEnds call.
    const QList<Command*> forwarded = {
        m_restoreBackup,  m_makeBackup,       m_deleteBackup,     m_getBackups,    m_checkSize,
        m_installPackage, m_uninstallPackage, m_importKmlFile,    m_deleteKmlFile, m_exportKmlFiles,
        m_installLorix,   m_moveTempFolder,   m_moveBackupFolder, m_removeDevice,  m_getFiles,
        m_deleteFiles,    m_exportFiles,      m_importFiles,      m_addFile,       m_deviceRestore,
        m_drfCheckSize,   m_importContacts,   m_getContacts};
    for (Command* command : forwarded)
        connect(command, &Command::commandExecution_finished, this,
                &CommandManager::commandExecutionFinished);
    // Qt serves the connections of a signal in the order they were made. Connecting these after
    // the loop above makes backendRunFinished follow each command's own finish signal.
    tellRunEnds(m_getKmlFiles);
    for (Command* command : forwarded)
        tellRunEnds(command);
    connect(m_checkSize, &CheckSizeCommand::showWelcomeWidget_signal, this,
            &CommandManager::showWelcomeWidget_signal);
    // The result covers this last connection alone, through the conversion of Qt's connection
    // handle to bool.
    return static_cast<bool>(connect(m_checkSize, &CheckSizeCommand::enableAllButtons_signal, this,
                                     &CommandManager::enableAllButtons_signal));
}

// ---- state the commands read and set ----

bool CommandManager::isLastCommandOk() {
    // False before the first request; from then on true unless the command sets it otherwise, so
    // it means something only once the run has ended.
    return m_lastCommandOk;
}

// True means that the request was refused, not that it went well. beginRequest clears it, so the
// answer concerns the latest request.
bool CommandManager::getStatus() {
    return m_refused;
}

void CommandManager::setStatus(bool refused) {
    m_refused = refused;
}

void CommandManager::setLastCommandOk(bool ok) {
    m_lastCommandOk = ok;
}

QString CommandManager::getCurrentCommandName() {
    return m_currentCommandName;
}

// Read afresh at each call, so a changed setting or another current device counts from the next
// call on. Without a device manager both drive letters keep their default values.
CommandEnvironment CommandManager::getCommandEnvironment() {
    CommandEnvironment environment;
    const UserSettingsRecord user = m_settingsManager->getUserSettings();
    environment.tempFolder = user.tempFolder;
    environment.backupFolder = user.backupFolder;
    const PathSettingsRecord paths = m_settingsManager->getPathSettings();
    environment.templateFolder = paths.templateFolder;
    environment.backendPath = paths.backendProgramPath;
    const GeneralSettingsRecord general = m_settingsManager->getGeneralSettings();
    environment.workFolder = general.systemWorkFolder;
    environment.workFolderAgain = general.systemWorkFolderAgain;
    environment.pathSeparator = general.pathSeparator;
    environment.fieldSeparator = general.fieldSeparator;
    if (m_deviceManager) {
        const GETINFORESPONSEFORDRIVE_T device = m_deviceManager->getCurrentDevice();
        environment.driveLetter = device.driveLetter;
        environment.secondDriveLetter = device.secondDriveLetter;
    }
    m_environment = environment;
    return environment;
}

// Does nothing while there is no work area, that is before the shell gives one and after it takes
// it back.
void CommandManager::backToWelcomePage() {
    if (!m_work)
        return;
    m_work->returnToWelcomePage();
    m_work->enableAllButtons();
}

// The map is built at each call because getInfo and uploadFiles replace their objects; a kept map
// would hand out deleted ones. The keys have to match the names given to beginRequest, and an
// unknown name gives null.
Command* CommandManager::commandObject(const QString& commandName) const {
    const QMap<QString, Command*> commands = {
        {QStringLiteral("GET_BACKUPS"), m_getBackups},
        {QStringLiteral("MAKE_BACKUP"), m_makeBackup},
        {QStringLiteral("DELETE_BACKUP"), m_deleteBackup},
        {QStringLiteral("GET_INFO"), m_getInfo},
        {QStringLiteral("CHECK_SIZE"), m_checkSize},
        {QStringLiteral("RESTORE_BACKUP"), m_restoreBackup},
        {QStringLiteral("INSTALL_PACKAGE"), m_installPackage},
        {QStringLiteral("UNINSTALL_PACKAGE"), m_uninstallPackage},
        {QStringLiteral("GET_KML_FILES"), m_getKmlFiles},
        {QStringLiteral("IMPORT_KML_FILE"), m_importKmlFile},
        {QStringLiteral("DELETE_KML_FILE"), m_deleteKmlFile},
        {QStringLiteral("EXPORT_KML_FILE"), m_exportKmlFiles},
        {QStringLiteral("INSTALL_LORIX"), m_installLorix},
        {QStringLiteral("MOVE_TEMP_FOLDER"), m_moveTempFolder},
        {QStringLiteral("MOVE_BACKUP_FOLDER"), m_moveBackupFolder},
        {QStringLiteral("UPLOAD_FILES"), m_uploadFiles},
        {QStringLiteral("REMOVE_DEVICE"), m_removeDevice},
        {QStringLiteral("GET_FILES"), m_getFiles},
        {QStringLiteral("DELETE_FILES"), m_deleteFiles},
        {QStringLiteral("EXPORT_FILES"), m_exportFiles},
        {QStringLiteral("IMPORT_FILES"), m_importFiles},
        {QStringLiteral("ADD_FILE"), m_addFile},
        {QStringLiteral("RESTORE_DEVICE"), m_deviceRestore},
        {QStringLiteral("CHECK_SIZE_RESTORE_DEVICE"), m_drfCheckSize},
        {QStringLiteral("IMPORT_CONTACTS"), m_importContacts},
        {QStringLiteral("GET_CONTACTS"), m_getContacts},
    };
    return commands.value(commandName, nullptr);
}

// Has to come before the call into the command, which may set both flags while it starts; a later
// reset would wipe out its answer. The name becomes that of the latest request, even if that one
// is then refused.
void CommandManager::beginRequest(const QString& commandName) {
    m_refused = false;
    m_currentCommandName = commandName;
    m_lastCommandOk = true;
}

// Connects signal to signal, so no slot is needed. Call it after connecting the command's own
// finish signal, or the order of the two turns round.
void CommandManager::tellRunEnds(Command* command) {
    connect(command, &Command::commandExecution_finished, this, &CommandManager::backendRunFinished);
}

void CommandManager::wireKillRequest(Command* command) {
    // A refused request must leave the kill request with the run that goes on.
    if (!m_progress || Command::isBackendBusy())
        return;
    // All three are disconnected first, so that a kill reaches one command, and reaches it once
    // even after repeated requests. After INSTALL_PACKAGE and then RESTORE_DEVICE, for example,
    // only m_deviceRestore hears it. Another command passed to this method has to be added to the
    // list, or its connection would outlive its run.
    for (Command* installer : QList<Command*>{m_installPackage, m_installLorix, m_deviceRestore})
        disconnect(m_progress, &IStatusProgress::killBackendProcess_signal, installer,
                   &Command::killProcess_slot);
    connect(m_progress, &IStatusProgress::killBackendProcess_signal, command, &Command::killProcess_slot);
}

// ---- requests ----

bool CommandManager::getInfo(bool computeMapsInfo) {
    // While a back end runs the object stays: replacing a running one would end its run unseen.
    if (!m_getInfo || !Command::isBackendBusy()) {
        // Null on the first request. The condition above lets that case in even while a back end
        // runs, because the call at the end needs an object.
        if (m_getInfo) {
            // Cuts off all listeners, so nothing the old object still emits is taken for the new
            // request's end.
            disconnect(m_getInfo, nullptr, nullptr, nullptr);
            // Deletion waits for the event loop, since this request may come from a slot that the
            // old object's own signal is still calling.
            m_getInfo->deleteLater();
        }
        m_getInfo = makeCommand<GetInfoCommand>();
        connect(m_getInfo, &Command::commandExecution_finished, this,
                &CommandManager::getInfo_CommandExecutionFinished);
        // The connections went with the old object, so both are made again for each new one, in
        // the same order as in init().
        tellRunEnds(m_getInfo);
    }
    beginRequest(QStringLiteral("GET_INFO"));
    // If a back end runs already, the call still goes to the command, which is where the request
    // gets refused.
    return m_getInfo->getInfo(computeMapsInfo);
}

bool CommandManager::uploadFiles(QString uploadUrl) {
    // The same replacement as in getInfo: a new object for each request, except while a back end
    // runs and an object exists.
    if (!m_uploadFiles || !Command::isBackendBusy()) {
        if (m_uploadFiles) {
            disconnect(m_uploadFiles, nullptr, nullptr, nullptr);
            m_uploadFiles->deleteLater();
        }
        m_uploadFiles = makeCommand<UploadFilesCommand>();
        connect(m_uploadFiles, &Command::commandExecution_finished, this,
                &CommandManager::uploadFiles_CommandExecutionFinished);
        tellRunEnds(m_uploadFiles);
    }
    beginRequest(QStringLiteral("UPLOAD_FILES"));
    return m_uploadFiles->on_uploadFiles(uploadUrl);
}

// The plain requests share this form: reset the state, then let the command's own method take the
// arguments and start the run.
bool CommandManager::getBackups() {
    beginRequest(QStringLiteral("GET_BACKUPS"));
    return m_getBackups->on_getBackups();
}

bool CommandManager::makeBackup(QString backupName) {
    beginRequest(QStringLiteral("MAKE_BACKUP"));
    return m_makeBackup->on_createBackup(backupName);
}

bool CommandManager::restoreBackup(QString backupName, QString pendingActionContent) {
    beginRequest(QStringLiteral("RESTORE_BACKUP"));
    return m_restoreBackup->on_restoreBackup(backupName, pendingActionContent);
}

bool CommandManager::deleteBackup(QString backupName) {
    beginRequest(QStringLiteral("DELETE_BACKUP"));
    return m_deleteBackup->on_deleteBackup(backupName);
}

bool CommandManager::uninstallPackage(CONTENT_T content, QString pendingActionContent) {
    beginRequest(QStringLiteral("UNINSTALL_PACKAGE"));
    return m_uninstallPackage->on_uninstallPackage(content, pendingActionContent);
}

bool CommandManager::checkSize(QVector<DownloadPackage_T>& packages) {
    beginRequest(QStringLiteral("CHECK_SIZE"));
    return m_checkSize->on_checkSize(packages);
}

bool CommandManager::installPackage(QVector<DownloadPackage_T>& packages, bool flag, bool checkHashFile,
                                    QString pendingActionContent) {
    beginRequest(QStringLiteral("INSTALL_PACKAGE"));
    // Has to precede the start: once the back end runs, isBackendBusy() is true and
    // wireKillRequest would return without connecting anything.
    wireKillRequest(m_installPackage);
    return m_installPackage->on_installPackage(packages, flag, checkHashFile, pendingActionContent);
}

bool CommandManager::getKmlFiles() {
    beginRequest(QStringLiteral("GET_KML_FILES"));
    return m_getKmlFiles->on_getKmlFiles();
}

bool CommandManager::importKmlFile(QString localFilePath, bool overwrite) {
    beginRequest(QStringLiteral("IMPORT_KML_FILE"));
    return m_importKmlFile->importKmlFile(localFilePath, overwrite);
}

bool CommandManager::deleteKmlFile(QString fileName) {
    beginRequest(QStringLiteral("DELETE_KML_FILE"));
    return m_deleteKmlFile->on_deleteKmlFile(fileName);
}

bool CommandManager::exportKmlFile(QString fileName, QString destinationFolderPath) {
    beginRequest(QStringLiteral("EXPORT_KML_FILE"));
    return m_exportKmlFiles->on_exportKmlFile(fileName, destinationFolderPath);
}

bool CommandManager::installLorix(DownloadPackage_T& package) {
    beginRequest(QStringLiteral("INSTALL_LORIX"));
    // Wired before the start for the same reason as in installPackage.
    wireKillRequest(m_installLorix);
    return m_installLorix->on_installLorix(package);
}

// Passes on both folders but leaves the stored settings alone; getCommandEnvironment goes on
// reading the temp folder from the user settings.
bool CommandManager::moveTempFolder(QString oldFolder, QString newFolder) {
    beginRequest(QStringLiteral("MOVE_TEMP_FOLDER"));
    return m_moveTempFolder->on_moveTempFolder(oldFolder, newFolder);
}

bool CommandManager::moveBackupFolder(QString oldFolder, QString newFolder) {
    beginRequest(QStringLiteral("MOVE_BACKUP_FOLDER"));
    return m_moveBackupFolder->on_moveBackupFolder(oldFolder, newFolder);
}

// There are no arguments to hand over, so the command is executed directly.
bool CommandManager::removeDevice() {
    beginRequest(QStringLiteral("REMOVE_DEVICE"));
    return m_removeDevice->execute();
}

bool CommandManager::getFiles() {
    beginRequest(QStringLiteral("GET_FILES"));
    // The command object is reused, so its fields are set again for each request, and before
    // execute(), during which the command writes its parameters.
    const FileManagerSettingsRecord files = m_settingsManager->getFileManagerSettings();
    m_getFiles->extensions = files.extensions;
    m_getFiles->optionalExtension = files.optionalExtension;
    m_getFiles->defaultFolder = files.defaultFolder;
    return m_getFiles->execute();
}

bool CommandManager::deleteFiles(QString fileName) {
    beginRequest(QStringLiteral("DELETE_FILES"));
    const FileManagerSettingsRecord files = m_settingsManager->getFileManagerSettings();
    m_deleteFiles->extensions = files.extensions;
    m_deleteFiles->defaultFolder = files.defaultFolder;
    m_deleteFiles->fileName = fileName;
    m_deleteFiles->optionalExtension = files.optionalExtension;
    m_deleteFiles->optionalDeleteExtension = files.optionalDeleteExtension;
    m_deleteFiles->optionalSearchFolder = files.optionalSearchFolder;
    return m_deleteFiles->execute();
}

// Unlike deleteFiles and importFiles, this sets none of the optional extensions or the search
// folder.
bool CommandManager::exportFiles(QString fileName, QString destinationFolder) {
    beginRequest(QStringLiteral("EXPORT_FILES"));
    const FileManagerSettingsRecord files = m_settingsManager->getFileManagerSettings();
    m_exportFiles->extensions = files.extensions;
    m_exportFiles->defaultFolder = files.defaultFolder;
    m_exportFiles->fileName = fileName;
    m_exportFiles->destinationFolder = destinationFolder;
    return m_exportFiles->execute();
}

bool CommandManager::importFiles(QString fileName, bool overwrite) {
    beginRequest(QStringLiteral("IMPORT_FILES"));
    const FileManagerSettingsRecord files = m_settingsManager->getFileManagerSettings();
    m_importFiles->extensions = files.extensions;
    m_importFiles->defaultFolder = files.defaultFolder;
    m_importFiles->fileName = fileName;
    m_importFiles->overwrite = overwrite;
    m_importFiles->optionalExtension = files.optionalExtension;
    // Without a device manager the style is empty, which selects the general image below.
    const QString style = m_deviceManager ? m_deviceManager->getCurrentDevice().software.style : QString();
    // An empty setting stays empty below, because resolving it would give the program's folder
    // itself. With the program in /opt/app, ../data/a.csv becomes /opt/data/a.csv; an absolute
    // path keeps its place.
    const QString image = style == kTormelStyle ? files.defaultCSVImagePathTORMEL : files.defaultCSVImagePath;
    // The setting is relative to the program's folder; the back end runs in another working folder.
    m_importFiles->defaultFileToCopy =
        image.isEmpty()
            ? image
            : QDir::cleanPath(
                  QDir(m_settingsManager->getPathSettings().programFolder).absoluteFilePath(image));
    m_importFiles->optionalDeleteExtension = files.optionalDeleteExtension;
    m_importFiles->optionalSearchFolder = files.optionalSearchFolder;
    return m_importFiles->execute();
}

bool CommandManager::addFile(QString fileName, QString fileNameAtDestination) {
    beginRequest(QStringLiteral("ADD_FILE"));
    const FileManagerSettingsRecord files = m_settingsManager->getFileManagerSettings();
    m_addFile->fileName = fileName;
    m_addFile->fileNameAtDestination = fileNameAtDestination;
    m_addFile->optionalExtension = files.optionalExtension;
    m_addFile->defaultFolder = files.defaultFolder;
    return m_addFile->execute();
}

bool CommandManager::restoreDevice(QVector<DownloadPackage_T>& packages, GETINFORESPONSEFORDRIVE_T device,
                                   bool checkHashFile, QString pendingActionContent) {
    beginRequest(QStringLiteral("RESTORE_DEVICE"));
    // Wired before the start, as in installPackage. The device comes from the caller, while
    // getCommandEnvironment takes its drive letters from the device manager's current device.
    wireKillRequest(m_deviceRestore);
    return m_deviceRestore->restoreDevice(packages, device, checkHashFile, pendingActionContent);
}

// Runs on an object of its own, apart from m_checkSize, whose welcome-page and button signals are
// the only ones of that kind forwarded in init().
bool CommandManager::checkSizeRestoreDevice(QVector<DownloadPackage_T>& packages,
                                            GETINFORESPONSEFORDRIVE_T device) {
    beginRequest(QStringLiteral("CHECK_SIZE_RESTORE_DEVICE"));
    return m_drfCheckSize->on_checkSize(packages, device);
}

// A null list is accepted: the command then sends a document without contacts.
bool CommandManager::importContacts(ContactPointerListPtr contacts) {
    beginRequest(QStringLiteral("IMPORT_CONTACTS"));
    return m_importContacts->ImportContacts(contacts);
}

// True says only that the back end was started; the end comes later with commandExecutionFinished,
// and isLastCommandOk then tells how it went.
bool CommandManager::getContacts() {
    beginRequest(QStringLiteral("GET_CONTACTS"));
    return m_getContacts->GetContacts();
}

} // namespace ZorivanLorix

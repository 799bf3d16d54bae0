#pragma once
// The command manager: owns one command object per back-end command (GET_INFO and UPLOAD_FILES get a
// new one per request), names the command about to run, assembles the environment every run reads and
// forwards the commands' finish signals.

#include <QPointer>

#include "gui/backend/Command.h"
#include "gui/backend/ICommandOwner.h"
#include "gui/core/ICommandManager.h"

namespace ZorivanLorix {

class IDeviceManager;
class IStatusProgress;
class ISettingsManager;
class IWorkArea;

class AddFileCommand;
class CheckSizeCommand;
class DeleteBackupCommand;
class DeleteFilesCommand;
class DeleteKmlFileCommand;
class DeviceRestoreCommand;
class DrfCheckSizeCommand;
class ExportFilesCommand;
class ExportKmlFilesCommand;
class GetBackupsCommand;
class GetContactsCommand;
class GetFilesCommand;
class GetInfoCommand;
class GetKmlFilesCommand;
class ImportContactsCommand;
class ImportFilesCommand;
class ImportKmlFileCommand;
class InstallLorixCommand;
class InstallPackageCommand;
class MakeBackupCommand;
class MoveBackupFolderCommand;
class MoveTempFolderCommand;
class RemoveDeviceCommand;
class RestoreBackupCommand;
class UninstallPackageCommand;
class UploadFilesCommand;

class CommandManager : public ICommandManager, public ICommandOwner {
    Q_OBJECT
public:
    // The program's one manager, created on first use.
    static CommandManager* instance();

    CommandManager();
    ~CommandManager() override;

    // Takes the program's device manager, progress monitor, settings store and user-interaction manager.
    bool init() override;
    // The same with the given peers (tests give their own).
    bool init(IDeviceManager* deviceManager, IStatusProgress* progress, ISettingsManager* settings);

    bool isLastCommandOk() override;
    bool getInfo(bool computeMapsInfo) override;
    bool getBackups() override;
    bool makeBackup(QString backupName) override;
    bool restoreBackup(QString backupName, QString pendingActionContent) override;
    bool deleteBackup(QString backupName) override;
    bool uninstallPackage(CONTENT_T content, QString pendingActionContent) override;
    bool checkSize(QVector<DownloadPackage_T>& packages) override;
    bool installPackage(QVector<DownloadPackage_T>& packages, bool flag, bool checkHashFile,
                        QString pendingActionContent) override;
    bool getKmlFiles() override;
    bool importKmlFile(QString localFilePath, bool overwrite) override;
    bool deleteKmlFile(QString fileName) override;
    bool exportKmlFile(QString fileName, QString destinationFolderPath) override;
    bool installLorix(DownloadPackage_T& package) override;
    bool moveTempFolder(QString oldFolder, QString newFolder) override;
    bool moveBackupFolder(QString oldFolder, QString newFolder) override;
    bool uploadFiles(QString uploadUrl) override;
    bool removeDevice() override;
    bool getFiles() override;
    bool deleteFiles(QString fileName) override;
    bool exportFiles(QString fileName, QString destinationFolder) override;
    bool importFiles(QString fileName, bool overwrite) override;
    bool addFile(QString fileName, QString fileNameAtDestination) override;
    bool restoreDevice(QVector<DownloadPackage_T>& packages, GETINFORESPONSEFORDRIVE_T device,
                       bool checkHashFile, QString pendingActionContent) override;
    bool checkSizeRestoreDevice(QVector<DownloadPackage_T>& packages,
                                GETINFORESPONSEFORDRIVE_T device) override;
    bool importContacts(ContactPointerListPtr contacts) override;
    bool getContacts() override;
    bool getStatus() override;
    void setStatus(bool refused) override;

    // What the commands read and set.
    void setLastCommandOk(bool ok) override;
    QString getCurrentCommandName() override;
    CommandEnvironment getCommandEnvironment() override;
    void backToWelcomePage() override;
    ISettingsManager* settingsManager() const override { return m_settingsManager; }
    // The work area of the welcome page and the controls; the shell gives it and takes it back when it goes.
    void setWorkArea(IWorkArea* work) { m_work = work; }

    // The command object of a name as the last request left it (null for GET_INFO and UPLOAD_FILES
    // before their first request); for the progress monitor's tests and the contract test.
    Command* commandObject(const QString& commandName) const;

Q_SIGNALS:
    // (The ends of GET_INFO and UPLOAD_FILES are the interface's.)
    void getKml_CommandExecutionFinished();
    void commandExecutionFinished();
    void showWelcomeWidget_signal();
    void enableAllButtons_signal();
    // Once at the end of every back-end run, whichever command ran it and however it ended, after that
    // command's own finish signal above: for whoever waits for the back end, not for one command.
    void backendRunFinished();

private:
    // Refused false, the name set, success presumed.
    void beginRequest(const QString& commandName);
    // Points the monitor's kill request at this command only (install and restore runs).
    void wireKillRequest(Command* command);
    template <class T> T* makeCommand();
    // The command's end of a run also as backendRunFinished (connected after its own finish signal).
    void tellRunEnds(Command* command);

    IDeviceManager* m_deviceManager = nullptr;
    IStatusProgress* m_progress = nullptr;
    ISettingsManager* m_settingsManager = nullptr;
    IWorkArea* m_work = nullptr;
    CommandEnvironment m_environment;
    bool m_lastCommandOk = false;
    QString m_currentCommandName;
    bool m_refused = false;

    GetBackupsCommand* m_getBackups = nullptr;
    MakeBackupCommand* m_makeBackup = nullptr;
    DeleteBackupCommand* m_deleteBackup = nullptr;
    GetInfoCommand* m_getInfo = nullptr;
    CheckSizeCommand* m_checkSize = nullptr;
    RestoreBackupCommand* m_restoreBackup = nullptr;
    InstallPackageCommand* m_installPackage = nullptr;
    UninstallPackageCommand* m_uninstallPackage = nullptr;
    GetKmlFilesCommand* m_getKmlFiles = nullptr;
    ImportKmlFileCommand* m_importKmlFile = nullptr;
    DeleteKmlFileCommand* m_deleteKmlFile = nullptr;
    ExportKmlFilesCommand* m_exportKmlFiles = nullptr;
    InstallLorixCommand* m_installLorix = nullptr;
    MoveTempFolderCommand* m_moveTempFolder = nullptr;
    MoveBackupFolderCommand* m_moveBackupFolder = nullptr;
    UploadFilesCommand* m_uploadFiles = nullptr;
    RemoveDeviceCommand* m_removeDevice = nullptr;
    GetFilesCommand* m_getFiles = nullptr;
    DeleteFilesCommand* m_deleteFiles = nullptr;
    ExportFilesCommand* m_exportFiles = nullptr;
    ImportFilesCommand* m_importFiles = nullptr;
    AddFileCommand* m_addFile = nullptr;
    DeviceRestoreCommand* m_deviceRestore = nullptr;
    DrfCheckSizeCommand* m_drfCheckSize = nullptr;
    ImportContactsCommand* m_importContacts = nullptr;
    GetContactsCommand* m_getContacts = nullptr;
};

} // namespace ZorivanLorix

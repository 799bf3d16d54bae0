#pragma once
// The one entry through which the GUI starts back-end commands. Each request returns true when the back
// end was started; getStatus tells right after a request whether it was refused (another run going,
// or a preparation step failed), and isLastCommandOk how the last run ended.

#include <QObject>
#include <QString>
#include <QVector>

#include "gui/core/ContactData.h"
#include "gui/core/DeviceRecords.h"
#include "gui/core/DownloadPackage.h"
#include "gui/core/Registration.h"

namespace ZorivanLorix {

class ICommandManager : public QObject, public Registration<ICommandManager> {
    Q_OBJECT
public:
    ~ICommandManager() override = default;

    virtual bool init() = 0;
    virtual bool isLastCommandOk() = 0;
    virtual bool getInfo(bool computeMapsInfo) = 0;
    virtual bool getBackups() = 0;
    virtual bool makeBackup(QString backupName) = 0;
    virtual bool restoreBackup(QString backupName, QString pendingActionContent) = 0;
    virtual bool deleteBackup(QString backupName) = 0;
    virtual bool uninstallPackage(CONTENT_T content, QString pendingActionContent) = 0;
    virtual bool checkSize(QVector<DownloadPackage_T>& packages) = 0;
    virtual bool installPackage(QVector<DownloadPackage_T>& packages, bool flag, bool checkHashFile,
                                QString pendingActionContent) = 0;
    virtual bool getKmlFiles() = 0;
    virtual bool importKmlFile(QString localFilePath, bool overwrite) = 0;
    virtual bool deleteKmlFile(QString fileName) = 0;
    virtual bool exportKmlFile(QString fileName, QString destinationFolderPath) = 0;
    virtual bool installLorix(DownloadPackage_T& package) = 0;
    virtual bool moveTempFolder(QString oldFolder, QString newFolder) = 0;
    virtual bool moveBackupFolder(QString oldFolder, QString newFolder) = 0;
    virtual bool uploadFiles(QString uploadUrl) = 0;
    virtual bool removeDevice() = 0;
    virtual bool getFiles() = 0;
    virtual bool deleteFiles(QString fileName) = 0;
    virtual bool exportFiles(QString fileName, QString destinationFolder) = 0;
    virtual bool importFiles(QString fileName, bool overwrite) = 0;
    virtual bool addFile(QString fileName, QString fileNameAtDestination) = 0;
    virtual bool restoreDevice(QVector<DownloadPackage_T>& packages, GETINFORESPONSEFORDRIVE_T device,
                               bool checkHashFile, QString pendingActionContent) = 0;
    virtual bool checkSizeRestoreDevice(QVector<DownloadPackage_T>& packages,
                                        GETINFORESPONSEFORDRIVE_T device) = 0;
    virtual bool importContacts(ContactPointerListPtr contacts) = 0;
    virtual bool getContacts() = 0;
    // The refused flag: true right after a request that started nothing.
    virtual bool getStatus() = 0;
    virtual void setStatus(bool refused) = 0;

Q_SIGNALS:
    // The end of a GET_INFO run and of an UPLOAD_FILES run, the back end gone: its answer lies in the
    // segment. What waits for the run itself waits on these, never on the progress monitor's end.
    void getInfo_CommandExecutionFinished();
    void uploadFiles_CommandExecutionFinished();
};

} // namespace ZorivanLorix

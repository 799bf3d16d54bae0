#pragma once
// The device manager: the one front of the shared device information (devices, current device,
// registrations, software offer, client media), the main-window actions that depend on the current
// device, and the account-server queries about the device and its registration.

#include <QMap>
#include <QMetaObject>
#include <boost/shared_ptr.hpp>

#include "gui/controllers/ControllerPeers.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/ServerQueryType.h"

namespace ZorivanLorix {

class ICommandManager;
class DeviceInformation;
class IQueryManager;
class ISettingsManager;
class IStatusProgress;
class IWorkArea;

class DeviceManager : public IDeviceManager {
    Q_OBJECT
public:
    // The program's one manager over the shared device information, created and registered on the
    // first call.
    static DeviceManager* instance();

    // A manager of its own over `information` (tests); the program uses instance.
    explicit DeviceManager(boost::shared_ptr<DeviceInformation> information);
    ~DeviceManager() override;

    DeviceSummary getDeviceSummary() override;
    int queryRegistrationList(ServerListResult<RegistrationRecord>& out) override;
    int checkSoftwareVersion() override;
    int queryClientInfo() override;
    int queryFtpUploadUrl() override;
    int registerDevice(const QString& name) override;
    int updateRegistration() override;
    int uploadFiles() override;
    GETINFORESPONSEFORDRIVE_T getCurrentDevice() override;
    QList<GETINFORESPONSEFORDRIVE_T> getDeviceList() override;
    QList<RegistrationRecord> getMatchingRegistrations() override;
    QString getManualUrl() override;
    QString getInstallNotes() override;
    RegistrationRecord getCurrentRegistration() override;
    bool isKmlSupported() override;
    bool isManualAvailable() override;
    bool isCurrentDeviceRegistered() override;
    bool isSoftwareUpToDate() override;
    MediaRecord getBannerMedia() override;
    void getSoftwareUpdateOverview(QString& installedVersion, QString& offeredVersion,
                                   QString& sizeText) override;
    // Takes the program's settings store, query manager, command manager and progress monitor.
    void init() override;
    // The same for those of them the peers leave null (tests give their own).
    void init(const ControllerPeers& managers);
    void checkLatestMap() override;
    void renameDevice(const QString& newName) override;
    void resetDeviceInformation() override;
    void clearRegistrations() override;
    void setRegistrations(const QVector<RegistrationRecord>& registrations) override;
    void selectRegistration(int index) override;
    void selectDevice(int index) override;
    void setCurrentDevice(const GETINFORESPONSEFORDRIVE_T& device) override;
    void setSoftwareUpdateInfo(const SoftwareVersionInfo& info) override;
    void showSelectFunctionInfo() override;
    bool isDeviceConnected(int index) override;
    SoftwareVersionInfo getSoftwareUpdateInfo() override;
    void setForceIntegrityCheck(bool force) override;
    // The back end the device software installation runs on, in place of the command manager's (tests).
    void setInstallCommands(ICommandManager* commands) { m_installCommands = commands; }
    // The pending-action document of a device software update.
    QString buildSoftwareUpdateAction();

public Q_SLOTS:
    int SaveNewDeviceInfo();
    int SaveClientInfo();
    int SaveSoftwareVersionInfo();
    void SaveGetLatestMapInfoResponse();
    void SaveUpdateLatestMapResponse();
    void SaveGetFtpUploadUrlResponse();
    void SaveUpdateRegistrationQueryResponse();
    void InstallLatestVersion() override;
    // The work area whose information text the device's events set; the shell gives it and takes it
    // back when it goes.
    void setWorkArea(IWorkArea* work) { m_work = work; }
    void ClientUpdateNotificationSlot(int exitCode);
    void ReadInstallationResponse();
    void RenewExpiredUrlSlot();

private:
    // One query, waited for in a local event loop; false when it was refused (another query ran).
    bool runQuery(ServerQueryType type, const QMap<QString, QString>& parameters = {});
    // One query answered in `answer`; a refused start is answered at once, as a lost connection.
    void startQuery(ServerQueryType type, const QMap<QString, QString>& parameters,
                    void (DeviceManager::*answer)());
    // First thing in every answer slot.
    void endQuery();
    // Reads the last answer with the getter. On a failure, viewResult is the error dialog's answer when
    // `shown`, else 0; the result tells whether the answer was accepted.
    template <class Record>
    bool fetchQueryResult(void (IQueryManager::*getter)(Record&), Record& out, int& viewResult, bool shown);
    void sendUpdateLatestMap();
    // Enables the Register-New-Device action unless the current device is registered; true when it is.
    bool applyRegisterActionRule();
    void showInfoText(const QString& text);
    // Reads the final back-end status of the installation; on a failure viewResult is the error
    // dialog's answer (0 after an abort, unchanged after a failed or cancelled check of the files).
    bool checkInstallationStatus(int& viewResult);
    void requestRenewedOffer();

    LatestMapInfo m_latestMapInfo;
    boost::shared_ptr<DeviceInformation> m_information;
    ISettingsManager* m_settings = nullptr;
    IQueryManager* m_queries = nullptr;
    ICommandManager* m_commands = nullptr;
    ICommandManager* m_installCommands = nullptr;
    // The ids of the packages being installed, for the client event.
    QString m_downloadPackageIDList;
    IStatusProgress* m_progress = nullptr;
    IWorkArea* m_work = nullptr;
    QString m_renameName;
    QString m_registerName;
    QString m_ftpUploadUrl;
    bool m_forceIntegrityCheck = false;
    // Whether the last query's start was refused: its "answer" must not be read, it is an earlier one's.
    bool m_queryRefused = false;
    QMetaObject::Connection m_answerConnection;
};

} // namespace ZorivanLorix

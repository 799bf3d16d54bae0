#pragma once
// The device manager as the rest of the GUI sees it: the connected devices and the current one, the
// account's registrations of it, and the account-server queries about both. The shell's manager
// registers itself when it is made; tests register a double the same way.

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include "gui/core/DeviceRecords.h"
#include "gui/core/Registration.h"
#include "gui/core/ServerRecords.h"

namespace ZorivanLorix {

class IDeviceManager : public QObject, public Registration<IDeviceManager> {
    Q_OBJECT
public:
    ~IDeviceManager() override = default;

    virtual DeviceSummary getDeviceSummary() = 0;
    // GET_REGISTRATION_LIST into out: 0 when loaded, else the user's choice in the error dialog (Ok as 1).
    virtual int queryRegistrationList(ServerListResult<RegistrationRecord>& out) = 0;
    // The POI-manager action by the device's software version, then GET_SOFTWARE_VERSION2: 0 stored, 1 failed.
    virtual int checkSoftwareVersion() = 0;
    // GET_CLIENT_INFO: always 0; a failed query leaves the stored media as they were.
    virtual int queryClientInfo() = 0;
    // GET_FTP_UPLOAD_URL when the user allows file transfer: always 0.
    virtual int queryFtpUploadUrl() = 0;
    // REGISTER_DEVICE under name: 0 registered, else the user's choice (2 after a repeated attempt).
    virtual int registerDevice(const QString& name) = 0;
    // UPDATE_REGISTRATION without extra parameters: 0.
    virtual int updateRegistration() = 0;
    // UPLOAD_FILES of the device's report files through the back end: 0, or 6 when it did not start.
    virtual int uploadFiles() = 0;

    // A copy of the current device; every text empty when no device is current.
    virtual GETINFORESPONSEFORDRIVE_T getCurrentDevice() = 0;
    // Copies of the selectable devices. Throws boost::shared_ptr<DeviceException> "CG2001" when empty.
    virtual QList<GETINFORESPONSEFORDRIVE_T> getDeviceList() = 0;
    // The account's registrations that match the current device (empty when none does).
    virtual QList<RegistrationRecord> getMatchingRegistrations() = 0;
    virtual QString getManualUrl() = 0;
    virtual QString getInstallNotes() = 0;
    // A copy of the current registration; empty when none is selected.
    virtual RegistrationRecord getCurrentRegistration() = 0;
    virtual bool isKmlSupported() = 0;
    virtual bool isManualAvailable() = 0;
    virtual bool isCurrentDeviceRegistered() = 0;
    virtual bool isSoftwareUpToDate() = 0;
    virtual MediaRecord getBannerMedia() = 0;
    virtual void getSoftwareUpdateOverview(QString& installedVersion, QString& offeredVersion,
                                           QString& sizeText) = 0;
    // Fetches the other managers; runs once during start-up, before any other operation.
    virtual void init() = 0;
    // CHECK_LATEST_MAP, answered asynchronously.
    virtual void checkLatestMap() = 0;
    // UPDATE_REGISTRATION with a new name, answered asynchronously.
    virtual void renameDevice(const QString& newName) = 0;
    virtual void resetDeviceInformation() = 0;
    // Forgets the registrations of the device information (after a refused login or a logout).
    virtual void clearRegistrations() = 0;
    virtual void setRegistrations(const QVector<RegistrationRecord>& registrations) = 0;
    virtual void selectRegistration(int index) = 0;
    virtual void selectDevice(int index) = 0;
    virtual void setCurrentDevice(const GETINFORESPONSEFORDRIVE_T& device) = 0;
    virtual void setSoftwareUpdateInfo(const SoftwareVersionInfo& info) = 0;
    virtual void showSelectFunctionInfo() = 0;
    // Whether the device at index of all devices is still the one in its drive (unreadable counts as yes).
    virtual bool isDeviceConnected(int index) = 0;
    virtual SoftwareVersionInfo getSoftwareUpdateInfo() = 0;
    // The next device software installation checks the installed files whatever the user's setting.
    virtual void setForceIntegrityCheck(bool force) = 0;

Q_SIGNALS:
    // The end of an InstallLatestVersion installation: success; the check of the installed files
    // cancelled by the user; that check failed (the package's name). Between them, checkLatestMap's
    // success: the account server took the latest map for the registration.
    void installationCompleted();
    void latestMapUpdated();
    void installationCompletedCanceledIntegrityCheck();
    void installationCompletedFailedIntegrityCheck(QString packageName);

public Q_SLOTS:
    // Downloads and installs the offered device software through the back end; one of the three
    // signals above tells how it ended (none after a failure shown to the user).
    virtual void InstallLatestVersion() = 0;
};

} // namespace ZorivanLorix

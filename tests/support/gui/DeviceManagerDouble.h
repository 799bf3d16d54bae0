#pragma once
// A device manager whose device, registrations and query results are whatever the test sets; every
// operation that would reach the server or change the model is recorded in calls.

#include <QStringList>
#include <functional>

#include "gui/core/IDeviceManager.h"
#include "gui/errors/Exceptions.h"

namespace ZorivanLorix {

class DeviceManagerDouble : public IDeviceManager {
public:
    GETINFORESPONSEFORDRIVE_T device;
    RegistrationRecord registration;
    QList<GETINFORESPONSEFORDRIVE_T> devices;
    QList<RegistrationRecord> matching;
    ServerListResult<RegistrationRecord> registrationList;
    QList<int> registrationListResults; // answered in order; 0 once used up
    QList<int> registerResults;         // likewise for registerDevice
    QList<bool> connected;              // isDeviceConnected by index; true when not set
    int softwareVersionResult = 0;
    int uploadResult = 0;
    bool registered = false;
    SoftwareVersionInfo softwareInfo;
    DeviceSummary summary;
    MediaRecord bannerMedia;
    bool kmlSupported = false;
    bool manualAvailable = false;
    bool softwareUpToDate = true;
    QStringList calls;
    int registrationsCleared = 0;
    std::function<void()> onRegistrationList; // runs while the list is "asked for" (a test unplugs there)
    std::function<void()> onSoftwareVersion;  // runs while the server is "asked" (a close comes there)

    DeviceSummary getDeviceSummary() override { return summary; }
    int queryRegistrationList(ServerListResult<RegistrationRecord>& out) override {
        calls << QStringLiteral("registration list");
        if (onRegistrationList)
            onRegistrationList();
        out = registrationList;
        return registrationListResults.isEmpty() ? 0 : registrationListResults.takeFirst();
    }
    int checkSoftwareVersion() override {
        calls << QStringLiteral("software version");
        if (onSoftwareVersion)
            onSoftwareVersion();
        return softwareVersionResult;
    }
    int queryClientInfo() override {
        calls << QStringLiteral("client info");
        return 0;
    }
    int queryFtpUploadUrl() override {
        calls << QStringLiteral("upload address");
        return 0;
    }
    int registerDevice(const QString& name) override {
        calls << QStringLiteral("register ") + name;
        return registerResults.isEmpty() ? 0 : registerResults.takeFirst();
    }
    int updateRegistration() override {
        calls << QStringLiteral("update registration");
        return 0;
    }
    int uploadFiles() override {
        calls << QStringLiteral("upload files");
        return uploadResult;
    }
    GETINFORESPONSEFORDRIVE_T getCurrentDevice() override { return device; }
    QList<GETINFORESPONSEFORDRIVE_T> getDeviceList() override {
        if (devices.isEmpty())
            throw boost::shared_ptr<DeviceException>(new DeviceException(QStringLiteral("CG2001")));
        return devices;
    }
    QList<RegistrationRecord> getMatchingRegistrations() override { return matching; }
    QString getManualUrl() override { return QString(); }
    QString getInstallNotes() override { return QString(); }
    RegistrationRecord getCurrentRegistration() override { return registration; }
    bool isKmlSupported() override { return kmlSupported; }
    bool isManualAvailable() override { return manualAvailable; }
    bool isCurrentDeviceRegistered() override { return registered; }
    bool isSoftwareUpToDate() override { return softwareUpToDate; }
    MediaRecord getBannerMedia() override { return bannerMedia; }
    void getSoftwareUpdateOverview(QString& installed, QString& offered, QString& size) override {
        installed = device.software.version;
        offered = softwareInfo.clientVersion;
        size.clear();
    }
    void init() override {}
    void checkLatestMap() override { calls << QStringLiteral("latest map"); }
    void renameDevice(const QString& newName) override { calls << QStringLiteral("rename ") + newName; }
    void resetDeviceInformation() override { calls << QStringLiteral("reset"); }
    void clearRegistrations() override {
        ++registrationsCleared;
        registration = RegistrationRecord();
    }
    void setRegistrations(const QVector<RegistrationRecord>& list) override {
        calls << QStringLiteral("set registrations %1").arg(list.size());
    }
    void selectRegistration(int index) override {
        calls << QStringLiteral("select registration %1").arg(index);
        if (index >= 0 && index < matching.size())
            registration = matching.at(index);
    }
    void selectDevice(int index) override {
        calls << QStringLiteral("select device %1").arg(index);
        if (index >= 0 && index < devices.size())
            device = devices.at(index);
    }
    void setCurrentDevice(const GETINFORESPONSEFORDRIVE_T& d) override {
        calls << QStringLiteral("set device");
        device = d;
    }
    void setSoftwareUpdateInfo(const SoftwareVersionInfo& info) override { softwareInfo = info; }
    void showSelectFunctionInfo() override { calls << QStringLiteral("select function"); }
    bool isDeviceConnected(int index) override { return index >= connected.size() || connected.at(index); }
    SoftwareVersionInfo getSoftwareUpdateInfo() override { return softwareInfo; }
    void setForceIntegrityCheck(bool force) override {
        calls << QStringLiteral("force integrity %1").arg(force ? 1 : 0);
    }
    void InstallLatestVersion() override { calls << QStringLiteral("install latest version"); }
};

// Stands a device manager in for the program's one while it lives. The program's manager registers
// itself only once per process, so a test that left the registration empty (or pointing at its own
// double) would hand every later shell of the run a manager that is gone.
class DeviceManagerStandIn {
public:
    explicit DeviceManagerStandIn(IDeviceManager* standIn) : m_replaced(IDeviceManager::registered()) {
        IDeviceManager::registerInstance(standIn);
    }
    ~DeviceManagerStandIn() { IDeviceManager::registerInstance(m_replaced); }
    DeviceManagerStandIn(const DeviceManagerStandIn&) = delete;
    DeviceManagerStandIn& operator=(const DeviceManagerStandIn&) = delete;

private:
    IDeviceManager* m_replaced;
};

} // namespace ZorivanLorix

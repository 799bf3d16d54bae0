#pragma once
// The GUI's model of the connected devices and of what the account server said about them: the devices
// of the last GET_INFO, the current device, the account's registrations, the client media, the offered
// device software, and the size texts shown for a device. It holds data and answers questions; it starts
// no command and sends no query.

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include "gui/core/DeviceRecords.h"
#include "gui/core/ServerRecords.h"

namespace ZorivanLorix {

// The whole megabytes of a byte count given as decimal text (a text that is no number counts as 0).
QString formatMegabytes(const QString& bytes);

// Stores the display names of a GET_DEVICE_INFORMATION answer into the record by info type; other
// types are skipped and a later entry of a type overwrites an earlier one.
void storeDisplayNames(GETINFORESPONSEFORDRIVE_T& device, const QVector<DeviceInfoEntry>& entries);

// A device on two volumes keeps only its software storage: no second drive, the software disk's
// sizes, that disk alone and the maps on it. A device without a second drive is left as it is.
void reduceToSoftwareStorage(GETINFORESPONSEFORDRIVE_T& device);

class DeviceInformation : public QObject {
    Q_OBJECT
public:
    explicit DeviceInformation(QObject* parent = nullptr);
    ~DeviceInformation() override;

    // Empty lists, a new empty current device, cleared texts and no registration selected.
    void reset();

    void setDevices(DeviceRecordList devices);
    DeviceRecordList getDevices() const;
    void setAllDevices(DeviceRecordList devices);
    DeviceRecordList getAllDevices() const;
    // When no device has a software description, every device may be chosen.
    void useAllDevices();
    // Copies of the selectable devices.
    QList<GETINFORESPONSEFORDRIVE_T> getDeviceList() const;
    // The selectable device at the index becomes current; an index outside the list changes nothing.
    void selectDevice(int index);
    void setCurrentDevice(DeviceRecordPtr device);
    GETINFORESPONSEFORDRIVE_T getCurrentDevice() const;
    // A device on two volumes keeps only its software storage (in the shared record itself).
    void restrictToSoftwareStorage();

    void setRegistrations(QVector<RegistrationRecord> registrations);
    void clearRegistrations();
    void selectRegistration(int index);
    void addRegistration(RegistrationRecord registration);
    void renameCurrentRegistration(QString name);
    RegistrationRecord getCurrentRegistration() const;
    // The first registration of the current device alone (and the stored list cut down to it), else all.
    QList<RegistrationRecord> getMatchingRegistrations();
    bool isCurrentDeviceRegistered() const;
    bool isRegistrationNameFree(QString name) const;
    bool isLatestMapSupported() const;

    void setClientMedia(QVector<MediaRecord> media);
    QString getManualUrl(QString locale) const;
    MediaRecord getBannerMedia() const;

    void setSoftwareUpdateInfo(SoftwareVersionInfo info);
    SoftwareVersionInfo getSoftwareUpdateInfo() const;
    void markSoftwareUpToDate();
    void setSoftwareVersion(QString version);
    bool isSoftwareUpToDate() const;

    DeviceSummary getDeviceSummary() const;
    QString formatSize(QString bytes) const;
    QString subtractSizes(QString a, QString b) const;

private:
    bool matchesCurrentDevice(const RegistrationRecord& registration) const;

    DeviceRecordList m_devices;
    DeviceRecordList m_allDevices;
    QVector<RegistrationRecord> m_registrations;
    QVector<MediaRecord> m_clientMedia;
    DeviceRecordPtr m_currentDevice;
    SoftwareVersionInfo m_softwareUpdateInfo;
    RegistrationRecord m_currentRegistration;
    MediaRecord m_bannerMedia;
    bool m_registrationSelected = false;
};

} // namespace ZorivanLorix

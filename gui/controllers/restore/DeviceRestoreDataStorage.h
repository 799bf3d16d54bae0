#pragma once
// What the steps of one device-restore run hand on: the chosen device and the chosen registration,
// owned by the storage. Every run gets a new storage; the steps share it, so a step of a run left in
// the middle never reaches a deleted one.

#include <QObject>
#include <memory>

#include "gui/core/DeviceRecords.h"
#include "gui/core/ServerRecords.h"

namespace ZorivanLorix {

class DeviceRestoreDataStorage : public QObject {
    Q_OBJECT
public:
    DeviceRestoreDataStorage();
    ~DeviceRestoreDataStorage() override;

    // Makes the record on the first call, then copies the argument into it.
    void setDrive(const GETINFORESPONSEFORDRIVE_T& drive);
    void setRegistration(const RegistrationRecord& registration);
    // The stored records (null until set); the steps change the device record in place.
    GETINFORESPONSEFORDRIVE_T* getDrive() const { return m_drive.get(); }
    RegistrationRecord* getRegistration() const { return m_registration.get(); }

private:
    std::unique_ptr<RegistrationRecord> m_registration;
    std::unique_ptr<GETINFORESPONSEFORDRIVE_T> m_drive;
};

} // namespace ZorivanLorix

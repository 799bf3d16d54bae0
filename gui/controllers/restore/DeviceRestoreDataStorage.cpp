/*
 * Copies the chosen device and registration into records the storage owns; a later set writes into
 * the same record, so pointers from the getters stay valid as long as the storage lives.
 */
#include "gui/controllers/restore/DeviceRestoreDataStorage.h"

namespace ZorivanLorix {

DeviceRestoreDataStorage::DeviceRestoreDataStorage() : QObject(nullptr) {}

DeviceRestoreDataStorage::~DeviceRestoreDataStorage() = default;

void DeviceRestoreDataStorage::setDrive(const GETINFORESPONSEFORDRIVE_T& drive) {
    if (!m_drive)
        m_drive.reset(new GETINFORESPONSEFORDRIVE_T);
    *m_drive = drive;
}

void DeviceRestoreDataStorage::setRegistration(const RegistrationRecord& registration) {
    if (!m_registration)
        m_registration.reset(new RegistrationRecord);
    *m_registration = registration;
}

} // namespace ZorivanLorix

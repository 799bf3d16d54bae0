#pragma once
// A device manager double over a real device information model (the shared one the state machines fill):
// the device and registration state is the model's, as the program's manager keeps it, while the server
// queries stay scripted and every call is recorded as in DeviceManagerDouble. Registered while it lives.

#include <boost/shared_ptr.hpp>

#include "gui/backend/DeviceInformation.h"
#include "tests/support/gui/DeviceManagerDouble.h"

namespace ZorivanLorix {

class DeviceInformationManagerDouble : public DeviceManagerDouble {
public:
    boost::shared_ptr<DeviceInformation> information;

    explicit DeviceInformationManagerDouble(boost::shared_ptr<DeviceInformation> model) : information(model) {
        registerInstance(this);
    }
    ~DeviceInformationManagerDouble() override {
        if (IDeviceManager::registered() == this)
            registerInstance(nullptr);
    }

    GETINFORESPONSEFORDRIVE_T getCurrentDevice() override { return information->getCurrentDevice(); }
    QList<GETINFORESPONSEFORDRIVE_T> getDeviceList() override {
        const QList<GETINFORESPONSEFORDRIVE_T> list = information->getDeviceList();
        if (list.isEmpty())
            throw boost::shared_ptr<DeviceException>(new DeviceException(QStringLiteral("CG2001")));
        return list;
    }
    // Only the registrations of the current device, none when it has none.
    QList<RegistrationRecord> getMatchingRegistrations() override {
        if (!information->isCurrentDeviceRegistered())
            return {};
        return information->getMatchingRegistrations();
    }
    RegistrationRecord getCurrentRegistration() override { return information->getCurrentRegistration(); }
    bool isCurrentDeviceRegistered() override { return information->isCurrentDeviceRegistered(); }
    void resetDeviceInformation() override {
        DeviceManagerDouble::resetDeviceInformation();
        information->reset();
    }
    void clearRegistrations() override {
        DeviceManagerDouble::clearRegistrations();
        information->clearRegistrations();
    }
    void setRegistrations(const QVector<RegistrationRecord>& list) override {
        DeviceManagerDouble::setRegistrations(list);
        information->setRegistrations(list);
    }
    void selectRegistration(int index) override {
        calls << QStringLiteral("select registration %1").arg(index);
        information->selectRegistration(index);
    }
    void selectDevice(int index) override {
        calls << QStringLiteral("select device %1").arg(index);
        information->clearRegistrations();
        information->selectDevice(index);
    }
    void setCurrentDevice(const GETINFORESPONSEFORDRIVE_T& d) override {
        calls << QStringLiteral("set device");
        information->setCurrentDevice(DeviceRecordPtr(new GETINFORESPONSEFORDRIVE_T(d)));
    }
};

} // namespace ZorivanLorix

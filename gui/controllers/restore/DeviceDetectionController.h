#pragma once
// The first step of the device-restore workflow: asks the user to connect the device, reads the
// connected devices through GET_INFO, completes their records in place with what the account server says
// of their types (display names, the software storage alone on a type with several storages off; the
// later steps go on with them), lets the user pick the drive to restore, checks that the chosen
// drive is still the one GET_INFO saw, stores a copy of its record and runs the next step. Back from
// the next step shows the drive choice again from the last GET_INFO; the later steps' Cancel and Retry
// pass through here to the sequencer.

#include <QMetaObject>
#include <QString>

#include "gui/controllers/ControllerPeers.h"
#include "gui/controllers/restore/IController.h"
#include "gui/core/DeviceRecords.h"
#include "gui/errors/ErrorCode.h"

class QWidget;

namespace ZorivanLorix {

class DeviceRestoreSelectPath;
class GetInfoParser;
class MessageView;

class DeviceDetectionController : public IController {
    Q_OBJECT
public:
    explicit DeviceDetectionController(QWidget* parentWidget);
    ~DeviceDetectionController() override;

    void run(const boost::shared_ptr<DeviceRestoreDataStorage>& storage) override;
    void setNext(IController* next) override;
    void hideAllViews() override;
    void abandonRun() override;

    // Which page the numbers of devices with software (S) and of all devices (A) lead to.
    enum class DriveChoice { NoDevice, SingleOfAll, DriveList, SingleWithSoftware };
    static DriveChoice driveChoiceFor(int withSoftware, int all);
    // The drive letter by which a record is chosen: its own, or its first disk's when it has none.
    static QString choiceLetterOf(const GETINFORESPONSEFORDRIVE_T& device);

    // Tests give their own managers; otherwise the first run fetches the program's.
    void setManagers(const ControllerPeers& managers);
    // The lists of the last GET_INFO, as readDevices takes them from the answer.
    void setDeviceLists(const DeviceRecordList& all, const DeviceRecordList& withSoftware);

    MessageView* messageView() const { return m_messageView; }
    DeviceRestoreSelectPath* driveListView() const { return m_driveListView; }
    DeviceRestoreSelectPath* singleDeviceView() const { return m_singleDeviceView; }

public Q_SLOTS:
    void SaveGetInfoResponse();
    void SendGetInfoCommand();
    void HideViews();
    void SaveCurrentDrive();
    void CancelAction();
    void CreateTemporaryDriveData(QString& driveLetter);
    void SelectDrive();

private:
    void init();
    void setInstructionTexts();
    void readDevices();
    // The records as the drive page shows them, completed in place.
    void completeForChoice(const DeviceRecordList& devices);
    void showSingleDevice(const DeviceRecordList& devices);
    void showDriveList();
    // Retry (2) asks the back end again; any other choice leaves the page as it is.
    void retryOnChoice(int choice);

    IController* m_next = nullptr;
    // The command manager and the progress monitor.
    ControllerPeers m_peers;
    GetInfoParser* m_parser = nullptr; // a child of the step
    MessageView* m_messageView = nullptr;
    DeviceRestoreSelectPath* m_driveListView = nullptr;
    DeviceRestoreSelectPath* m_singleDeviceView = nullptr;
    DeviceRecordList m_allDevices;
    DeviceRecordList m_devicesWithSoftware;
    DeviceRecordPtr m_chosenDevice;
    boost::shared_ptr<DeviceRestoreDataStorage> m_storage;
    bool m_initialised = false;
    QMetaObject::Connection m_getInfoWait;
};

} // namespace ZorivanLorix

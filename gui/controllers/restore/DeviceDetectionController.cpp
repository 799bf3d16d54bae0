/*
 * Finds the device to restore and hands it to the next step. run() shows the connect instructions;
 * Next sends a device query to the back end, and its finish leads through SaveGetInfoResponse and
 * readDevices to SelectDrive, which shows either a single device or a list. The user's pick is
 * checked against the drive present now, stored in the shared storage and passed on by running the
 * next controller. A Retry in an error dialog goes back to the query, and Back from the next step
 * returns to the selection.
 */
#include "gui/controllers/restore/DeviceDetectionController.h"

#include <QCoreApplication>
#include <QDomDocument>

#include "gui/backend/BackendAnswer.h"
#include "gui/backend/BackendResultCheck.h"
#include "gui/backend/GetInfoParser.h"
#include "gui/controllers/FlowSteps.h"
#include "gui/controllers/device/DeviceDisplayNameQuery.h"
#include "gui/controllers/restore/DeviceRestoreDataStorage.h"
#include "gui/core/BackendNumbers.h"
#include "gui/core/Constants.h"
#include "gui/core/DevicePath.h"
#include "gui/core/GuardedXml.h"
#include "gui/core/ICommandManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/VolumeSerialNumber.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/features/restore/DeviceRestoreSelectPath.h"
#include "gui/views/features/restore/MessageView.h"

namespace ZorivanLorix {

// Builds the three views and wires them once. The list and the single-device page are two
// instances of one class, so they share their handlers.
DeviceDetectionController::DeviceDetectionController(QWidget* parentWidget) : IController(nullptr) {
    m_parser = new GetInfoParser(this);
    m_messageView = new MessageView(parentWidget);
    m_driveListView = new DeviceRestoreSelectPath(parentWidget);
    m_singleDeviceView = new DeviceRestoreSelectPath(parentWidget);

    // Connected before the signal is passed on, so the views are hidden by the time a listener
    // reacts to Back.
    connect(m_messageView, &MessageView::backSelected, this, &DeviceDetectionController::HideViews);
    connect(m_messageView, &MessageView::backSelected, this, &IController::backSelected);
    connect(m_messageView, &MessageView::cancelSelected, this, &IController::actionCancelled);
    connect(m_messageView, &MessageView::nextSelected, this, &DeviceDetectionController::SendGetInfoCommand);
    for (DeviceRestoreSelectPath* view : {m_driveListView, m_singleDeviceView}) {
        connect(view, &DeviceRestoreSelectPath::nextClicked, this,
                &DeviceDetectionController::CreateTemporaryDriveData);
        connect(view, &DeviceRestoreSelectPath::cancelClicked, this, &IController::actionCancelled);
    }
    setInstructionTexts();
    HideViews();
}

DeviceDetectionController::~DeviceDetectionController() = default;

// Takes the managers as they are, without filling gaps, and marks the controller as initialised so
// that run and SendGetInfoCommand do not replace them. Commands and progress must therefore be
// set, as both are used without a null check.
void DeviceDetectionController::setManagers(const ControllerPeers& managers) {
    m_peers = managers;
    m_initialised = true;
}

void DeviceDetectionController::init() {
    setManagers(ControllerPeers().filled(ControllerPeers::Commands | ControllerPeers::Progress));
}

// The storage is kept for SaveCurrentDrive, which fills it once a device is chosen.
void DeviceDetectionController::run(const boost::shared_ptr<DeviceRestoreDataStorage>& storage) {
    if (!m_initialised)
        init();
    m_storage = storage;
    // Looked up again at each run, so the texts follow the translation installed at that moment.
    setInstructionTexts();
    m_messageView->raise();
    m_messageView->show();
}

// Links the following step: its cancel hides these views and travels on outward, its retry is
// passed on, and its Back shows the selection again from the lists already read. Call it once per
// step with a valid pointer, since a second call would connect the signals twice.
void DeviceDetectionController::setNext(IController* next) {
    m_next = next;
    connect(next, &IController::actionCancelled, this, &DeviceDetectionController::HideViews);
    connect(next, &IController::actionCancelled, this, &IController::actionCancelled);
    connect(next, &IController::backSelected, this, &DeviceDetectionController::SelectDrive);
    connect(next, &IController::retry, this, &IController::retry);
}

// Goes down the chain: each step hides its own views and then asks its follower to do the same.
void DeviceDetectionController::hideAllViews() {
    HideViews();
    if (m_next)
        m_next->hideAllViews();
}

void DeviceDetectionController::CancelAction() {
    hideAllViews();
}

void DeviceDetectionController::HideViews() {
    m_messageView->hide();
    m_driveListView->hide();
    m_singleDeviceView->hide();
}

// Drops the wait for the device query, so a finish that comes later no longer opens a page. The
// following steps are told as well; the views are left as they are.
void DeviceDetectionController::abandonRun() {
    disconnect(m_getInfoWait);
    m_getInfoWait = QMetaObject::Connection();
    if (m_next)
        m_next->abandonRun();
}

void DeviceDetectionController::setInstructionTexts() {
    m_messageView->setText(
        QCoreApplication::translate(
            "ZorivanLorix::DeviceDetectionController",
            "1571||Please connect  your ZORIVAN device with USB to the computer. If you have already "
            "registered "
            "the device, you need to login with you ZORIVAN account.") +
        QStringLiteral("\n\n") +
        QCoreApplication::translate("ZorivanLorix::DeviceDetectionController",
                                    "1661||To avoid conflicts, please disconnect all other removal "
                                    "devices(USB-drives,  external hard "
                                    "drives, MP3 Player etc)."));
    m_messageView->setBackButtonText(
        QCoreApplication::translate("ZorivanLorix::DeviceDetectionController", "1572||Back"));
    m_messageView->setCancelButtonText(
        QCoreApplication::translate("ZorivanLorix::DeviceDetectionController", "1573||Cancel"));
    // Next is looked up in the DeviceRestoreController context, unlike the texts around it. The
    // context is part of the lookup key, so changing it would lose the translation.
    m_messageView->setNextButtonText(
        QCoreApplication::translate("ZorivanLorix::DeviceRestoreController", "1574||Next"));
    m_messageView->showCancelButton();
    m_messageView->setTitle(QCoreApplication::translate("ZorivanLorix::DeviceDetectionController",
                                                        "1575||1. Connect ZORIVAN Device"));
    // The placeholders are replaced after translation, so a language may place them where it needs
    // them; the English text becomes "Step 1 of 5".
    m_messageView->setStepText(QCoreApplication::translate("ZorivanLorix::DeviceDetectionController",
                                                           "1576||Step [stepNumber] of [totalNumberOfSteps]")
                                   .replace(QStringLiteral("[stepNumber]"), QStringLiteral("1"))
                                   .replace(QStringLiteral("[totalNumberOfSteps]"), QStringLiteral("5")));
    m_messageView->showStepNumber();
}

// Starts the device query, from the Next button or from a Retry. The result arrives later in
// SaveGetInfoResponse.
void DeviceDetectionController::SendGetInfoCommand() {
    if (!m_initialised)
        init();
    // Checked before the command is sent, so that a close already requested does not start another
    // back-end run.
    if (closeStopsFlow(*m_peers.progress, "the device read"))
        return;
    m_peers.commands->getInfo(true);
    // Another back-end run is going: the message page stays.
    if (m_peers.commands->getStatus())
        return;
    // Removes a wait left from an earlier query; with two connections one finish would be handled
    // twice. The new one is made before startOperation so that an early finish is not missed.
    disconnect(m_getInfoWait);
    m_getInfoWait = connect(m_peers.progress, &IStatusProgress::operationFinish_signal, this,
                            &DeviceDetectionController::SaveGetInfoResponse);
    m_peers.progress->startOperation(kGetInfoOperation, QString());
}

// Lets go of the finish signal first, so that later operations on the same monitor do not end up
// here. Success leads to the device lists, a failure to the error dialog.
void DeviceDetectionController::SaveGetInfoResponse() {
    disconnect(m_getInfoWait);
    m_getInfoWait = QMetaObject::Connection();
    BackendStatusRecord status;
    m_peers.progress->getBackendStatus(status);
    // Both conditions must hold: the command itself went through and the status carries -1, the
    // exit code this step takes as success.
    if (m_peers.commands->isLastCommandOk() && status.exitCode == -1) {
        readDevices();
        return;
    }
    QByteArray text;
    if (!readBackendAnswer(4, text))
        return;
    // The parsed document serves just as a check that the answer is well-formed; the failure code
    // is read from the text itself. Without such an answer no dialog is shown.
    QDomDocument document;
    if (!readGuardedXml(text, XmlKind::BackendAnswer, document))
        return;
    retryOnChoice(handleException(createClientException(backendFailureCode(text), false)));
}

// The lists are replaced only after the parse succeeded, so an error leaves the earlier ones in
// place.
void DeviceDetectionController::readDevices() {
    try {
        m_parser->parseGetInfo();
    } catch (const boost::shared_ptr<DeviceException>& error) {
        retryOnChoice(handleDeviceException(error));
        return;
    }
    setDeviceLists(m_parser->getAllDevices(), m_parser->getDevicesWithSoftware());
    SelectDrive();
}

void DeviceDetectionController::setDeviceLists(const DeviceRecordList& all,
                                               const DeviceRecordList& withSoftware) {
    m_allDevices = all;
    m_devicesWithSoftware = withSoftware;
}

// Retry sends the query again; with any other answer the pages stay as they are.
void DeviceDetectionController::retryOnChoice(int choice) {
    if (choice == ViewResultRetry)
        SendGetInfoCommand();
}

// Picks the page from two counts. With no software found, 0 devices give NoDevice, 1 gives
// SingleOfAll and 3 give DriveList. One device with software is shown alone only if no other
// device is connected: counts 1 and 1 give SingleWithSoftware, 1 and 2 give DriveList.
DeviceDetectionController::DriveChoice DeviceDetectionController::driveChoiceFor(int withSoftware, int all) {
    if (withSoftware == 0)
        return all == 0   ? DriveChoice::NoDevice
               : all == 1 ? DriveChoice::SingleOfAll
                          : DriveChoice::DriveList;
    if (withSoftware == 1)
        return all <= 1 ? DriveChoice::SingleWithSoftware : DriveChoice::DriveList;
    return DriveChoice::DriveList;
}

// Works from the lists held in the members and reads nothing, which is why Back from the next step
// can call it directly.
void DeviceDetectionController::SelectDrive() {
    switch (driveChoiceFor(m_devicesWithSoftware.size(), m_allDevices.size())) {
    case DriveChoice::NoDevice:
        retryOnChoice(handleDeviceException(createDeviceException(CG2001)));
        break;
    case DriveChoice::SingleOfAll:
        showSingleDevice(m_allDevices);
        break;
    case DriveChoice::SingleWithSoftware:
        showSingleDevice(m_devicesWithSoftware);
        break;
    case DriveChoice::DriveList:
        showDriveList();
        break;
    }
}

// The raw pointers are borrowed from the list's records, which stay alive through the call. Both
// selection pages run this before setDrives, so the view receives the records after completion.
void DeviceDetectionController::completeForChoice(const DeviceRecordList& devices) {
    QList<GETINFORESPONSEFORDRIVE_T*> offered;
    for (const DeviceRecordPtr& device : devices)
        offered << device.get();
    completeOfferedDevices(offered);
}

void DeviceDetectionController::showSingleDevice(const DeviceRecordList& devices) {
    completeForChoice(devices);
    m_singleDeviceView->setDrives(devices);
    m_singleDeviceView->setText(
        QCoreApplication::translate("ZorivanLorix::DeviceDetectionController",
                                    "1660||A device has been detected at the following location:"));
    m_singleDeviceView->raise();
    m_singleDeviceView->show();
}

// Offers the full list, so devices without software can be chosen too.
void DeviceDetectionController::showDriveList() {
    completeForChoice(m_allDevices);
    m_driveListView->setDrives(m_allDevices);
    m_driveListView->raise();
    m_driveListView->show();
}

// The letter that stands for a device in the selection. A device with letter "D" gives "D"; one
// without a letter whose disks are "E" and "F" gives "E"; one with neither gives an empty text.
QString DeviceDetectionController::choiceLetterOf(const GETINFORESPONSEFORDRIVE_T& device) {
    if (device.driveLetter.isEmpty() && !device.disks.isEmpty())
        return device.disks.first().driveLetter;
    return device.driveLetter;
}

// Turns the picked letter back into its record, with the first match winning. A letter that
// matches no device does nothing.
void DeviceDetectionController::CreateTemporaryDriveData(QString& driveLetter) {
    for (const DeviceRecordPtr& device : m_allDevices) {
        const QString letter = choiceLetterOf(*device);
        // Without the empty check, a device that has no letter would match an empty choice.
        if (!letter.isEmpty() && letter == driveLetter) {
            m_chosenDevice = device;
            SaveCurrentDrive();
            return;
        }
    }
}

// Makes sure the chosen device is still the one that was read, as it may have been unplugged or
// swapped while the page was open.
void DeviceDetectionController::SaveCurrentDrive() {
    if (!m_chosenDevice || !m_storage)
        return;
    const GETINFORESPONSEFORDRIVE_T& device = *m_chosenDevice;
    // A device chosen by its first disk is checked on that disk: it has no drive of its own.
    const bool byDisk = device.driveLetter.isEmpty() && !device.disks.isEmpty();
    const QString letter = choiceLetterOf(device);
    const quint32 expected = byDisk ? device.disks.first().serialNumber : device.serialNumber;
    const quint32 serial = guiVolumeSerialNumber(letter);
    // A missing folder always counts as gone. A serial of 0 is not held against the device: with
    // 1234 expected, reading 0 or 1234 keeps it, while 5678 means another volume now has the
    // letter.
    const bool gone = !deviceFolderExists(letter) || (serial != 0 && serial != expected);
    if (gone) {
        // Both selection pages are hidden before the dialog, since their entries no longer match
        // what is connected. Retry then reads the devices anew.
        m_driveListView->hide();
        m_singleDeviceView->hide();
        retryOnChoice(handleDeviceException(createDeviceException(CG2004)));
        return;
    }
    // Stored before the next step runs, because that step receives the same storage object.
    m_storage->setDrive(device);
    if (m_next)
        m_next->run(m_storage);
}

} // namespace ZorivanLorix

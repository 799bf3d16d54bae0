#include "gui/controllers/restore/DeviceRestoreController.h"

#include "gui/controllers/restore/DeviceRestoreDataStorage.h"
#include "gui/core/GuiLogger.h"

namespace ZorivanLorix {

namespace {
std::function<void(const QString&)>& standInRecorder() {
    static std::function<void(const QString&)> recorder;
    return recorder;
}
} // namespace

DeviceRestoreController::DeviceRestoreController(QWidget*) : IController(nullptr) {}

void DeviceRestoreController::setStandInRecorder(std::function<void(const QString&)> recorder) {
    standInRecorder() = std::move(recorder);
}

void DeviceRestoreController::run(const boost::shared_ptr<DeviceRestoreDataStorage>& storage) {
    const QString call = QStringLiteral("DeviceRestoreController::Run");
    if (standInRecorder())
        standInRecorder()(call);
    else
        GuiLogger::instance()->addEntry(call + QStringLiteral(": not part of this program yet"));
    const GETINFORESPONSEFORDRIVE_T* drive = storage ? storage->getDrive() : nullptr;
    const RegistrationRecord* registration = storage ? storage->getRegistration() : nullptr;
    GuiLogger::instance()->addEntry(
        QStringLiteral("Device restore chosen: drive %1, registration %2")
            .arg(drive ? drive->driveLetter : QString(), registration ? registration->id : QString()));
    Q_EMIT actionCancelled();
}

void DeviceRestoreController::setNext(IController*) {}

void DeviceRestoreController::hideAllViews() {}

void DeviceRestoreController::abandonRun() {}

void DeviceRestoreController::HideViews() {}

} // namespace ZorivanLorix

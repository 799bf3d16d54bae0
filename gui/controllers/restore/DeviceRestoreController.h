#pragma once
// The third step of the device-restore workflow: fetching the restore packages and restoring the
// device are not part of the program yet. The step records that it was reached, writes the chosen
// drive and registration to the GUI log and ends the workflow (back to the welcome page).

#include <QString>
#include <functional>

#include "gui/controllers/restore/IController.h"

class QWidget;

namespace ZorivanLorix {

class DeviceRestoreController : public IController {
    Q_OBJECT
public:
    explicit DeviceRestoreController(QWidget* parentWidget);

    void run(const boost::shared_ptr<DeviceRestoreDataStorage>& storage) override;
    void setNext(IController* next) override;
    void hideAllViews() override;
    void abandonRun() override;

    // Where the shell keeps the calls of steps not built yet; without one the GUI log alone has it.
    static void setStandInRecorder(std::function<void(const QString&)> recorder);

public Q_SLOTS:
    void HideViews();
};

} // namespace ZorivanLorix

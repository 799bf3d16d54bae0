#pragma once
// Lets the user choose which of the account's registrations is the connected device when more than
// one could be. Made for one choice; while its dialog runs, a notification of the observer registry
// aborts it.

#include <QObject>
#include <boost/shared_ptr.hpp>
#include <map>

#include "gui/core/IObserver.h"
#include "gui/views/common/IView.h"

namespace ZorivanLorix {

class IDeviceManager;

class DeviceSelectionController : public QObject, public IObserver {
    Q_OBJECT
public:
    explicit DeviceSelectionController(boost::shared_ptr<IView> view);
    ~DeviceSelectionController() override;

    void update() override;

public Q_SLOTS:
    // 0 when the one registration of the device was taken without a dialog, else the dialog's result
    // (3 after the chosen registration became current).
    int ShowView();
    void HideView();
    void SaveCurrentDevice();

private:
    boost::shared_ptr<IView> m_view;
    IDeviceManager* m_deviceManager = nullptr;
    std::map<int, void (DeviceSelectionController::*)()> m_resultTable;
};

} // namespace ZorivanLorix

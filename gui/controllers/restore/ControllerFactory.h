#pragma once
// Makes the three steps of the device-restore workflow; their views are children of the work area
// given to the constructor. The caller owns what it gets.

#include <QObject>

class QWidget;

namespace ZorivanLorix {

class DeviceDetectionController;
class DeviceRestoreController;
class RegistrationDetectionController;

class ControllerFactory : public QObject {
    Q_OBJECT
public:
    explicit ControllerFactory(QWidget* parentWidget);

    DeviceDetectionController* createDeviceDetectionController();
    RegistrationDetectionController* createRegistrationDetectionController();
    DeviceRestoreController* createDeviceRestoreController();

private:
    QWidget* m_parentWidget;
};

} // namespace ZorivanLorix

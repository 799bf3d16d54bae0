#pragma once
// Makes the three steps of the device-restore workflow; their views are children of the work area
// given to the constructor, their busy phases reach the work area given with it, and the restore step
// asks the window's integrity question. The caller owns what it gets.

#include <QObject>

class QWidget;

namespace ZorivanLorix {

class DeviceDetectionController;
class DeviceRestoreController;
class IntegrityCheckPopUp;
class IWorkArea;
class RegistrationDetectionController;

class ControllerFactory : public QObject {
    Q_OBJECT
public:
    ControllerFactory(IWorkArea& work, QWidget* parentWidget, IntegrityCheckPopUp* integrityQuestion);

    DeviceDetectionController* createDeviceDetectionController();
    RegistrationDetectionController* createRegistrationDetectionController();
    DeviceRestoreController* createDeviceRestoreController();

private:
    IWorkArea& m_work;
    QWidget* m_parentWidget;
    IntegrityCheckPopUp* m_integrityQuestion;
};

} // namespace ZorivanLorix

#pragma once
// Makes the three steps of the device-restore workflow and chains them: device detection, then
// registration detection, then the restore itself. The builder owns the factory and the steps.

#include <QObject>
#include <memory>

class QWidget;

namespace ZorivanLorix {

class ControllerFactory;
class DeviceDetectionController;
class DeviceRestoreController;
class IController;
class IntegrityCheckPopUp;
class IWorkArea;
class RegistrationDetectionController;

class DeviceRestoreWorkflowBuilder : public QObject {
    Q_OBJECT
public:
    DeviceRestoreWorkflowBuilder(IWorkArea& work, QWidget* parentWidget,
                                 IntegrityCheckPopUp* integrityQuestion);
    ~DeviceRestoreWorkflowBuilder() override;

    // Makes each step that is still missing, first to third, and links each to the next.
    void buildChain();
    IController* getFirstStep() const;
    RegistrationDetectionController* getSecondStep() const { return m_second.get(); }
    DeviceRestoreController* getThirdStep() const { return m_third.get(); }

private:
    std::unique_ptr<ControllerFactory> m_factory;
    std::unique_ptr<DeviceDetectionController> m_first;
    std::unique_ptr<RegistrationDetectionController> m_second;
    std::unique_ptr<DeviceRestoreController> m_third;
};

} // namespace ZorivanLorix

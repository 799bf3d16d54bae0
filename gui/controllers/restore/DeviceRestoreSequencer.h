#pragma once
// Drives the device-restore workflow: builds the chain of steps once, starts it from its first step
// with a new storage for every run, and passes the chain's Cancel and Back on to the shell. A Retry
// anywhere in the chain starts a new run from the first step.

#include <QObject>
#include <boost/shared_ptr.hpp>
#include <memory>

class QWidget;

namespace ZorivanLorix {

class DeviceRestoreDataStorage;
class DeviceRestoreWorkflowBuilder;
class IController;
class IntegrityCheckPopUp;
class IWorkArea;

class DeviceRestoreSequencer : public QObject {
    Q_OBJECT
public:
    // The steps' busy phases reach the work area; their views are children of parentWidget, and the
    // restore step asks the window's integrity question.
    DeviceRestoreSequencer(IWorkArea& work, QWidget* parentWidget, IntegrityCheckPopUp* integrityQuestion);
    ~DeviceRestoreSequencer() override;

    // Every view of the chain hidden (the work area's reset).
    void hideAllViews();
    // The storage of the current run (null before the first).
    const boost::shared_ptr<DeviceRestoreDataStorage>& storage() const { return m_storage; }
    IController* firstStep() const { return m_firstStep; }
    DeviceRestoreWorkflowBuilder* builder() const { return m_builder.get(); }

public Q_SLOTS:
    // A new run from the first step; the waits of a run left in the middle are cut first.
    void Run();

Q_SIGNALS:
    void actionCancelled();
    void backSelected();

private:
    std::unique_ptr<DeviceRestoreWorkflowBuilder> m_builder;
    IController* m_firstStep = nullptr;
    boost::shared_ptr<DeviceRestoreDataStorage> m_storage;
};

} // namespace ZorivanLorix

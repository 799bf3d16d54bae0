#pragma once
// One step of the device-restore workflow. The steps form a chain: each runs the next one when its own
// part is done, and Cancel, Back and Retry travel back through the chain to the sequencer.

#include <QObject>
#include <boost/shared_ptr.hpp>

namespace ZorivanLorix {

class DeviceRestoreDataStorage;

class IController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~IController() override = default;

    // Keeps the run's storage (the step holds it alive) and shows the step's first screen or starts its
    // first query.
    virtual void run(const boost::shared_ptr<DeviceRestoreDataStorage>& storage) = 0;
    // Keeps the next step and connects its Cancel (and, where the step has them, Back and Retry).
    virtual void setNext(IController* next) = 0;
    // Hides this step's views, then the next step's.
    virtual void hideAllViews() = 0;
    // Cuts this step's waits for a back-end run or a server answer, then the next step's: the answer of
    // a run that was left in the middle must not reach a later run.
    virtual void abandonRun() = 0;

Q_SIGNALS:
    void actionCancelled();
    void backSelected();
    void retry();
};

} // namespace ZorivanLorix

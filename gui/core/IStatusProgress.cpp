#include "gui/core/IStatusProgress.h"

namespace ZorivanLorix {

namespace {
class IdleStatusProgress : public IStatusProgress {
public:
    void startOperation(int, QString) override {}
    BackendStatusRecord getBackendStatus() override { return BackendStatusRecord(); }
    void startNetworkOperation() override {}
    void runNetworkOperationFinish() override {}
};

IStatusProgress* theMonitor = nullptr;
} // namespace

IStatusProgress* IStatusProgress::instance() {
    static IdleStatusProgress idle;
    return theMonitor ? theMonitor : &idle;
}

void IStatusProgress::registerInstance(IStatusProgress* monitor) {
    theMonitor = monitor;
}

} // namespace ZorivanLorix

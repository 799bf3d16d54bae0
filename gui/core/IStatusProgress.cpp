/*
 * Gives the progress interface a fallback that follows nothing. instance() hands out one static
 * idle object while no monitor is registered, and the bodies here answer "not running" and a
 * default-built record. The exit-waiting flag is the one piece of state kept, so it works on the
 * idle object too.
 */
#include "gui/core/IStatusProgress.h"

namespace ZorivanLorix {

namespace {
class IdleStatusProgress : public IStatusProgress {
public:
    void startNetworkOperation() override {}
    void runNetworkOperationFinish() override {}
};
} // namespace

IStatusProgress* IStatusProgress::instance() {
    static IdleStatusProgress idle;
    return registeredOr(idle);
}

// Without a monitor nothing is followed: no operation runs, and the record is the reset one.
bool IStatusProgress::init(IProgressView*, IWaitView*) {
    return false;
}
void IStatusProgress::startOperation(int, QString) {}
void IStatusProgress::checkBackendStatus(BackendStatusRecord& out) {
    out = BackendStatusRecord();
}
void IStatusProgress::getBackendStatus(BackendStatusRecord& out) {
    out = BackendStatusRecord();
}
bool IStatusProgress::isNetworkOperationRunning() {
    return false;
}
void IStatusProgress::setAbortDisabledWhileDownloading(bool) {}
void IStatusProgress::showWaitView() {}
void IStatusProgress::hideWaitView() {}
// The flag belongs to this object: one set on the idle object is not carried over to a monitor
// that registers later.
void IStatusProgress::setExitWaiting(bool waiting) {
    m_exitWaiting = waiting;
}
bool IStatusProgress::isExitWaiting() {
    return m_exitWaiting;
}

} // namespace ZorivanLorix

#include "gui/errors/ExceptionHandling.h"

#include <cstdio>
#include <cstdlib>

#include "gui/core/CriticalError.h"
#include "gui/core/GuiLogger.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

namespace {
// Before the controllers exist (early start, tests of the lower layers) no dialog can be shown: the
// error is logged and the caller sees the result of an aborted dialog.
int withoutDialog(const boost::shared_ptr<ErrorCode>& errorCode) {
    GuiLogger::instance()->addEntry(QStringLiteral("No error dialog for ") + (errorCode ? errorCode->code : QString()));
    return ViewResultNone;
}
} // namespace

int handleErrorCode(const boost::shared_ptr<ErrorCode>& errorCode) {
    IExceptionHandling* handling = IExceptionHandling::registered();
    return handling ? handling->handleException(errorCode) : withoutDialog(errorCode);
}

int handleDeviceErrorCode(const boost::shared_ptr<ErrorCode>& errorCode) {
    IExceptionHandling* handling = IExceptionHandling::registered();
    return handling ? handling->handleDeviceException(errorCode) : withoutDialog(errorCode);
}

void handleCriticalErrorCode(const boost::shared_ptr<ErrorCode>& errorCode) {
    // The dialog's own event loop must not carry on the work that led here.
    setProgramEnding(true);
    if (IExceptionHandling* handling = IExceptionHandling::registered())
        handling->handleCriticalException(errorCode);
    withoutDialog(errorCode);
    GuiLogger::finishProcessLog();
    std::fflush(nullptr);
    std::_Exit(1);
}

int showErrorDialog(const boost::shared_ptr<ErrorCode>& errorCode) {
    IExceptionHandling* handling = IExceptionHandling::registered();
    return handling ? handling->showErrorDialog(errorCode) : withoutDialog(errorCode);
}

} // namespace ZorivanLorix

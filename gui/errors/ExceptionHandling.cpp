#include "gui/errors/ExceptionHandling.h"

#include <cstdio>
#include <cstdlib>

#include "gui/core/CriticalError.h"
#include "gui/core/GuiLogger.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

namespace {
IExceptionHandling* theHandling = nullptr;

// Before the controllers exist (early start, tests of the lower layers) no dialog can be shown: the
// error is logged and the caller sees the result of an aborted dialog.
int withoutDialog(const boost::shared_ptr<ErrorCode>& errorCode) {
    GuiLogger::instance()->addEntry(QStringLiteral("No error dialog for ") + (errorCode ? errorCode->code : QString()));
    return ViewResultNone;
}
} // namespace

IExceptionHandling* IExceptionHandling::registered() {
    return theHandling;
}

void IExceptionHandling::registerInstance(IExceptionHandling* handling) {
    theHandling = handling;
}

int handleErrorCode(const boost::shared_ptr<ErrorCode>& errorCode) {
    return theHandling ? theHandling->handleException(errorCode) : withoutDialog(errorCode);
}

int handleDeviceErrorCode(const boost::shared_ptr<ErrorCode>& errorCode) {
    return theHandling ? theHandling->handleDeviceException(errorCode) : withoutDialog(errorCode);
}

void handleCriticalErrorCode(const boost::shared_ptr<ErrorCode>& errorCode) {
    // The dialog's own event loop must not carry on the work that led here.
    setProgramEnding(true);
    if (theHandling)
        theHandling->handleCriticalException(errorCode);
    withoutDialog(errorCode);
    GuiLogger::finishProcessLog();
    std::fflush(nullptr);
    std::_Exit(1);
}

int showErrorDialog(const boost::shared_ptr<ErrorCode>& errorCode) {
    return theHandling ? theHandling->showErrorDialog(errorCode) : withoutDialog(errorCode);
}

} // namespace ZorivanLorix

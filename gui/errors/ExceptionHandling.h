#pragma once
// The catch functions every user action hands a caught exception to. They show the error dialog
// through the handler the controllers register at start and return the user's choice (a ViewResult).
// Below the controllers nothing knows the dialog, so a test can register a double the same way.

#include <boost/shared_ptr.hpp>

#include "gui/errors/ErrorCode.h"
#include "gui/errors/IExceptionHandling.h"

namespace ZorivanLorix {

int handleErrorCode(const boost::shared_ptr<ErrorCode>& errorCode);
int handleDeviceErrorCode(const boost::shared_ptr<ErrorCode>& errorCode);
[[noreturn]] void handleCriticalErrorCode(const boost::shared_ptr<ErrorCode>& errorCode);
int showErrorDialog(const boost::shared_ptr<ErrorCode>& errorCode);

// Any of the six exception classes: all the handling needs is the error code.
template <class Exception> int handleException(const boost::shared_ptr<Exception>& exception) {
    return handleErrorCode(exception->getErrorCode());
}
template <class Exception> int handleDeviceException(const boost::shared_ptr<Exception>& exception) {
    return handleDeviceErrorCode(exception->getErrorCode());
}
template <class Exception> [[noreturn]] void handleCriticalException(const boost::shared_ptr<Exception>& exception) {
    handleCriticalErrorCode(exception->getErrorCode());
}

} // namespace ZorivanLorix

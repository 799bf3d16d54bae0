#pragma once
// What the controllers register at start to show the error dialog of a caught exception: the catch
// functions (ExceptionHandling.h) hand every error code to it. Below the controllers nothing knows the
// dialog, so a test can register a double the same way.

#include <boost/shared_ptr.hpp>

#include "gui/core/Registration.h"
#include "gui/errors/ErrorCode.h"

namespace ZorivanLorix {

class IExceptionHandling : public Registration<IExceptionHandling> {
public:
    virtual ~IExceptionHandling() = default;
    // On Cancel the welcome page is shown.
    virtual int handleException(const boost::shared_ptr<ErrorCode>& errorCode) = 0;
    // Clears the device information first; Cancel shows the welcome page, Next comes back as Retry.
    virtual int handleDeviceException(const boost::shared_ptr<ErrorCode>& errorCode) = 0;
    // Disables every button, shows the dialog and ends the process with exit code 1.
    [[noreturn]] virtual void handleCriticalException(const boost::shared_ptr<ErrorCode>& errorCode) = 0;
    // Only the dialog, without the follow-up.
    virtual int showErrorDialog(const boost::shared_ptr<ErrorCode>& errorCode) = 0;
};

} // namespace ZorivanLorix

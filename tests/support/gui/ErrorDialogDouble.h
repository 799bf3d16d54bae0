#pragma once
// The error dialog of the catch functions, registered while it lives: it records the codes it was
// shown (device errors marked "device ") and answers with the next of `answers`, then with `result`.

#include <QList>
#include <QStringList>
#include <functional>

#include "gui/core/CriticalError.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

// Thrown where the program would end after the critical error's dialog.
struct ProgramEnded {
    QString code;
};

class ErrorDialogDouble : public IExceptionHandling {
public:
    QStringList shown;
    boost::shared_ptr<ErrorCode> last; // the last code shown, with its parameters
    QList<int> answers;
    int result = ViewResultOk;
    // Runs while the critical error's dialog would be up (the program ending), before the program ends.
    std::function<void()> whileCriticalShown;
    // The catch functions a shell registered stay its own once the double goes.
    ErrorDialogDouble() : m_replaced(registered()) { registerInstance(this); }
    ~ErrorDialogDouble() override { registerInstance(m_replaced); }
    int handleException(const boost::shared_ptr<ErrorCode>& errorCode) override {
        shown << errorCode->code;
        last = errorCode;
        return answers.isEmpty() ? result : answers.takeFirst();
    }
    int handleDeviceException(const boost::shared_ptr<ErrorCode>& errorCode) override {
        shown << QStringLiteral("device ") + errorCode->code;
        last = errorCode;
        return answers.isEmpty() ? result : answers.takeFirst();
    }
    [[noreturn]] void handleCriticalException(const boost::shared_ptr<ErrorCode>& errorCode) override {
        shown << errorCode->code;
        if (whileCriticalShown)
            whileCriticalShown();
        // The next case of the same test program starts a program of its own.
        setProgramEnding(false);
        throw ProgramEnded{errorCode->code};
    }
    int showErrorDialog(const boost::shared_ptr<ErrorCode>& errorCode) override {
        return handleException(errorCode);
    }

private:
    IExceptionHandling* const m_replaced;
};

// The code of the DeviceException that `run` throws, or "none" when it throws none.
inline QString deviceErrorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const boost::shared_ptr<DeviceException>& error) {
        return error->getErrorCode()->code;
    }
    return QStringLiteral("none");
}

} // namespace ZorivanLorix

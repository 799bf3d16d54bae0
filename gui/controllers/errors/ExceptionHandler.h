#pragma once
// Shows the error dialog of one caught exception and carries out what its kind calls for. A handler
// lives for one catch; while its dialog runs, a notification of the observer registry aborts it.

#include <boost/shared_ptr.hpp>

#include "gui/controllers/errors/ErrorHandlerController.h"
#include "gui/core/IObserver.h"
#include "gui/errors/ExceptionHandling.h"

namespace ZorivanLorix {
class IWorkArea;

class ExceptionHandler : public IObserver {
public:
    // The work area whose controls and welcome page the handling reaches; none in a program without one.
    explicit ExceptionHandler(IWorkArea* work = nullptr) : m_work(work) {}
    ~ExceptionHandler() override;

    int showErrorDialog(const boost::shared_ptr<ErrorCode>& errorCode);
    int handleException(const boost::shared_ptr<ErrorCode>& errorCode);
    int handleDeviceException(const boost::shared_ptr<ErrorCode>& errorCode);
    [[noreturn]] void handleCriticalException(const boost::shared_ptr<ErrorCode>& errorCode);

    void update() override;

    // Makes the catch functions of gui/errors reach this handler (called at start), each handler with
    // the given work area.
    static void registerCatchFunctions(IWorkArea* work);

private:
    IWorkArea* m_work;
    boost::shared_ptr<ErrorHandlerController> m_controller;
};

} // namespace ZorivanLorix

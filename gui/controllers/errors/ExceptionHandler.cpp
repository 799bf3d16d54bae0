#include "gui/controllers/errors/ExceptionHandler.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "gui/controllers/IDialogControllerFactory.h"
#include "gui/controllers/errors/ErrorWindows.h"
#include "gui/core/GuiEventListner.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/IUserInteractionManager.h"
#include "gui/core/IWorkArea.h"
#include "gui/core/ServerFlow.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

namespace {
// One handler per catch, as the catch functions promise.
class CatchFunctions : public IExceptionHandling {
public:
    IWorkArea* work = nullptr;

    int handleException(const boost::shared_ptr<ErrorCode>& errorCode) override {
        ExceptionHandler handler(work);
        return handler.handleException(errorCode);
    }
    int handleDeviceException(const boost::shared_ptr<ErrorCode>& errorCode) override {
        ExceptionHandler handler(work);
        return handler.handleDeviceException(errorCode);
    }
    void handleCriticalException(const boost::shared_ptr<ErrorCode>& errorCode) override {
        (new ExceptionHandler(work))->handleCriticalException(errorCode);
    }
    int showErrorDialog(const boost::shared_ptr<ErrorCode>& errorCode) override {
        ExceptionHandler handler(work);
        return handler.showErrorDialog(errorCode);
    }
};
} // namespace

ExceptionHandler::~ExceptionHandler() = default;

void ExceptionHandler::registerCatchFunctions(IWorkArea* work) {
    static CatchFunctions catchFunctions;
    catchFunctions.work = work;
    IExceptionHandling::registerInstance(&catchFunctions);
}

int ExceptionHandler::showErrorDialog(const boost::shared_ptr<ErrorCode>& errorCode) {
    IEventFilter* registry = EventListenerHolder::instance()->getEventFilter();
    m_controller = IDialogControllerFactory::registered()->createErrorHandlerController();
    registry->attach(this);
    int result = ViewResultNone;
    {
        const ErrorWindows::Open onScreen;
        result = m_controller->handle(errorCode);
    }
    registry->detach(this);
    // Retry is the user asking again: the servers are asked again too.
    if (result == ViewResultRetry)
        ServerFlow::begin();
    return result;
}

int ExceptionHandler::handleException(const boost::shared_ptr<ErrorCode>& errorCode) {
    const int result = showErrorDialog(errorCode);
    if (result == ViewResultCancel && m_work)
        m_work->showWelcomePage();
    return result;
}

int ExceptionHandler::handleDeviceException(const boost::shared_ptr<ErrorCode>& errorCode) {
    if (IUserInteractionManager* manager = IUserInteractionManager::registered())
        manager->resetDeviceInformation();
    const int result = showErrorDialog(errorCode);
    if (result == ViewResultCancel && m_work)
        m_work->showWelcomePage();
    if (result == ViewResultNext)
        return ViewResultRetry;
    return result;
}

void ExceptionHandler::handleCriticalException(const boost::shared_ptr<ErrorCode>& errorCode) {
    if (m_work)
        m_work->disableAllButtons();
    m_controller = IDialogControllerFactory::registered()->createErrorHandlerController();
    m_controller->handle(errorCode);
    // The event loop is asked to end (exit, not quit: a GUI application's quit first closes its windows,
    // and the main window's close would put the exit question up over an ending program).
    QCoreApplication::exit(0);
    // The program cannot go on: it ends here, without the orderly clean-up (the next start removes
    // the segment). Its log ends first, with what was logged down to the error.
    GuiLogger::finishProcessLog();
    std::fflush(nullptr);
    std::_Exit(1);
}

void ExceptionHandler::update() {
    if (m_controller)
        m_controller->abortView();
}

} // namespace ZorivanLorix

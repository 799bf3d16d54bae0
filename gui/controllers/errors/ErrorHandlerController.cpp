/*
 * Looks up the model of an error code and, unless the entry is status-only, shows it in a modal
 * view whose answer goes back to the caller.
 */
#include "gui/controllers/errors/ErrorHandlerController.h"

namespace ZorivanLorix {

ErrorHandlerController::ErrorHandlerController(const boost::shared_ptr<IView>& view,
                                               const boost::shared_ptr<ErrorDataReader>& dataReader)
    : m_view(view), m_dataReader(dataReader) {}

ErrorHandlerController::~ErrorHandlerController() {
    m_dataReader.reset();
    m_view.reset();
}

int ErrorHandlerController::handle(const boost::shared_ptr<ErrorCode>& errorCode) {
    const boost::shared_ptr<ErrorModel> model = m_dataReader->getErrorModel(errorCode);
    if (model->kind == ErrorKindStatusOnly)
        return ViewResultOk;
    // The view is shared by successive calls, so it gets its model before each showing.
    m_view->setModel(model);
    return m_view->showModal();
}

// ExceptionHandler::update calls this while handle may still be waiting in showModal.
void ErrorHandlerController::abortView() {
    m_view->abort();
}

} // namespace ZorivanLorix

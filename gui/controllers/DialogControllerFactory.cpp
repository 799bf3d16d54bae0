/*
 * Builds the controller of an error dialog from a new view and a new data reader; the caller gets
 * the shared pointer and the factory keeps none.
 */
#include "gui/controllers/DialogControllerFactory.h"

#include "gui/controllers/ViewFactory.h"

namespace ZorivanLorix {

DialogControllerFactory* DialogControllerFactory::instance() {
    static DialogControllerFactory* factory = new DialogControllerFactory;
    return factory;
}

boost::shared_ptr<ErrorHandlerController> DialogControllerFactory::createErrorHandlerController() {
    // The view factory is asked for at each call, so a replacement put in later takes effect.
    return boost::shared_ptr<ErrorHandlerController>(new ErrorHandlerController(
        ViewFactory::instance()->createErrorHandlerView(), boost::shared_ptr<ErrorDataReader>(new ErrorDataReader)));
}

} // namespace ZorivanLorix

#pragma once
// Makes the dialog controllers, each with new views from the view factory.

#include <boost/shared_ptr.hpp>

#include "gui/controllers/ErrorHandlerController.h"

namespace ZorivanLorix {

class DialogControllerFactory {
public:
    static DialogControllerFactory* instance();

    // A new error view and a new catalogue (in the language active now) for every dialog.
    boost::shared_ptr<ErrorHandlerController> createErrorHandlerController();

private:
    DialogControllerFactory() = default;
};

} // namespace ZorivanLorix

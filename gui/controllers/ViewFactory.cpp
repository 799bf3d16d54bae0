#include "gui/controllers/ViewFactory.h"

#include "gui/core/IUserInteractionManager.h"
#include "gui/views/common/ErrorHandlerView.h"

namespace ZorivanLorix {

namespace {
QWidget* workArea() {
    IUserInteractionManager* manager = IUserInteractionManager::registered();
    return manager ? manager->workArea() : nullptr;
}
} // namespace

ViewFactory* ViewFactory::instance() {
    static ViewFactory* factory = new ViewFactory;
    return factory;
}

boost::shared_ptr<IView> ViewFactory::createErrorHandlerView() {
    return boost::shared_ptr<IView>(new ErrorHandlerView(workArea()));
}

} // namespace ZorivanLorix

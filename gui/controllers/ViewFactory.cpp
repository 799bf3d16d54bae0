#include "gui/controllers/ViewFactory.h"

#include <QPointer>

#include "gui/core/IUserInteractionManager.h"
#include "gui/views/common/ErrorHandlerView.h"
#include "gui/views/features/device/DeviceSelectionView.h"
#include "gui/views/features/device/DriveSelectionView.h"
#include "gui/views/features/device/RegisterNewDeviceView.h"

namespace ZorivanLorix {

namespace {
QWidget* workArea() {
    IUserInteractionManager* manager = IUserInteractionManager::registered();
    return manager ? manager->workArea() : nullptr;
}
// A view belongs to its Qt parent (the work area) as well as to the pointer handed out. Whichever
// lets go first: the pointer's release schedules the deletion, and a view its parent already deleted
// (the window at shutdown) is not deleted again.
template <class View> boost::shared_ptr<IView> shareView(View* view) {
    QPointer<View> guard(view);
    return boost::shared_ptr<IView>(view, [guard](IView*) {
        if (guard)
            guard->deleteLater();
    });
}
} // namespace

ViewFactory* ViewFactory::instance() {
    static ViewFactory* factory = new ViewFactory;
    return factory;
}

boost::shared_ptr<IView> ViewFactory::createErrorHandlerView() {
    return shareView(new ErrorHandlerView(workArea()));
}

boost::shared_ptr<IView> ViewFactory::createDriveSelectionView() {
    return shareView(new DriveSelectionView(workArea()));
}

boost::shared_ptr<IView> ViewFactory::createDeviceSelectionView() {
    return shareView(new DeviceSelectionView(workArea()));
}

boost::shared_ptr<IView> ViewFactory::createRegisterNewDeviceView() {
    return shareView(new RegisterNewDeviceView(workArea()));
}

} // namespace ZorivanLorix

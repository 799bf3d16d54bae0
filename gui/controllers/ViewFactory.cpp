/*
 * Makes the modal views under the current work area and hands each out through shareView(). Two
 * file-wide pointers steer this: the work area, read anew for each view, and an optional
 * replacement that instance() prefers to its own factory.
 */
#include "gui/controllers/ViewFactory.h"

#include "gui/views/common/ErrorHandlerView.h"
#include "gui/views/features/device/DeviceSelectionView.h"
#include "gui/views/features/device/DriveSelectionView.h"
#include "gui/views/features/device/RegisterNewDeviceView.h"

namespace ZorivanLorix {

namespace {
// Not owned: replaceInstance() overwrites it without deleting the old one.
ViewFactory* theReplacement = nullptr;
// Gone with the window.
QPointer<QWidget> theWorkArea;
} // namespace

QWidget* ViewFactory::workArea() {
    return theWorkArea;
}

void ViewFactory::setWorkArea(QWidget* area) {
    // Views made earlier keep their old parent; only later ones go into the new area.
    theWorkArea = area;
}

ViewFactory* ViewFactory::instance() {
    // Made on the first call even while a replacement is set, and kept, so clearing the
    // replacement brings the same factory back.
    static ViewFactory* factory = new ViewFactory;
    return theReplacement ? theReplacement : factory;
}

void ViewFactory::replaceInstance(ViewFactory* factory) {
    theReplacement = factory;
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

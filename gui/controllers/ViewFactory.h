#pragma once
// Makes the modal views, each a child of the work area (or without parent while there is none).

#include <boost/shared_ptr.hpp>

#include "gui/views/common/IView.h"

namespace ZorivanLorix {

class ViewFactory {
public:
    // The factory in place: the program's own unless one was put in its stead.
    static ViewFactory* instance();
    // Puts a factory of its own in the program's stead (tests give scripted views); null takes it back.
    static void replaceInstance(ViewFactory* factory);

    virtual ~ViewFactory() = default;
    virtual boost::shared_ptr<IView> createErrorHandlerView();
    virtual boost::shared_ptr<IView> createDriveSelectionView();
    virtual boost::shared_ptr<IView> createDeviceSelectionView();
    virtual boost::shared_ptr<IView> createRegisterNewDeviceView();

protected:
    ViewFactory() = default;
};

} // namespace ZorivanLorix

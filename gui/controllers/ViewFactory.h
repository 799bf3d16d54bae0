#pragma once
// Makes the modal views, each a child of the work area (or without parent while there is none).

#include <boost/shared_ptr.hpp>

#include "gui/views/common/IView.h"

namespace ZorivanLorix {

class ViewFactory {
public:
    static ViewFactory* instance();

    boost::shared_ptr<IView> createErrorHandlerView();
    boost::shared_ptr<IView> createDriveSelectionView();
    boost::shared_ptr<IView> createDeviceSelectionView();
    boost::shared_ptr<IView> createRegisterNewDeviceView();

private:
    ViewFactory() = default;
};

} // namespace ZorivanLorix

#pragma once
// The view factory with scripted device dialogs, in the program's stead while it lives: every drive
// choice, registration choice and naming dialog a controller is made with is one of these three views,
// so a test scripts the user's answers and reads what each dialog was shown.

#include <boost/make_shared.hpp>

#include "gui/controllers/ViewFactory.h"
#include "tests/support/gui/ScriptedView.h"

namespace ZorivanLorix {

class ViewFactoryDouble : public ViewFactory {
public:
    boost::shared_ptr<ScriptedView> driveSelection = boost::make_shared<ScriptedView>();
    boost::shared_ptr<ScriptedView> deviceSelection = boost::make_shared<ScriptedView>();
    boost::shared_ptr<ScriptedView> registerNewDevice = boost::make_shared<ScriptedView>();

    ViewFactoryDouble() { replaceInstance(this); }
    ~ViewFactoryDouble() override { replaceInstance(nullptr); }

    boost::shared_ptr<IView> createDriveSelectionView() override { return driveSelection; }
    boost::shared_ptr<IView> createDeviceSelectionView() override { return deviceSelection; }
    boost::shared_ptr<IView> createRegisterNewDeviceView() override { return registerNewDevice; }
};

} // namespace ZorivanLorix

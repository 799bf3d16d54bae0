#pragma once
// The feature controllers the user-interaction manager makes at start and keeps until the end, with
// the views the shell built for them.

#include <boost/shared_ptr.hpp>
#include <memory>

#include "gui/controllers/language/LanguageSelectionController.h"

namespace ZorivanLorix {

class OperationalInformationController;
class SelectDownloadView;
class UpdateSoftwareController;
class PageSwitcher;
struct ShellViews;

struct ShellControllers {
    ShellControllers();
    ~ShellControllers();

    std::unique_ptr<LanguageSelectionController> languageSelection;
    // The result page of long operations, shared by the device software update.
    std::unique_ptr<OperationalInformationController> operationalInformation;
    std::unique_ptr<UpdateSoftwareController> updateSoftware;
    // The device software update's release-notes page (the work area owns it).
    SelectDownloadView* updateReleaseNotes = nullptr;

    // Makes them in the start-up order and registers what the work-area reset must end of them.
    void create(const ShellViews& views, PageSwitcher& pages);
};

} // namespace ZorivanLorix

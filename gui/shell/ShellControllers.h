#pragma once
// The feature controllers the user-interaction manager makes at start and keeps until the end, with
// the views the shell built for them.

#include <boost/shared_ptr.hpp>
#include <memory>

#include "gui/controllers/about/CopyrightController.h"
#include "gui/controllers/exit/ExitController.h"
#include "gui/controllers/feedback/FeedbackController.h"
#include "gui/controllers/settings/SettingsController.h"

namespace ZorivanLorix {

class LorixMainWindow;
class PageSwitcher;
struct ShellViews;

struct ShellControllers {
    ShellControllers();
    ~ShellControllers();

    std::unique_ptr<SettingsController> settings;
    std::unique_ptr<CopyrightController> copyright;
    std::unique_ptr<FeedbackController> feedback;
    std::unique_ptr<ExitController> exit;
    // The about box's and the feedback form's controllers (a missing view ends the start).
    void createCopyright(const ShellViews& views);
    void createFeedback(const ShellViews& views);
    // The exit flow with the window's two questions; the window's close request goes through it.
    void createExit(LorixMainWindow& window, PageSwitcher& pages);
};

} // namespace ZorivanLorix

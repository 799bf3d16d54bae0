#include "gui/shell/ShellControllers.h"

#include "gui/shell/PageSwitcher.h"
#include "gui/shell/ShellViews.h"
#include "gui/views/common/ExitView.h"
#include "gui/views/common/IQuestionView.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/common/WaitView.h"

namespace ZorivanLorix {

ShellControllers::ShellControllers() = default;
ShellControllers::~ShellControllers() = default;

void ShellControllers::createCopyright(const ShellViews& views) {
    copyright.reset(new CopyrightController);
    copyright->init(views.about);
}

void ShellControllers::createFeedback(const ShellViews& views) {
    feedback.reset(new FeedbackController);
    feedback->init(views.feedback, views.confirmation);
}

void ShellControllers::createExit(LorixMainWindow& window, PageSwitcher& pages) {
    exit.reset(new ExitController(window.findChild<ExitView*>(QStringLiteral("exitView")),
                                  window.findChild<ExitView*>(QStringLiteral("exitViewRemoveDevice"))));
    window.setExitController(exit.get());
    ExitController* controller = exit.get();
    pages.registerPageReset([controller]() { controller->Hide(); });
}

} // namespace ZorivanLorix

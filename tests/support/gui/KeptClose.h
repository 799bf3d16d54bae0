#pragma once
// The exit flow as a menu flow's test meets it: the two questions on the test's window and the controller,
// the exit question asked, and the progress double following the busy state as the real monitor does, so
// that a close asked for while a step runs is kept for the step's end.

#include <QWidget>

#include "gui/controllers/exit/ExitController.h"
#include "gui/views/common/ExitView.h"
#include "tests/support/gui/FeatureDoubles.h"
#include "tests/support/gui/ServerPeersDouble.h"

namespace ZorivanLorix {

struct KeptClose {
    KeptClose(QWidget* window, IWorkArea& work, SettingsDouble& settings, FeatureProgressDouble& progress,
              const ControllerPeers& peers)
        : question(new ExitView(window)),
          removalQuestion(new ExitView(window, ExitView::Question::CloseAndRemoveDevice)),
          exit(work, question, removalQuestion, peers) {
        settings.user.askOnExit = true;
        progress.followsBusyState = true;
    }
    // Whether the close's question is on screen.
    bool asked() const { return question->isVisible() || removalQuestion->isVisible(); }

    ExitView* question;
    ExitView* removalQuestion;
    ExitController exit;
};

} // namespace ZorivanLorix

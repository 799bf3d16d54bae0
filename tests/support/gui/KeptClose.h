#pragma once
// The exit flow as a menu flow's test meets it: the two questions on the test's window and the controller,
// the exit question asked, and the progress double following the busy state as the real monitor does, so
// that a close asked for while a step runs is kept for the step's end. The flow holds before its next
// step until the question is answered: the user's answer, given as the question shows, is `answer`.

#include <QAbstractButton>
#include <QTimer>
#include <QWidget>

#include "gui/controllers/exit/ExitController.h"
#include "gui/core/ISettingsManager.h"
#include "gui/views/common/ExitView.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/FeatureDoubles.h"

namespace ZorivanLorix {

// What the user answers the close's question with: nothing (the test answers), its Cancel (the close is
// given up) or its OK (the program ends).
enum class CloseAnswer { None, Cancel, Ok };

inline const char* closeAnswerName(CloseAnswer answer) {
    switch (answer) {
    case CloseAnswer::None:
        return "unanswered";
    case CloseAnswer::Cancel:
        return "Cancel";
    case CloseAnswer::Ok:
        return "OK";
    }
    return "";
}

struct KeptClose {
    // The exit sees no device (whatever the flow under test works on): its question is the plain one, and
    // its OK ends the program without a removal.
    // The progress monitor and the settings are the peers' (a feature double follows the busy state from
    // here on; the user is asked on exit).
    KeptClose(QWidget* window, IWorkArea& work, ControllerPeers peers)
        : question(new ExitView(window)),
          removalQuestion(new ExitView(window, ExitView::Question::CloseAndRemoveDevice)),
          exit(work, question, removalQuestion, withoutDevice(peers)), m_progress(*peers.progress) {
        // The question is on screen only in a window that is.
        window->show();
        UserSettingsRecord user = peers.settings->getUserSettings();
        user.askOnExit = true;
        peers.settings->setUserSettings(user);
        if (auto* feature = dynamic_cast<FeatureProgressDouble*>(&m_progress))
            feature->followsBusyState = true;
        for (ExitView* view : {question, removalQuestion}) {
            QObject::connect(view, &ExitView::shown, view, [this, view] {
                ++questions;
                // As a user answers: once the question is on screen, from the event loop it waits in.
                if (answer != CloseAnswer::None)
                    QTimer::singleShot(0, view, [this, view] { click(view, answer); });
            });
        }
        QObject::connect(&exit, &ExitController::exitButton_clicked, &exit, [this] { ++ends; });
    }
    // Whether the close's question is on screen.
    bool asked() const { return question->isVisible() || removalQuestion->isVisible(); }
    // After a case: no close waits, nothing is busy, and a question left by an OK (the window's close,
    // which the shell would make, takes it away) is gone.
    void forget() {
        question->hide();
        removalQuestion->hide();
        if (auto* feature = dynamic_cast<FeatureProgressDouble*>(&m_progress))
            feature->networkRunning = false;
        m_progress.setExitWaiting(false);
        questions = 0;
        ends = 0;
    }
    static void click(ExitView* view, CloseAnswer with) {
        if (with == CloseAnswer::None || !view->isVisible())
            return;
        view->findChild<QAbstractButton*>(with == CloseAnswer::Ok ? QStringLiteral("okButton")
                                                                  : QStringLiteral("cancelButton"))
            ->click();
    }

    ControllerPeers withoutDevice(ControllerPeers peers) {
        peers.devices = &m_noDevice;
        return peers;
    }

    DeviceManagerDouble m_noDevice;
    ExitView* question;
    ExitView* removalQuestion;
    ExitController exit;
    CloseAnswer answer = CloseAnswer::None;
    // The questions shown, and the program's ends (the window's close the shell would make).
    int questions = 0;
    int ends = 0;

private:
    IStatusProgress& m_progress;
};

} // namespace ZorivanLorix

#pragma once
// The feedback form: opened from the menu (over the emptied work area) or from the terms of a public
// beta, which also lead straight into the program. The form sent (or left) during the start sequence,
// and the beta terms left, let the start's workflow run.

#include <functional>
#include <memory>

#include "gui/controllers/ControllerPeers.h"
#include "gui/controllers/feedback/FeedbackController.h"
#include "gui/core/IFeaturePage.h"

namespace ZorivanLorix {

class BetaWelcomeView;
class FeedBackView;
class GeneralConfirmationView;
class IWorkArea;
class IMenuRoads;
struct PageViews;

class FeedbackPage : public IFeaturePage {
public:
    struct Views {
        FeedBackView* form = nullptr;
        GeneralConfirmationView* messages = nullptr; // the shell's message page, which thanks the user
        BetaWelcomeView* beta = nullptr;             // the beta terms, which lead to the form
    };
    struct Roads {
        std::function<void()> startWorkflow; // the start's workflow, once the start sequence's page is left
    };
    // Without a form the start cannot go on (CG2008). The devices are the program's where none are given.
    FeedbackPage(IWorkArea& work, const Views& views, Roads roads, const ControllerPeers& managers = {});
    ~FeedbackPage() override;

    // Makes the page for its row of the shell's menu table, from the shell's views and roads.
    static std::unique_ptr<IFeaturePage> make(IWorkArea& work, const PageViews& views, IMenuRoads& roads);

    Gate gate() const override { return Gate::None; }
    // The form as the menu opens it: outside the start sequence.
    void open() override;
    // The work area's reset hides the form and the terms with the window's other pages.
    void reset() override {}

    FeedbackController* controller() const { return m_controller.get(); }

private:
    void openForm(bool openedAtStart);
    // The form opened during the start sequence was sent or left.
    void finishedAtStart();
    void leaveStartSequence();

    IWorkArea& m_work;
    Views m_views;
    Roads m_roads;
    std::unique_ptr<FeedbackController> m_controller;
};

} // namespace ZorivanLorix

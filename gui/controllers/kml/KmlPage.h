#pragma once
// The recorded-tracks page: the track list of the device, with its delete question and its overwrite
// question, behind the device gate.

#include <memory>

#include "gui/controllers/ControllerPeers.h"
#include "gui/controllers/kml/KmlOperationsController.h"
#include "gui/core/IFeaturePage.h"

class QWidget;

namespace ZorivanLorix {

class GeneralConfirmationView;
class IQuestionView;
class IWaitView;
class IWorkArea;
class KmlManagerView;
class IMenuRoads;
struct PageViews;

class KmlPage : public IFeaturePage {
public:
    // The views go into area; the success page and the wait view are the shell's shared ones. The
    // controller takes the program's managers where managers leaves them null.
    KmlPage(IWorkArea& work, QWidget* area, GeneralConfirmationView* success, IWaitView* wait,
            const ControllerPeers& managers = {});
    ~KmlPage() override;

    // Makes the page for its row of the shell's menu table, from the shell's views and roads.
    static std::unique_ptr<IFeaturePage> make(IWorkArea& work, const PageViews& views, IMenuRoads& roads);

    Gate gate() const override { return Gate::Device; }
    void open() override;
    void reset() override;

    KmlManagerView* view() const { return m_view; }
    KmlManagerView* secondView() const { return m_secondView; }
    IQuestionView* overwriteQuestion() const { return m_overwriteQuestion; }
    IQuestionView* deleteQuestion() const { return m_deleteQuestion; }

private:
    IWorkArea& m_work;
    IQuestionView* m_deleteQuestion = nullptr;
    IQuestionView* m_overwriteQuestion = nullptr;
    KmlManagerView* m_view = nullptr;
    // A second track list the window has always carried; no controller fills it, the reset hides it.
    IQuestionView* m_secondDeleteQuestion = nullptr;
    KmlManagerView* m_secondView = nullptr;
    std::unique_ptr<KmlOperationsController> m_controller;
};

} // namespace ZorivanLorix

#pragma once
// The My-system page: the device's software, maps and services at a glance, with the removal question and
// the latest-map offer, behind the device gate. Its two roads to other pages (the download after the
// latest-map offer, the page again after a removal) are given by whoever makes it.

#include <functional>
#include <memory>

#include "gui/controllers/mysystem/MySystemController.h"
#include "gui/core/IFeaturePage.h"

class QWidget;

namespace ZorivanLorix {

class IQuestionView;
class IWorkArea;

class MySystemPage : public IFeaturePage {
public:
    struct Roads {
        std::function<void()> toDownload; // the latest-map offer taken
        std::function<void()> again;      // a removal ended: the page opens anew
    };

    // The views go into area; the controller takes the program's managers where managers leaves them
    // null.
    MySystemPage(IWorkArea& work, QWidget* area, Roads roads,
                 const MySystemController::Managers& managers = {});
    ~MySystemPage() override;

    Gate gate() const override { return Gate::Device; }
    void open() override;
    void reset() override;

    MySystemController* controller() const { return m_controller.get(); }
    IQuestionView* deleteQuestion() const { return m_deleteQuestion; }
    IQuestionView* latestMapQuestion() const { return m_latestMapQuestion; }

private:
    IWorkArea& m_work;
    IDeviceManager* m_devices = nullptr;
    IQuestionView* m_deleteQuestion = nullptr;
    IQuestionView* m_latestMapQuestion = nullptr;
    std::unique_ptr<MySystemController> m_controller;
};

} // namespace ZorivanLorix

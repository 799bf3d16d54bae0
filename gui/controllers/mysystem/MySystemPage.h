#pragma once
// The my-system page: the device's software, maps and services, with the removal of a component, behind
// the device gate. Its two ways out into other roads (the download after the latest map, the page again
// after a removal) are given by whoever makes it.

#include <functional>
#include <memory>

#include "gui/controllers/ControllerPeers.h"
#include "gui/controllers/mysystem/MySystemController.h"
#include "gui/core/IFeaturePage.h"

class QWidget;

namespace ZorivanLorix {

class IQuestionView;
class IWorkArea;
class IMenuRoads;
struct PageViews;

class MySystemPage : public IFeaturePage {
public:
    struct Roads {
        std::function<void()> downloadMaps; // the download page, after the latest-map question
        std::function<void()> openAgain;    // this page through its menu road, after a removal
    };
    // The views go into area. The controller takes the program's managers where managers leaves them
    // null.
    MySystemPage(IWorkArea& work, QWidget* area, IQuestionView* deleteQuestion,
                 IQuestionView* latestMapQuestion, Roads roads, const ControllerPeers& managers = {});
    ~MySystemPage() override;

    // Makes the page for its row of the shell's menu table, from the shell's views and roads.
    static std::unique_ptr<IFeaturePage> make(IWorkArea& work, const PageViews& views, IMenuRoads& roads);

    Gate gate() const override { return Gate::Device; }
    void open() override;
    void reset() override;

    MySystemController* controller() const { return m_controller.get(); }

private:
    IWorkArea& m_work;
    ControllerPeers m_peers; // the program's device manager at each opening where none was given
    std::unique_ptr<MySystemController> m_controller;
};

} // namespace ZorivanLorix

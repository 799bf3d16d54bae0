#pragma once
// The POI-file page: the device's POI files (.csv) with their icons, behind the device gate.

#include <memory>

#include "gui/controllers/ControllerPeers.h"
#include "gui/controllers/csv/CsvController.h"
#include "gui/core/IFeaturePage.h"

class QWidget;

namespace ZorivanLorix {

class IWorkArea;
class IMenuRoads;
struct PageViews;

class CsvPage : public IFeaturePage {
public:
    // The controller makes its views in area and takes the program's managers where managers leaves
    // them null.
    CsvPage(IWorkArea& work, QWidget* area, const ControllerPeers& managers = {});
    ~CsvPage() override;

    // Makes the page for its row of the shell's menu table, from the shell's views and roads.
    static std::unique_ptr<IFeaturePage> make(IWorkArea& work, const PageViews& views, IMenuRoads& roads);

    Gate gate() const override { return Gate::Device; }
    void open() override;
    void reset() override;

    CsvController* controller() const { return m_controller.get(); }

private:
    IWorkArea& m_work;
    std::unique_ptr<CsvController> m_controller;
};

} // namespace ZorivanLorix

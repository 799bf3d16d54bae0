#pragma once
// The download page: the account's maps and services for the device, as the purchased and the free
// list, behind the registration gate that first asks the device read for the installed maps (the lists
// compare with them). The start file's download opens the same page through a second entry, which
// takes the item the file names and marks the side menu's entry. While the optional packages of an item
// are picked, the information text says how.

#include <functional>
#include <memory>

#include "gui/controllers/ControllerPeers.h"
#include "gui/controllers/download/DownloadContentController.h"
#include "gui/core/IFeaturePage.h"

class QWidget;

namespace ZorivanLorix {

class DownloadContentView;
class IntegrityCheckPopUp;
class IWorkArea;
class ProductGroupSelectionView;
class SelectDownloadView;
class StartFileReader;
class IMenuRoads;
struct PageViews;

class DownloadPage : public IFeaturePage {
public:
    // The views the shell built for the feature; the installation's pages are made in area.
    struct Views {
        QWidget* area = nullptr;
        DownloadContentView* lists = nullptr;
        SelectDownloadView* chosen = nullptr;
        ProductGroupSelectionView* packages = nullptr;
        IntegrityCheckPopUp* integrityQuestion = nullptr;
        QWidget* information = nullptr; // the panel's information text, hidden while an installation runs
    };
    struct Roads {
        std::function<void()> markMenuEntry; // the side menu's download entry, on the start file's opening
        std::function<void()> ejectDevice;   // after a device upgrade's result page, once the controls are back
    };
    // The controller takes the program's start file and peers where they are left null.
    DownloadPage(IWorkArea& work, const Views& views, Roads roads, StartFileReader* startFile = nullptr,
                 const ControllerPeers& peers = {});
    ~DownloadPage() override;

    // Makes the page for its row of the shell's menu table, from the shell's views and roads.
    static std::unique_ptr<IFeaturePage> make(IWorkArea& work, const PageViews& views, IMenuRoads& roads);

    Gate gate() const override { return Gate::RegistrationWithMaps; }
    void open() override;
    void reset() override;
    // The page as the start file opens it; the entry lives no longer than this page.
    std::unique_ptr<IFeaturePage> fromStartEntry();

    DownloadContentController* controller() const { return m_controller.get(); }

private:
    void setTexts();
    void openFromStart();

    IWorkArea& m_work;
    Roads m_roads;
    std::unique_ptr<DownloadContentController> m_controller;
};

} // namespace ZorivanLorix

#pragma once
// The device software update: the connected device's software checked with the server, then the message
// that it is current or the offer with its release notes, the installation and its finish page. The
// gates show the offer in place of any page while the read device's software is not current: that is
// this page's second entry, without a gate and without a new check.

#include <QMetaObject>
#include <functional>
#include <memory>

#include "gui/controllers/ControllerPeers.h"
#include "gui/core/IFeaturePage.h"

class QWidget;

namespace ZorivanLorix {

class GeneralConfirmationView;
class IWorkArea;
class OperationalInformationController;
class ProgressView;
class SelectDownloadView;
class UpdateSoftwareController;
class UpdateSoftwareView;
class WaitView;

class IMenuRoads;
struct PageViews;

class SoftwareUpdatePage : public IFeaturePage {
public:
    // The views the shell built for the feature; the release notes and the finish page go into area.
    struct Views {
        QWidget* area = nullptr;
        UpdateSoftwareView* offer = nullptr;
        GeneralConfirmationView* messages = nullptr; // the up-to-date message
        ProgressView* progress = nullptr;
        WaitView* wait = nullptr;
    };
    struct Roads {
        std::function<void()> ejectDevice;         // after the finish page, once the controls are back
        std::function<void()> updateDeviceActions; // the window's actions as the read device allows
    };
    // The program's query manager and progress monitor where managers leaves them null, taken at once;
    // the device manager the program's at each use.
    SoftwareUpdatePage(IWorkArea& work, const Views& views, Roads roads,
                       const ControllerPeers& managers = {});
    ~SoftwareUpdatePage() override;

    // Only the device is read first: the update is what an offer asks for.
    // Makes the page for its row of the shell's menu table, from the shell's views and roads.
    static std::unique_ptr<IFeaturePage> make(IWorkArea& work, const PageViews& views, IMenuRoads& roads);

    Gate gate() const override { return Gate::DeviceWithAnySoftware; }
    // GET_SOFTWARE_VERSION2 for the current device, waited for, and what its answer says.
    void open() override;
    void reset() override;
    // The offer as the gates open it, from the answer the device read brought; the entry lives no
    // longer than this page.
    std::unique_ptr<IFeaturePage> offerEntry();

    UpdateSoftwareController* controller() const { return m_controller.get(); }

private:
    // The last GET_SOFTWARE_VERSION2 answer: the message, the offer or the error (sent: whether a query
    // went out, a refused one has no answer to read).
    void showAnswer(bool sent);
    void showUpToDate();

    IWorkArea& m_work;
    Views m_views;
    Roads m_roads;
    ControllerPeers m_peers;
    std::unique_ptr<OperationalInformationController> m_finishPage;
    std::unique_ptr<UpdateSoftwareController> m_controller;
    SelectDownloadView* m_releaseNotes = nullptr; // the work area owns it
    QMetaObject::Connection m_messageReturn;
};

} // namespace ZorivanLorix

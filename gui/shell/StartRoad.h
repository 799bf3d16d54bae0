#pragma once
// The start road: the silent sign-in with saved credentials, the device as the start finds it (with
// the report of an operation the device did not finish), the information panel and the device's
// actions, the login dialog the gates run, and the back end's last status.

#include <boost/shared_ptr.hpp>
#include <memory>

#include "gui/core/ProgramPeers.h"
#include "gui/shell/IStartRoadHost.h"
#include "gui/shell/ShellViews.h"

namespace ZorivanLorix {

class IAccountButton;
class IAccountManager;
class IWorkArea;
class LoginController;
class IStatusProgress;
class LorixMainWindow;
class PixmapFromUrlService;
struct BackendStatusRecord;
struct ErrorCode;

// The objects of one login operation: the dialog in the work area and its web view over the background,
// at the side the layout direction puts the pages. They go with the controller.
boost::shared_ptr<LoginController> makeLoginController(const LorixMainWindow& window, IWorkArea& work,
                                                       QWidget* workArea, int webViewLeft,
                                                       IAccountButton& accountButton);

class StartRoad {
public:
    // The account manager and the progress monitor are the program's where none is given.
    StartRoad(IStartRoadHost& host, IWorkArea& work, LorixMainWindow& window, const ShellViews& views);
    ~StartRoad();
    void init(const ProgramPeers& managers = {});

    void initialLogin();
    // Shows the signed-in account on the panel.
    void initialLoginFinished();
    // The modal login dialog; its ViewResult.
    int runLoginDialog();
    void runMainStartWorkflow();
    // After the device was chosen with this result: true when the flow ends here, because the user
    // gave up or because the device's software has an update, which is offered instead.
    bool endsWithDeviceChoice(int result);
    void checkPendingActionFile();
    // The panel says why the device the back end could not read is not shown; no dialog.
    void sayWhyNoDeviceIsShown(const boost::shared_ptr<ErrorCode>& error);
    void refreshDeviceInformation();
    // The POI manager needs device software of at least the version it came with.
    void updateFileManagerAction();
    void noDeviceSelected();
    void resetDeviceInformation();
    // The back end's last status into status; false after its failure was shown (the choice in result).
    bool checkBackendStatus(BackendStatusRecord& status, int& result);
    // The device-dependent actions (KML, manual, file manager) as the current device allows them.
    void updateDeviceActions();

private:
    void collapsePanel();

    IStartRoadHost& m_host;
    IWorkArea& m_work;
    LorixMainWindow& m_window;
    const ShellViews& m_views;
    IAccountManager* m_accounts = nullptr;
    IStatusProgress* m_monitor = nullptr;
    // The device's picture for the panel.
    std::unique_ptr<PixmapFromUrlService> m_devicePicture;
};

} // namespace ZorivanLorix

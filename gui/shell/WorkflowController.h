#pragma once
// The gates in front of the feature pages. The menu table hands every feature entry it opens to open(),
// which runs the gate the entry names (an entry whose gate is None opens at once). A gate makes sure the
// device software is current, the user is signed in where the feature needs the account, and the device
// (and its registration) has been read again, and only then opens the page. It also runs the start-up
// workflow and the one a start file asks for. It keeps no busy state: every gate runs nested event loops
// and may be entered again.

#include <QObject>
#include <boost/shared_ptr.hpp>
#include <functional>
#include <map>

#include "gui/core/ProgramPeers.h"
#include "gui/shell/IWorkflowHost.h"

namespace ZorivanLorix {

class IAccountManager;
class IDeviceManager;
class IFeaturePage;
class IStatusProgress;
class IDeviceStateMachine;
class IWorkArea;
class StartFileReader;

class WorkflowController : public QObject {
    Q_OBJECT
public:
    // What a gate opens once it lets the user through, and what its Retry starts again.
    using Page = std::function<void()>;
    using Retry = std::function<void()>;

    // Makes the two reused updaters through the registered device-helper factory.
    explicit WorkflowController(QObject* parent = nullptr);
    ~WorkflowController() override;

    // Keeps the host and the work area, fetches the other collaborators (the program's where none is
    // given) and fills the start table.
    void init(IWorkflowHost* host, IWorkArea* work, const ProgramPeers& managers = {},
              StartFileReader* startFile = nullptr);

    // A feature's entry behind its gate: its page opens once the gate lets the user through, and a Retry
    // of the gate runs the gate again.
    void open(IFeaturePage& page);
    // The entry the start table opens for a start file's action (a StartFileReader::Action: its shop,
    // its download, the transfer of its file), behind the entry's gate; none is run before it is given.
    void setStartEntry(int action, IFeaturePage* entry);
    // The device-software offer, which the gates open in place of any page while the device's software
    // is not current; none is opened before it is given.
    void setSoftwareOffer(IFeaturePage* offer) { m_softwareOffer = offer; }

public Q_SLOTS:
    void RunInitialialization();
    void RunCustomStartWorkflow();

private:
    bool isSoftwareCurrent();
    int updateDevice();
    int updateDeviceWithoutVersion();
    int updateRegistration();
    // One updater run; a device error goes to its dialog, and Ok on a write-protected folder ends the
    // slot with the menu entry deselected.
    int runUpdater(IDeviceStateMachine& updater);

    void runWithDevice(Page page, Retry retry);
    void runWithDeviceWithoutVersion(Page page, Retry retry);
    void runWithRegistration(Page page, Retry retry);
    // The sign-in before the device read, with the software checked on both sides of it.
    void runWithSignedInDevice(Page page, Retry retry);
    void showSoftwareOffer();
    void runDeviceGate(int (WorkflowController::*update)(), Page page, Retry retry);
    // What an updater's result leads to: the page (or, where the page needs current device software
    // and the read brought an offer, the offer), the slot again, the welcome page or nothing.
    void followUpdate(int result, Page page, Retry retry, bool needsCurrentSoftware = true);
    // The device read alone: the page (a transfer) reports its own troubles, a device error or a
    // server's refusal comes back here, and Retry starts over.
    void runWithDeviceRead(Page import, Retry retry);

    // The start table's entries that are not slots.
    void startMain();
    void startDeviceRestore();
    int startAction() const;
    void runStartEntry(int action);

    IWorkflowHost* m_host = nullptr;
    IWorkArea* m_work = nullptr;
    IDeviceManager* m_devices = nullptr;
    IAccountManager* m_accounts = nullptr;
    IStatusProgress* m_progress = nullptr;
    StartFileReader* m_startFile = nullptr;
    std::map<int, IFeaturePage*> m_startEntries;
    IFeaturePage* m_softwareOffer = nullptr;
    boost::shared_ptr<IDeviceStateMachine> m_deviceUpdater;
    boost::shared_ptr<IDeviceStateMachine> m_registrationUpdater;
    std::map<int, void (WorkflowController::*)()> m_startTable;
};

} // namespace ZorivanLorix

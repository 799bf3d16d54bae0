#pragma once
// The gate in front of every feature page. A menu choice reaches a Run slot only through the
// user-interaction manager; the slot makes sure the device software is current, the user is signed in
// where the feature needs the account, and the device (and its registration) has been read again, and
// only then asks the manager to open the page. It also runs the start-up workflow and the one a start
// file asks for. It keeps no busy state: every slot runs nested event loops and may be entered again.

#include <QObject>
#include <boost/shared_ptr.hpp>
#include <map>

namespace ZorivanLorix {

class IAccountManager;
class IDeviceManager;
class IDeviceStateMachine;
class StartFileReader;

// What the gates ask of the user-interaction manager: the pages they open, the flows they start and
// the way back. The manager implements it; tests give a recording one.
class IWorkflowHost {
public:
    virtual ~IWorkflowHost() = default;

    // The device-software offer, opened instead of any page while an update is offered.
    virtual void ShowUpdateSoftwareSlot() = 0;
    virtual void slot_showWelcomeWidget() = 0;
    virtual void deselectMenuEntry() = 0;
    // The modal login dialog; its ViewResult.
    virtual int runLoginDialog() = 0;
    // GET_SOFTWARE_VERSION2 for the current device and its offer.
    virtual void checkDeviceSoftwareVersion() = 0;

    // The start-up steps: 0 when the program is current and the start may go on.
    virtual int checkProgramVersionSync() = 0;
    virtual void resolveSiteSync() = 0;
    virtual void RunBannerService() = 0;
    virtual void initialLogin() = 0;
    virtual void runMainStartWorkflow() = 0;

    // The pages, each opened once its gate let it through.
    virtual void openManual() = 0;
    virtual void showShopPage() = 0;
    virtual void showBackupPage() = 0;
    virtual void showDownloadPage() = 0;
    virtual void showKmlPage() = 0;
    virtual void showCsvPage() = 0;
    virtual void showContactsImportPage() = 0;
    virtual void showMySystemPage() = 0;
    virtual void showUpdateRegistrationPage() = 0;
    virtual void showRegisterNewDevicePage() = 0;
    virtual void importWebFile() = 0;
    virtual void importStartFile() = 0;
    virtual void ShowCustomShopPage() = 0;
    virtual void ShowCustomDownload() = 0;
    virtual void FactoryDeviceRestore() = 0;
};

class WorkflowController : public QObject {
    Q_OBJECT
public:
    using Page = void (IWorkflowHost::*)();
    using Retry = void (WorkflowController::*)();

    // Makes the two reused updaters through the registered device-helper factory.
    explicit WorkflowController(QObject* parent = nullptr);
    ~WorkflowController() override;

    // Fetches the collaborators (the program's where none is given) and fills the start table.
    void init(IWorkflowHost* host, IDeviceManager* devices = nullptr, IAccountManager* accounts = nullptr,
              StartFileReader* startFile = nullptr);

public Q_SLOTS:
    void RunSoftwareUpdate();
    void RunBackupAndRestore();
    void RunManual();
    void RunKmlFiles();
    void RunShop();
    void RunMySystem();
    void RunDownloadContent();
    void RunUpdateRegistration();
    void RunInitialialization();
    void RunRegisterNewDevice();
    void RunCsvFiles();
    void RunImportContacts();
    void RunCustomStartWorkflow();
    void RunWeb2Pnd();
    void RunCustomWeb2Pnd();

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
    void runDeviceGate(int (WorkflowController::*update)(), Page page, Retry retry);
    // What an updater's result leads to: the page (or, where the page needs current device software
    // and the read brought an offer, the offer), the slot again, the welcome page or nothing.
    void followUpdate(int result, Page page, Retry retry, bool needsCurrentSoftware = true);
    void runWeb2Pnd(Page import, Retry retry);

    // The start table's entries that are not slots.
    void startMain();
    void startShop();
    void startDownload();
    void startDeviceRestore();
    int startAction() const;
    void runStartEntry(int action);

    IWorkflowHost* m_host = nullptr;
    IDeviceManager* m_devices = nullptr;
    IAccountManager* m_accounts = nullptr;
    StartFileReader* m_startFile = nullptr;
    boost::shared_ptr<IDeviceStateMachine> m_deviceUpdater;
    boost::shared_ptr<IDeviceStateMachine> m_registrationUpdater;
    std::map<int, void (WorkflowController::*)()> m_startTable;
};

} // namespace ZorivanLorix

#include "gui/shell/WorkflowController.h"

#include "gui/controllers/FlowSteps.h"
#include "gui/core/FeatureFlags.h"
#include "gui/core/IAccountManager.h"
#include "gui/core/IDeviceHelperFactory.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/IFeaturePage.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/IWorkArea.h"
#include "gui/core/StartFileReader.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

namespace {
// The back end's codes for a write-protected backup folder and temporary folder: after Ok there is
// nothing the page could do.
bool isWriteProtectedFolder(const boost::shared_ptr<ErrorCode>& errorCode) {
    return errorCode &&
           (errorCode->code == QLatin1String("CB1004") || errorCode->code == QLatin1String("CB1002"));
}
} // namespace

WorkflowController::WorkflowController(QObject* parent) : QObject(parent) {
    IDeviceHelperFactory* factory = IDeviceHelperFactory::instance();
    m_deviceUpdater = factory->createCurrentDeviceUpdaterMachine();
    m_registrationUpdater = factory->createRegistrationInformationUpdaterMachine();
}

WorkflowController::~WorkflowController() = default;

void WorkflowController::init(IWorkflowHost* host, IWorkArea* work, const ProgramPeers& managers,
                              StartFileReader* startFile) {
    m_host = host;
    m_work = work;
    const ProgramPeers peers =
        managers.filled(ProgramPeers::Devices | ProgramPeers::Accounts | ProgramPeers::Progress);
    m_devices = peers.devices;
    m_accounts = peers.accounts;
    m_progress = peers.progress;
    m_startFile = startFile ? startFile : StartFileReader::instance(QString());
    m_startTable = {
        {StartFileReader::Main, &WorkflowController::startMain},
        {StartFileReader::Drf, &WorkflowController::startDeviceRestore},
    };
}

void WorkflowController::setStartEntry(int action, IFeaturePage* entry) {
    if (entry)
        m_startEntries[action] = entry;
    else
        m_startEntries.erase(action);
}

// ---- the entries and the slots ----

void WorkflowController::open(IFeaturePage& page) {
    IFeaturePage* entry = &page;
    const Page opening = [entry]() { entry->open(); };
    const Retry retry = [this, entry]() { open(*entry); };
    switch (page.gate()) {
    case IFeaturePage::Gate::None:
        opening();
        break;
    case IFeaturePage::Gate::Device:
        runWithDevice(opening, retry);
        break;
    case IFeaturePage::Gate::DeviceWithoutVersion:
        runWithDeviceWithoutVersion(opening, retry);
        break;
    case IFeaturePage::Gate::Registration:
        runWithRegistration(opening, retry);
        break;
    case IFeaturePage::Gate::DeviceRead:
        runWithDeviceRead(opening, retry);
        break;
    case IFeaturePage::Gate::RegistrationWithMaps:
        // The page lists the installed maps, which only a device read with map information knows: asked
        // for before the gate, so that a sign-in's read brings them too.
        GetInfoRequestFlag::set(true);
        runWithRegistration(opening, retry);
        break;
    case IFeaturePage::Gate::SignedInDevice:
        runWithSignedInDevice(opening, retry);
        break;
    case IFeaturePage::Gate::DeviceWithAnySoftware:
        followUpdate(updateDevice(), opening, retry, false);
        break;
    }
}

void WorkflowController::RunInitialialization() {
    const int check = m_host->checkProgramVersionSync();
    if (check == 0) {
        // A close asked for meanwhile comes as soon as the step under way has ended (each waits for the
        // server or the back end); the start goes on from the next step once it is given up.
        const struct {
            void (IWorkflowHost::*run)();
            const char* name;
        } steps[] = {
            {&IWorkflowHost::resolveSiteSync, "the site query"},
            {&IWorkflowHost::RunBannerService, "the banner"},
            {&IWorkflowHost::initialLogin, "the saved sign-in"},
        };
        for (const auto& step : steps) {
            if (closeStopsFlow(*m_progress, step.name))
                return;
            (m_host->*step.run)();
        }
        if (closeStopsFlow(*m_progress, "the start's device workflow"))
            return;
        GetInfoRequestFlag::set(true);
        runStartEntry(startAction());
        return;
    }
    // An offered program update (or a failed check) holds the start back; a file handed to the program
    // is still transferred, since that is all the user asked for. After Quit the program is ending and
    // touches the device no more.
    if (check != ViewResultQuit && !m_startFile->getPath().isEmpty() &&
        startAction() == StartFileReader::TransferFile && !closeStopsFlow(*m_progress, "the file's transfer"))
        runStartEntry(StartFileReader::TransferFile);
}

void WorkflowController::RunCustomStartWorkflow() {
    runStartEntry(startAction());
}

// ---- the gates ----

bool WorkflowController::isSoftwareCurrent() {
    if (!m_devices)
        return true;
    QString installed;
    QString offered;
    QString size;
    m_devices->getSoftwareUpdateOverview(installed, offered, size);
    return offered.isEmpty() || offered == installed;
}

int WorkflowController::updateDevice() {
    return runUpdater(*m_deviceUpdater);
}

int WorkflowController::updateDeviceWithoutVersion() {
    const boost::shared_ptr<IDeviceStateMachine> updater =
        IDeviceHelperFactory::instance()->createCurrentDeviceWithoutVersionUpdaterMachine();
    return runUpdater(*updater);
}

int WorkflowController::updateRegistration() {
    return runUpdater(*m_registrationUpdater);
}

int WorkflowController::runUpdater(IDeviceStateMachine& updater) {
    try {
        return updater.run();
    } catch (const boost::shared_ptr<DeviceException>& error) {
        const int choice = handleDeviceException(error);
        if (choice == ViewResultOk && isWriteProtectedFolder(error->getErrorCode())) {
            m_work->deselectMenuEntry();
            return ViewResultNone;
        }
        return choice;
    }
}

void WorkflowController::runWithDevice(Page page, Retry retry) {
    runDeviceGate(&WorkflowController::updateDevice, page, retry);
}

void WorkflowController::runWithDeviceWithoutVersion(Page page, Retry retry) {
    runDeviceGate(&WorkflowController::updateDeviceWithoutVersion, page, retry);
}

void WorkflowController::runDeviceGate(int (WorkflowController::*update)(), Page page, Retry retry) {
    if (!isSoftwareCurrent()) {
        showSoftwareOffer();
        return;
    }
    followUpdate((this->*update)(), page, retry);
}

void WorkflowController::runWithRegistration(Page page, Retry retry) {
    if (!isSoftwareCurrent()) {
        showSoftwareOffer();
        return;
    }
    if (m_accounts->isLoggedIn()) {
        GetInfoRequestFlag::set(true);
        followUpdate(updateRegistration(), page, retry);
        return;
    }
    const int answer = m_host->runLoginDialog();
    if (answer == ViewResultNone)
        return;
    if (m_accounts->isLoggedIn())
        retry();
    else if (answer == ViewResultNext)
        m_work->deselectMenuEntry();
    else if (answer == ViewResultCancel)
        m_work->returnToWelcomePage();
}

void WorkflowController::runWithSignedInDevice(Page page, Retry retry) {
    if (!isSoftwareCurrent()) {
        showSoftwareOffer();
        return;
    }
    if (!m_accounts->isLoggedIn()) {
        m_host->runLoginDialog();
        if (!m_accounts->isLoggedIn())
            return;
        // The login reads the device again, which may have brought an offer.
        if (!isSoftwareCurrent()) {
            showSoftwareOffer();
            return;
        }
    }
    GetInfoRequestFlag::set(true);
    followUpdate(updateDevice(), page, retry);
}

void WorkflowController::showSoftwareOffer() {
    if (m_softwareOffer)
        open(*m_softwareOffer);
}

void WorkflowController::followUpdate(int result, Page page, Retry retry, bool needsCurrentSoftware) {
    switch (result) {
    case ViewResultOk:
    case ViewResultNext:
        // Reading the device may have brought an offer for its software.
        if (!needsCurrentSoftware || isSoftwareCurrent())
            page();
        else
            showSoftwareOffer();
        break;
    case ViewResultRetry:
        retry();
        break;
    case ViewResultCancel:
        m_work->returnToWelcomePage();
        break;
    default:
        break;
    }
}

void WorkflowController::runWithDeviceRead(Page import, Retry retry) {
    try {
        // Only the device is wanted here; the import reports its own troubles.
        m_deviceUpdater->run();
        import();
    } catch (const boost::shared_ptr<DeviceException>& error) {
        if (handleDeviceException(error) == ViewResultRetry)
            retry();
    } catch (const boost::shared_ptr<ServerException>& error) {
        // A route the device's software cannot take (FS201): nothing was written; Retry starts over.
        if (handleException(error) == ViewResultRetry)
            retry();
    }
}

// ---- the start table ----

void WorkflowController::startMain() {
    m_host->runMainStartWorkflow();
}

void WorkflowController::startDeviceRestore() {
    m_host->FactoryDeviceRestore();
}

int WorkflowController::startAction() const {
    return m_startFile->getAction();
}

void WorkflowController::runStartEntry(int action) {
    const auto entry = m_startEntries.find(action);
    if (entry != m_startEntries.end()) {
        open(*entry->second);
        return;
    }
    const auto member = m_startTable.find(action);
    if (member != m_startTable.end())
        (this->*(member->second))();
}

} // namespace ZorivanLorix

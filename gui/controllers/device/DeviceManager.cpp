/*
 * Fronts the shared device model and runs the server queries and the software update around it.
 * Queries take two paths: runQuery waits in place and its caller then reads the answer, while
 * startQuery returns and a slot reads the answer later. Both record a refusal in m_queryRefused,
 * and fetchQueryResult turns refusals and server errors into a view result. On Retry the slots
 * start their step again from values kept in members. Call init first, since the settings, query,
 * command and progress pointers are null until then.
 */
#include "gui/controllers/device/DeviceManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QStringList>

#include "gui/backend/DeviceInformation.h"
#include "gui/controllers/DeviceInformationHolder.h"
#include "gui/controllers/FlowSteps.h"
#include "gui/core/ActionXml.h"
#include "gui/core/BackendNumbers.h"
#include "gui/core/ClientEvent.h"
#include "gui/core/Constants.h"
#include "gui/core/FilledText.h"
#include "gui/core/ICommandManager.h"
#include "gui/core/IQueryManager.h"
#include "gui/core/ISettingsManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/IUserInteractionManager.h"
#include "gui/core/IWorkArea.h"
#include "gui/core/VersionText.h"
#include "gui/core/VolumeSerialNumber.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"
#include "gui/errors/ViewResult.h"
#include "gui/server/LoginSequencer.h"

namespace ZorivanLorix {

namespace {

const QString kMapInfo = QStringLiteral("mapInfo");
const QString kName = QStringLiteral("name");
// The first device software with the POI manager.

// The server knows a device's maps by the digests of their first 100 KB, in list order.
QString mapDigests(const GETINFORESPONSEFORDRIVE_T& device) {
    // Two maps with the digests "a1" and "b2" give "a1;b2"; a device without maps gives an empty
    // string.
    QStringList digests;
    for (const DeviceMapRecord& map : device.software.maps)
        digests << map.md5SumFirst100kb;
    return digests.join(QLatin1Char(';'));
}

// Without a registered shell the call is skipped, so the model can be used before a main window
// exists or after it is gone.
template <class Call> void withShell(Call call) {
    if (IUserInteractionManager* shell = IUserInteractionManager::registered())
        call(*shell);
}

} // namespace

DeviceManager* DeviceManager::instance() {
    // Lives for the program's run; a static object would outlive the application object.
    static DeviceManager* manager = [] {
        // Creation and registration share one initializer, so later calls neither make nor
        // register a second manager.
        auto* made = new DeviceManager(DeviceInformationHolder::instance()->getDeviceInformation());
        registerInstance(made);
        return made;
    }();
    return manager;
}

DeviceManager::DeviceManager(boost::shared_ptr<DeviceInformation> information) : m_information(information) {}

// A manager made over its own information leaves another registered instance in place when it
// goes.
DeviceManager::~DeviceManager() {
    if (registered() == this)
        registerInstance(nullptr);
}

void DeviceManager::init() {
    init(ControllerPeers());
}

// An installation back end given through setInstallCommands before this call is kept; otherwise
// installation shares the general command manager. Calling init again therefore does not replace
// the installation back end, though it does replace the other four pointers.
void DeviceManager::init(const ControllerPeers& managers) {
    const ControllerPeers peers = managers.filled(ControllerPeers::Settings | ControllerPeers::Queries |
                                                  ControllerPeers::Commands | ControllerPeers::Progress);
    m_settings = peers.settings;
    m_queries = peers.queries;
    m_commands = peers.commands;
    if (!m_installCommands)
        m_installCommands = peers.commands;
    m_progress = peers.progress;
}

// ---- the device model ----

DeviceSummary DeviceManager::getDeviceSummary() {
    return m_information->getDeviceSummary();
}

GETINFORESPONSEFORDRIVE_T DeviceManager::getCurrentDevice() {
    return m_information->getCurrentDevice();
}

// Callers never receive an empty list: no devices means a thrown device exception, which they must
// be ready to handle.
QList<GETINFORESPONSEFORDRIVE_T> DeviceManager::getDeviceList() {
    const QList<GETINFORESPONSEFORDRIVE_T> devices = m_information->getDeviceList();
    if (devices.isEmpty())
        throw createDeviceException(CG2001);
    return devices;
}

// Asking whether the device is registered also sets the main-window action, so each caller of this
// method refreshes the action as a side effect. It must run again after the registrations or the
// current device change.
bool DeviceManager::applyRegisterActionRule() {
    const bool registeredDevice = m_information->isCurrentDeviceRegistered();
    withShell([registeredDevice](IUserInteractionManager& shell) {
        if (registeredDevice)
            shell.disableRegisterNewDeviceAction();
        else
            shell.enableRegisterNewDeviceAction();
    });
    return registeredDevice;
}

QList<RegistrationRecord> DeviceManager::getMatchingRegistrations() {
    // The model answers "all of them" when none matches; the callers need "none".
    if (!applyRegisterActionRule())
        return {};
    return m_information->getMatchingRegistrations();
}

bool DeviceManager::isCurrentDeviceRegistered() {
    return applyRegisterActionRule();
}

QString DeviceManager::getManualUrl() {
    return m_information->getManualUrl(m_settings->getUserSettings().languageToken);
}

bool DeviceManager::isManualAvailable() {
    // Available means the manual action has an address to open.
    return !getManualUrl().isEmpty();
}

// The notes carry line breaks as a "[BR]" mark: "One[BR]Two" comes back as two lines. The
// replacement works on a returned copy, so the stored offer keeps its marks.
QString DeviceManager::getInstallNotes() {
    return m_information->getSoftwareUpdateInfo().installNotes.replace(QStringLiteral("[BR]"),
                                                                       QStringLiteral("\n"));
}

RegistrationRecord DeviceManager::getCurrentRegistration() {
    return m_information->getCurrentRegistration();
}

// The comparison is exact and case-sensitive, so "Yes" or an empty value counts as not supported.
bool DeviceManager::isKmlSupported() {
    return getCurrentDevice().kml == QLatin1String("yes");
}

bool DeviceManager::isSoftwareUpToDate() {
    return m_information->isSoftwareUpToDate();
}

MediaRecord DeviceManager::getBannerMedia() {
    return m_information->getBannerMedia();
}

// The installed version comes from the device record and the other two values from the stored
// offer. The size is that of the uncompressed files, not of the download.
void DeviceManager::getSoftwareUpdateOverview(QString& installedVersion, QString& offeredVersion,
                                              QString& sizeText) {
    const SoftwareVersionInfo offer = m_information->getSoftwareUpdateInfo();
    installedVersion = getCurrentDevice().software.version;
    offeredVersion = offer.clientVersion;
    sizeText = m_information->formatSize(offer.package.fileSizeUncompressed);
}

void DeviceManager::resetDeviceInformation() {
    m_information->reset();
}

void DeviceManager::clearRegistrations() {
    m_information->clearRegistrations();
}

void DeviceManager::setRegistrations(const QVector<RegistrationRecord>& registrations) {
    m_information->setRegistrations(registrations);
}

void DeviceManager::selectRegistration(int index) {
    m_information->selectRegistration(index);
}

// Registrations are cleared before the new index is set, so those read for the earlier device are
// not matched against the new one. They have to be set again afterwards.
void DeviceManager::selectDevice(int index) {
    m_information->clearRegistrations();
    m_information->selectDevice(index);
    showSelectFunctionInfo();
    withShell([](IUserInteractionManager& shell) { shell.enableRemoveDeviceAction(); });
}

// The model gets a new record of its own, so later changes to the caller's record do not reach it.
void DeviceManager::setCurrentDevice(const GETINFORESPONSEFORDRIVE_T& device) {
    m_information->setCurrentDevice(DeviceRecordPtr(new GETINFORESPONSEFORDRIVE_T(device)));
}

void DeviceManager::setSoftwareUpdateInfo(const SoftwareVersionInfo& info) {
    m_information->setSoftwareUpdateInfo(info);
}

SoftwareVersionInfo DeviceManager::getSoftwareUpdateInfo() {
    return m_information->getSoftwareUpdateInfo();
}

void DeviceManager::showSelectFunctionInfo() {
    showInfoText(
        QCoreApplication::translate("ZorivanLorix::DeviceManager", "1159||Select the function you want."));
}

void DeviceManager::showInfoText(const QString& text) {
    if (m_work)
        m_work->setInfoText(text);
}

// An index outside the list counts as not connected. With a stored serial of 7, reading 7 or 0
// gives true and reading 5 gives false.
bool DeviceManager::isDeviceConnected(int index) {
    const DeviceRecordList devices = m_information->getDevices();
    if (index < 0 || index >= devices.size())
        return false;
    const DeviceRecordPtr& device = devices.at(index);
    // A drive that cannot be read proves nothing either way; only another volume counts as unplugged.
    const quint32 serial = guiVolumeSerialNumber(device->driveLetter);
    return serial == 0 || serial == device->serialNumber;
}

void DeviceManager::setForceIntegrityCheck(bool force) {
    m_forceIntegrityCheck = force;
}

// ---- queries: the common steps ----

bool DeviceManager::runQuery(ServerQueryType type, const QMap<QString, QString>& parameters) {
    // The network display is started before the wait and finished after it whether or not the
    // query was sent, so a refused query does not leave it running.
    m_progress->startNetworkOperation();
    IQueryManager& queries = *m_queries;
    const bool sent = startQueryAndWait(
        queries, [&queries, type, &parameters]() { return queries.startQuery(type, parameters); });
    m_progress->runNetworkOperationFinish();
    m_queryRefused = !sent;
    return sent;
}

// The answer slot can run before this method returns, namely when the start is refused. Callers
// therefore store whatever the slot or its retry needs, such as the new name, before they call
// this.
void DeviceManager::startQuery(ServerQueryType type, const QMap<QString, QString>& parameters,
                               void (DeviceManager::*answer)()) {
    m_progress->startNetworkOperation();
    // Cleared before the start, because the refusal callback may set it while queryOnce is still
    // running; clearing it afterwards would lose the refusal.
    m_queryRefused = false;
    m_answerConnection = queryOnce(
        *m_queries, type, parameters, this, [this, answer]() { (this->*answer)(); },
        [this]() { m_queryRefused = true; });
    // No finish signal follows a refused start: the answer slot runs now and finds the refusal.
    if (m_queryRefused)
        (this->*answer)();
}

// Must come before a slot starts another query: that start overwrites m_answerConnection, and a
// later disconnect would then cut off the new query's answer.
void DeviceManager::endQuery() {
    disconnect(m_answerConnection);
    m_progress->runNetworkOperationFinish();
}

// On success viewResult keeps the value the caller gave it, so it has meaning only after false.
// Server errors and lost connections are handled here; exceptions of other types pass on to the
// caller. With shown false a failure stays silent and gives Ok, so such callers must go by the
// returned bool.
template <class Record>
bool DeviceManager::fetchQueryResult(void (IQueryManager::*getter)(Record&), Record& out, int& viewResult,
                                     bool shown) {
    try {
        // Thrown inside the try block so that a refusal takes the same path as a lost connection,
        // including the dialog and its Retry.
        if (m_queryRefused)
            throw createConnectionLostException(CG2009, false);
        (m_queries->*getter)(out);
        return true;
    } catch (const boost::shared_ptr<ServerException>& error) {
        viewResult = shown ? handleException(error) : int(ViewResultOk);
    } catch (const boost::shared_ptr<ConnectionLostException>& error) {
        viewResult = shown ? handleException(error) : int(ViewResultOk);
    }
    return false;
}

// ---- registration ----

int DeviceManager::registerDevice(const QString& name) {
    // Kept for SaveNewDeviceInfo, which needs the name again when the user chooses Retry.
    m_registerName = name;
    // A name already in use is turned down locally, before a query is spent on it.
    if (!m_information->isRegistrationNameFree(name))
        return handleException(createApplicationException(CG2002, false));
    const GETINFORESPONSEFORDRIVE_T device = getCurrentDevice();
    const QString clientType = clientTypeOf(device.software);
    QMap<QString, QString> parameters;
    // The device's own mis value goes first, if the settings accept it for this client type.
    // Otherwise the map digests are sent, and a device with neither registers without mapInfo.
    if (!device.mis.isEmpty() && m_settings->isClientTypeForMis(clientType))
        parameters[kMapInfo] = device.mis;
    else if (!device.software.maps.isEmpty())
        parameters[kMapInfo] = mapDigests(device);
    parameters[kName] = name;
    runQuery(REGISTER_DEVICE, parameters);
    return SaveNewDeviceInfo();
}

int DeviceManager::SaveNewDeviceInfo() {
    RegistrationResult answer;
    int viewResult = ViewResultOk;
    if (fetchQueryResult(&IQueryManager::getRegisterDeviceResult, answer, viewResult, true)) {
        showInfoText(QCoreApplication::translate(
            "ZorivanLorix::DeviceManager",
            "1161||Registration successful. Your ZORIVAN Lorix device was registered. You can now use "
            "all the functions offered for it by ZORIVAN Lorix."));
        // The registration enters the model first, because the action rule asks the model; in the
        // other order the register action would stay enabled for a device just registered.
        m_information->addRegistration(answer.registration);
        applyRegisterActionRule();
        return ViewResultOk;
    }
    // The repeat goes through registerDevice, so the name check and the map parameters are done
    // afresh.
    if (viewResult == ViewResultRetry) {
        registerDevice(m_registerName);
        return ViewResultRetry;
    }
    // Ok here means that the user closed the error dialog, not that the registration worked. It
    // becomes Cancel so that the caller cannot take the failure for success.
    return viewResult == ViewResultOk ? int(ViewResultCancel) : viewResult;
}

void DeviceManager::renameDevice(const QString& newName) {
    // Stored before the start, since the answer slot reads it both to rename the registration in
    // the model and to repeat the query.
    m_renameName = newName;
    startQuery(UPDATE_REGISTRATION, {{kName, newName}}, &DeviceManager::SaveUpdateRegistrationQueryResponse);
}

void DeviceManager::SaveUpdateRegistrationQueryResponse() {
    endQuery();
    RegistrationResult answer;
    int viewResult = ViewResultOk;
    if (fetchQueryResult(&IQueryManager::getUpdateRegistrationResult, answer, viewResult, true)) {
        showInfoText(QCoreApplication::translate("ZorivanLorix::DeviceManager",
                                                 "1166||Your device name has been updated"));
        // The model is renamed from the kept name, not from the server's answer, and before the
        // registration update runs.
        m_information->renameCurrentRegistration(m_renameName);
        // A Retry gets one more run, whose own result is not looked at, so this cannot loop.
        if (runRegistrationInformationUpdate() == ViewResultRetry)
            runRegistrationInformationUpdate();
    } else if (viewResult == ViewResultRetry) {
        renameDevice(m_renameName);
    }
}

// Sent without parameters, and the answer is not read: the result is Ok even when the query was
// refused.
int DeviceManager::updateRegistration() {
    runQuery(UPDATE_REGISTRATION);
    return ViewResultOk;
}

int DeviceManager::queryRegistrationList(ServerListResult<RegistrationRecord>& out) {
    runQuery(GET_REGISTRATION_LIST);
    int viewResult = ViewResultOk;
    if (fetchQueryResult(&IQueryManager::getRegistrationListResult, out, viewResult, true))
        return ViewResultOk;
    // As in registration, a dismissed error dialog is reported as Cancel, so Ok tells the caller
    // that the list was read.
    return viewResult == ViewResultOk ? int(ViewResultCancel) : viewResult;
}

// ---- client information, software offer, uploads ----

int DeviceManager::queryClientInfo() {
    runQuery(GET_CLIENT_INFO);
    return SaveClientInfo();
}

// Client media is optional: on a failure the model keeps what it had, no dialog appears, and the
// result is still Ok so the workflow can go on.
int DeviceManager::SaveClientInfo() {
    ClientInfoResult answer;
    int viewResult = ViewResultOk;
    if (fetchQueryResult(&IQueryManager::getClientInfoResult, answer, viewResult, false))
        m_information->setClientMedia(answer.entries);
    return ViewResultOk;
}

int DeviceManager::checkSoftwareVersion() {
    // The file manager action depends on the installed version alone, so it is set before the
    // query and stays right when the query fails.
    const bool withFileManager =
        isVersionAtLeast(getCurrentDevice().software.version, kDeviceSoftwareVersion);
    withShell([withFileManager](IUserInteractionManager& shell) {
        if (withFileManager)
            shell.enableFileManagerAction();
        else
            shell.disableFileManagerAction();
    });
    runQuery(GET_SOFTWARE_VERSION2);
    return SaveSoftwareVersionInfo();
}

int DeviceManager::SaveSoftwareVersionInfo() {
    SoftwareVersionInfo offer;
    int viewResult = ViewResultOk;
    if (!fetchQueryResult(&IQueryManager::getSoftwareVersion2Result, offer, viewResult, false)) {
        // The stored offer is overwritten on a failure too, so an offer from an earlier check does
        // not pass for a current one.
        m_information->setSoftwareUpdateInfo(offer);
        return ViewResultCancel;
    }
    // This result code means there is nothing newer. The installed version is then written into
    // the offer: with "2.1" on the device, the offer's version also becomes "2.1".
    const bool upToDate = offer.resultCode == kResult103;
    if (upToDate)
        offer.clientVersion = getCurrentDevice().software.version;
    // The model marks the device up to date with the stored offer's version, so the offer goes first.
    m_information->setSoftwareUpdateInfo(offer);
    if (upToDate)
        m_information->markSoftwareUpToDate();
    return ViewResultOk;
}

int DeviceManager::queryFtpUploadUrl() {
    // With file transfer switched off no query is sent and the stored upload address stays as it
    // was. A failed query leaves it unchanged as well.
    if (m_settings->getUserSettings().fileTransferEnabled) {
        runQuery(GET_FTP_UPLOAD_URL);
        SaveGetFtpUploadUrlResponse();
    }
    return ViewResultOk;
}

void DeviceManager::SaveGetFtpUploadUrlResponse() {
    StringPair answer;
    int viewResult = ViewResultOk;
    if (fetchQueryResult(&IQueryManager::getFtpUploadUrlResult, answer, viewResult, false))
        m_ftpUploadUrl = answer.second;
}

int DeviceManager::uploadFiles() {
    if (!m_settings->getUserSettings().fileTransferEnabled)
        return ViewResultOk;
    QEventLoop loop;
    // Quitting a loop that is not yet running has no effect, so an early end is remembered here.
    // Without the flag, exec would wait for a signal that has already come.
    bool finished = false;
    // Connected first: a run that fails while preparing reports its end before the request returns.
    const QMetaObject::Connection connection = connect(
        m_commands, &ICommandManager::uploadFiles_CommandExecutionFinished, &loop, [&finished, &loop]() {
            finished = true;
            loop.quit();
        });
    // A request turned down, or a nonzero status right after it, ends the upload before the
    // progress display starts, so there is nothing to finish on this path.
    if (!m_commands->uploadFiles(m_ftpUploadUrl) || m_commands->getStatus()) {
        disconnect(connection);
        return ViewResultNone;
    }
    m_progress->startNetworkOperation();
    if (!finished)
        loop.exec();
    disconnect(connection);
    m_progress->runNetworkOperationFinish();
    return ViewResultOk;
}

// ---- latest map ----

void DeviceManager::checkLatestMap() {
    // First of two server steps: this asks whether a newer map exists, and
    // SaveGetLatestMapInfoResponse then requests it. A device without map support or without maps
    // gets an error dialog and no query.
    const GETINFORESPONSEFORDRIVE_T device = getCurrentDevice();
    if (!m_information->isLatestMapSupported() || device.software.maps.isEmpty()) {
        handleException(createApplicationException(CG2017, false));
        return;
    }
    startQuery(CHECK_LATEST_MAP, {{kMapInfo, mapDigests(device)}},
               &DeviceManager::SaveGetLatestMapInfoResponse);
}

void DeviceManager::SaveGetLatestMapInfoResponse() {
    endQuery();
    LatestMapInfo answer;
    int viewResult = ViewResultOk;
    if (fetchQueryResult(&IQueryManager::getLatestMapResult, answer, viewResult, true)) {
        // "100" here: the registration has no newer map to take.
        if (answer.resultCode == kResultOk) {
            handleException(createApplicationException(CG2016, false));
            return;
        }
        // Kept in a member because a Retry of the second step sends the same latestVersion again
        // without repeating the check.
        m_latestMapInfo = answer;
        sendUpdateLatestMap();
    } else if (viewResult == ViewResultRetry) {
        checkLatestMap();
    }
}

void DeviceManager::sendUpdateLatestMap() {
    const QMap<QString, QString> parameters{{kMapInfo, mapDigests(getCurrentDevice())},
                                            {QStringLiteral("mapVersion"), m_latestMapInfo.latestVersion}};
    startQuery(UPDATE_LATEST_MAP, parameters, &DeviceManager::SaveUpdateLatestMapResponse);
}

// The signal goes out only for an accepted answer. A Retry repeats just this second step; any
// other dialog answer ends the flow without a signal.
void DeviceManager::SaveUpdateLatestMapResponse() {
    endQuery();
    QString resultCode;
    int viewResult = ViewResultOk;
    if (fetchQueryResult(&IQueryManager::getUpdateLatestMapResult, resultCode, viewResult, true))
        Q_EMIT latestMapUpdated();
    else if (viewResult == ViewResultRetry)
        sendUpdateLatestMap();
}

// ---- the device software update ----

QString DeviceManager::buildSoftwareUpdateAction() {
    const UserSettingsRecord settings = m_settings->getUserSettings();
    ActionRecord record;
    record[QStringLiteral("actionType")] = QStringLiteral("UPDATE_SOFTWARE");
    record[QStringLiteral("confirmedByUser")] = QStringLiteral("false");
    // Language and country are joined by a hyphen, so "en" and "GB" give "en-GB".
    record[QStringLiteral("locale")] = settings.languageToken + QLatin1Char('-') + settings.country;
    record[QStringLiteral("startDate")] = QDateTime::currentDateTime().toString(Qt::ISODate);
    record[QStringLiteral("stringForDevice")] = QString();
    return writeActionXml(record);
}

// Starts the installation and returns; the rest follows by signal. The end of the operation leads
// to ClientUpdateNotificationSlot, which reports it to the server, and ReadInstallationResponse
// then judges the outcome and may come back here. The close check is made on every entry, so it
// also covers these repeats.
void DeviceManager::InstallLatestVersion() {
    if (closeStopsFlow(*m_progress, "the software update"))
        return;
    const SoftwareVersionInfo offer = getSoftwareUpdateInfo();
    // Taken now for the later report, since the stored offer could be replaced before the
    // operation ends.
    m_downloadPackageIDList = offer.package.id;
    QVector<DownloadPackage_T> packages{offer.package};
    const QString text =
        filledText(QCoreApplication::translate(
                       "ZorivanLorix::DeviceManager",
                       "1406||The update to [Version] is being installed. Please wait until the "
                       "installation is complete. Do not remove the card or disconnect the device "
                       "until then."),
                   {{QStringLiteral("[Version]"), offer.clientVersion}});
    m_installCommands->installPackage(packages, true, m_forceIntegrityCheck, buildSoftwareUpdateAction());
    // A nonzero status means that the installation did not start, so neither the finish slot nor
    // the progress display is set up.
    if (m_installCommands->getStatus())
        return;
    // Connected before the operation starts so that a quick end is not missed. The unique
    // connection keeps a repeated start from calling the slot twice.
    connect(m_progress, &IStatusProgress::operationFinish_signal, this, &DeviceManager::ClientUpdateNotificationSlot,
            Qt::UniqueConnection);
    m_progress->startOperation(kInstallPackageOperation, text);
}

void DeviceManager::ClientUpdateNotificationSlot(int) {
    // The progress monitor is shared, so the slot lets go at once; otherwise the end of some later
    // operation would be reported as a software update.
    disconnect(m_progress, &IStatusProgress::operationFinish_signal, this,
               &DeviceManager::ClientUpdateNotificationSlot);
    const GETINFORESPONSEFORDRIVE_T device = getCurrentDevice();
    const DeviceSoftwareRecord& software = device.software;
    BackendStatusRecord status;
    // The exit code and the download details come from the back end's status; the signal's own
    // argument is not used.
    m_progress->getBackendStatus(status);
    QMap<QString, QString> event = deviceClientEvent(kEventUpdateSoftware, status.exitCode, software);
    event.insert(kDownloadPackageIdList, m_downloadPackageIDList);
    const QString registrationId = getCurrentRegistration().id;
    // Values that may be missing are left out of the event rather than sent empty: the
    // registration id here, the download details and file name below.
    if (!registrationId.isEmpty())
        event.insert(QStringLiteral("registrationID"), registrationId);
    event.insert(kExecutionTime, status.executionTime);
    for (const auto& value : {std::make_pair(kDownloadPackageId, status.downloadPackageID),
                              std::make_pair(kDownloadPackageSize, status.downloadPackageSize),
                              std::make_pair(kDownloadPackageOffset, status.downloadPackageOffset),
                              std::make_pair(kFileNameKey, status.fileName)}) {
        if (!value.second.isEmpty())
            event.insert(value.first, value.second);
    }
    // The outcome is read also when its report could not go out.
    startQuery(NOTIFY_CLIENT_EVENT, event, &DeviceManager::ReadInstallationResponse);
}

// The server's reply to the report is not read; what counts is the back end's final status,
// fetched after endQuery has closed the query.
void DeviceManager::ReadInstallationResponse() {
    endQuery();
    int viewResult = ViewResultNone;
    if (checkInstallationStatus(viewResult)) {
        // The device is not read again here, so the model is given the offered version before
        // listeners of the signal look at it.
        m_information->setSoftwareVersion(getSoftwareUpdateInfo().clientVersion);
        Q_EMIT installationCompleted();
        return;
    }
    // The two file-check outcomes leave viewResult at None and an abort gives Ok, so only a Retry
    // chosen in the error dialog goes further.
    if (viewResult != ViewResultRetry)
        return;
    BackendStatusRecord status;
    m_progress->getBackendStatus(status);
    // An expired download address would fail again with the same offer, so a new offer is fetched
    // first. Other failures repeat the installation with the stored one.
    if (status.exitCode == kExpiredAddressExitCode)
        requestRenewedOffer();
    else
        InstallLatestVersion();
}

bool DeviceManager::checkInstallationStatus(int& viewResult) {
    try {
        BackendStatusRecord status;
        m_progress->checkBackendStatus(status);
        return true;
    } catch (const boost::shared_ptr<CliException>& failure) {
        const boost::shared_ptr<ErrorCode> code = failure->getErrorCode();
        // The narrower case is tested first. Validation followed by abort is a cancelled check,
        // validation followed by another final status is a failed check, and an abort after any
        // other status is a plain abort. In a different order a cancelled check would be taken for
        // one of the others.
        if (code->previousStatus == kValidationStatus && code->finalStatus == kAbortStatus) {
            Q_EMIT installationCompletedCanceledIntegrityCheck();
        } else if (code->previousStatus == kValidationStatus) {
            Q_EMIT installationCompletedFailedIntegrityCheck(getSoftwareUpdateInfo().package.name);
        } else if (code->finalStatus == kAbortStatus) {
            showInfoText(QCoreApplication::translate("ZorivanLorix::DeviceManager", "1162||The action was aborted."));
            viewResult = ViewResultOk;
        } else {
            viewResult = handleException(failure);
        }
        return false;
    }
}

void DeviceManager::requestRenewedOffer() {
    if (closeStopsFlow(*m_progress, "the software update's new address"))
        return;
    startQuery(GET_SOFTWARE_VERSION2, {}, &DeviceManager::RenewExpiredUrlSlot);
}

void DeviceManager::RenewExpiredUrlSlot() {
    endQuery();
    SoftwareVersionInfo offer;
    int viewResult = ViewResultNone;
    if (fetchQueryResult(&IQueryManager::getSoftwareVersion2Result, offer, viewResult, true)) {
        // Only a result of Ok brings an offer to install; with another code the update ends here
        // without a dialog. The offer is stored before the installation starts, because
        // InstallLatestVersion reads it from the model.
        if (offer.resultCode == kResultOk) {
            setSoftwareUpdateInfo(offer);
            InstallLatestVersion();
        }
        return;
    }
    if (viewResult == ViewResultRetry)
        requestRenewedOffer();
}

} // namespace ZorivanLorix

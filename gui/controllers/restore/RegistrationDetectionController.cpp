/*
 * Finds the account's registration that belongs to the connected device and stores it for the
 * restore step. run() asks for the client information when the device's software is known, then
 * for the registration list; a device without a match is registered and the step runs again. The
 * user picks an entry, confirms it, and only then does it reach the storage and the next step
 * start. One wait, m_pendingWait, is shared by the queries, and each answer's slot ends both the
 * wait and the busy state that query() began. The device record is changed in place, which later
 * steps see.
 */
#include "gui/controllers/restore/RegistrationDetectionController.h"

#include <QCoreApplication>
#include <algorithm>

#include "gui/backend/DeviceInformation.h"
#include "gui/controllers/FlowSteps.h"
#include "gui/controllers/restore/DeviceRestoreDataStorage.h"
#include "gui/core/DevicePath.h"
#include "gui/core/FeatureFlags.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/IQueryManager.h"
#include "gui/core/ISettingsManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/errors/ErrorCatalogueSettings.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/features/restore/ListSelectionView.h"
#include "gui/views/features/restore/MessageView.h"
#include "gui/views/features/restore/RegistrationListEntry.h"
#include "gui/views/features/restore/ValidationView.h"

namespace ZorivanLorix {

namespace {

// Tried in this order and the first code found wins, so the order decides for a name that contains
// several.
const QStringList kRegionCodes = {QStringLiteral("AU"),  QStringLiteral("EU"),  QStringLiteral("GCC"),
                                  QStringLiteral("RUS"), QStringLiteral("SAC"), QStringLiteral("PAC"),
                                  QStringLiteral("TUR")};
const QStringList kFeatureCodes = {QStringLiteral("20"),  QStringLiteral("22"),  QStringLiteral("23"),
                                   QStringLiteral("EE"),  QStringLiteral("KPV"), QStringLiteral("TRUCK"),
                                   QStringLiteral("LIVE")};
const QString kLinkColour = QStringLiteral("orange");
const QString kSupportPath = QStringLiteral("/faq/2159");

} // namespace

RegistrationDetectionController::RegistrationDetectionController(QWidget* parentWidget)
    : IController(nullptr) {
    // The views belong to parentWidget, while the step itself has no parent and is owned by the
    // builder.
    m_problemView = new ListSelectionView(parentWidget);
    m_registrationView = new ListSelectionView(parentWidget);
    m_disconnectionView = new GeneralConfirmationView(parentWidget);
    m_confirmationView = new ValidationView(parentWidget);
    m_messageView = new MessageView(parentWidget);

    using Self = RegistrationDetectionController;
    connect(m_registrationView, &ListSelectionView::itemSelected, this,
            &Self::CreateTemporaryRegistrationData);
    connect(m_registrationView, &ListSelectionView::cancelClicked, this, &IController::actionCancelled);
    connect(m_registrationView, &ListSelectionView::backSelected, this, &IController::backSelected);
    connect(m_problemView, &ListSelectionView::itemSelected, this, &Self::RetryRun);
    connect(m_problemView, &ListSelectionView::cancelClicked, this, &IController::actionCancelled);
    connect(m_problemView, &ListSelectionView::backSelected, this, &IController::backSelected);
    connect(m_messageView, &MessageView::nextSelected, this, &Self::RetryRun);
    connect(m_messageView, &MessageView::cancelSelected, this, &IController::actionCancelled);
    connect(m_messageView, &MessageView::backSelected, this, &IController::backSelected);
    connect(m_confirmationView, &ValidationView::nextSelected, this, &Self::SetCurrentRegistration);
    connect(m_confirmationView, &ValidationView::cancelSelected, this, &IController::actionCancelled);
    // Back on the confirmation uncovers the registration list behind it.
    connect(m_confirmationView, &ValidationView::backSelected, m_confirmationView, &QWidget::hide);
    // This Retry goes up the chain and starts a new run at device detection, because the device
    // has gone. Retry on the problem list and Next on the message page repeat only this step.
    connect(m_disconnectionView, &GeneralConfirmationView::retry, this, &IController::retry);
    connect(m_disconnectionView, &GeneralConfirmationView::returnButtonClicked_signal, this,
            &IController::actionCancelled);
    HideViews();
}

RegistrationDetectionController::~RegistrationDetectionController() {
    endWait();
}

void RegistrationDetectionController::setManagers(const ControllerPeers& managers) {
    // Marks the step as initialised, so run() does not call init() and replace these managers.
    // They are taken as given, without filling in missing ones.
    m_peers = managers;
    m_logger = GuiLogger::instance();
    m_initialised = true;
}

void RegistrationDetectionController::init() {
    setManagers(ControllerPeers().filled(ControllerPeers::Queries | ControllerPeers::Progress |
                                         ControllerPeers::Settings));
}

void RegistrationDetectionController::setNext(IController* next) {
    m_next = next;
    // Slots run in the order they were connected: the views here are hidden before Cancel travels
    // on. Back is not passed on but ends at this step's confirmation, where the chosen
    // registration is still shown.
    connect(next, &IController::actionCancelled, this, &RegistrationDetectionController::HideViews);
    connect(next, &IController::actionCancelled, this, &IController::actionCancelled);
    connect(next, &IController::backSelected, this, &RegistrationDetectionController::ShowValidationView);
    connect(next, &IController::retry, this, &IController::retry);
}

void RegistrationDetectionController::HideViews() {
    m_problemView->hide();
    m_registrationView->hide();
    m_confirmationView->hide();
    m_disconnectionView->closeView();
    m_messageView->hide();
}

void RegistrationDetectionController::hideAllViews() {
    HideViews();
    if (m_next)
        m_next->hideAllViews();
}

void RegistrationDetectionController::CancelAction() {
    hideAllViews();
}

void RegistrationDetectionController::abandonRun() {
    // The busy state of a query left waiting ends with the wait.
    if (m_pendingWait) {
        // A set wait also proves that the managers are there. The sequencer calls abandonRun()
        // before the first run too, when m_peers may still be empty.
        endWait();
        m_peers.progress->runNetworkOperationFinish();
    }
    if (m_next)
        m_next->abandonRun();
}

void RegistrationDetectionController::endWait() {
    disconnect(m_pendingWait);
    m_pendingWait = QMetaObject::Connection();
}

// Sends one query through start and has slot called with its answer. An earlier wait is cut first,
// so two answers never compete, and nothing is sent when a close stops the flow. The busy state
// begins only after the query was accepted; a refused one leads Back without it. Each slot must
// therefore call runNetworkOperationFinish() itself.
template <class Start>
void RegistrationDetectionController::query(Start start, void (RegistrationDetectionController::*slot)()) {
    endWait();
    if (closeStopsFlow(*m_peers.progress, "the registration's query"))
        return;
    // Captured by reference and read right after the call, so a refusal must be reported before
    // queryOnce returns.
    bool refused = false;
    m_pendingWait = queryOnce(
        *m_peers.queries, this, start, [this, slot]() { (this->*slot)(); }, [&refused]() { refused = true; });
    if (refused) {
        Q_EMIT backSelected();
        return;
    }
    m_peers.progress->startNetworkOperation();
}

QString RegistrationDetectionController::clientType() const {
    return clientTypeOf(m_device->software);
}

void RegistrationDetectionController::RetryRun() {
    run(m_storage);
}

void RegistrationDetectionController::run(const boost::shared_ptr<DeviceRestoreDataStorage>& storage) {
    if (!m_initialised)
        init();
    // m_device points into the storage, so the step keeps its share of the storage for as long as
    // it uses the pointer.
    m_storage = storage;
    m_device = storage ? storage->getDrive() : nullptr;
    // Checked on each run, also on a repeat from within this step, as the device may have been
    // unplugged in the meantime.
    if (!m_device || !devicePresent(*m_device)) {
        m_disconnectionView->showRetryButton();
        m_disconnectionView->setReturnButtonText(
            QCoreApplication::translate("ZorivanLorix::RegistrationDetectionController", "1721||Cancel"));
        m_disconnectionView->showErrorMessage(QCoreApplication::translate(
            "ZorivanLorix::RegistrationDetectionController",
            "1722||Your device has been disconnected. Please reconnect it and press \"Retry\"."));
        return;
    }
    const DeviceSoftwareRecord& software = m_device->software;
    // Client information is asked for only when brand, platform and version are all known; with
    // one of them missing the list is requested at once.
    if (!software.brand.isEmpty() && !software.platform.isEmpty() && !software.version.isEmpty()) {
        const QString type = clientType();
        const QString version = software.version;
        query([this, type, version]() { return m_peers.queries->getClientInfo(type, version); },
              &RegistrationDetectionController::GetClientInfoFinishSlot);
    } else {
        requestRegistrationList();
    }
}

// The version may be empty here, either because the device reports none or because
// SaveRegistrationList cleared it.
void RegistrationDetectionController::requestRegistrationList() {
    m_appendDrfInfo = true;
    const QString type = clientType();
    const QString version = m_device->software.version;
    query([this, type,
           version]() { return m_peers.queries->getRegistrationList(type, version, m_appendDrfInfo); },
          &RegistrationDetectionController::SaveRegistrationList);
}

void RegistrationDetectionController::GetClientInfoFinishSlot() {
    // Only the end of the query matters at this point; its result is not read. The device is
    // reduced before the list is requested.
    endWait();
    m_peers.progress->runNetworkOperationFinish();
    if (FeatureFlags::get()[FeatureFlags::DisableMultiStorage])
        restrictToSoftwareStorage();
    requestRegistrationList();
}

void RegistrationDetectionController::restrictToSoftwareStorage() {
    // Without a second drive there is nothing to reduce. Otherwise the record in the storage
    // itself is changed, so the restore step works with the reduced device as well.
    if (!m_device || m_device->secondDriveLetter.isEmpty())
        return;
    reduceToSoftwareStorage(*m_device);
}

void RegistrationDetectionController::SaveRegistrationList() {
    m_peers.progress->runNetworkOperationFinish();
    endWait();
    int result = ViewResultOk;
    ServerListResult<RegistrationRecord> received;
    // Shared by both handlers below; the auto parameter keeps the exception's own type for
    // handleException.
    auto failed = [this, &result](const boost::shared_ptr<ErrorCode>& code, auto error) {
        // The server does not know the device's software: ask again as for a device without it.
        if (code->code == QLatin1String("FS201") || code->code == QLatin1String("FS203")) {
            // With these fields empty the repeated run skips the client information and asks for
            // the list without a version. It also keeps registerDevice() from sending a
            // registration for software the server does not know.
            m_device->software.brand.clear();
            m_device->software.version.clear();
            m_device->software.platform.clear();
            result = ViewResultRetry;
        } else {
            result = handleException(error);
        }
    };
    try {
        m_peers.queries->getRegistrationListResult(received);
        processRegistrationList(received.entries);
        return;
    } catch (const boost::shared_ptr<ServerException>& error) {
        failed(error->getErrorCode(), error);
    } catch (const boost::shared_ptr<ConnectionLostException>& error) {
        failed(error->getErrorCode(), error);
    }
    // Retry comes either from the user's answer to the error or, for the two codes above, without
    // asking; any other result leads Back.
    if (result == ViewResultRetry)
        run(m_storage);
    else
        Q_EMIT backSelected();
}

void RegistrationDetectionController::processRegistrationList(const QVector<RegistrationRecord>& received) {
    if (!received.isEmpty()) {
        m_registrations = received;
        // True means either that the list was cut down to the device's own entry or that the
        // device has no identifiers to compare. Without a match the full list is kept, so that the
        // user can still choose from it if the registration fails.
        if (findMatchingRegistration(*m_device, m_registrations)) {
            showRegistrationList();
            return;
        }
        m_registrations = received;
    } else {
        // An empty answer must also remove the entries of an earlier run, or
        // showRegistrationList() would offer them again.
        m_registrations.clear();
    }
    registerDevice();
}

// Cuts the list down to the entry with the device's UID and hardware ID; both must agree. For a
// device with A1 and H1, the entries (A1, H2) and (A1, H1) leave only the second. If the device
// lacks either identifier, the result is true and the list stays whole, so the user decides. Of
// several matches the first is taken.
bool RegistrationDetectionController::findMatchingRegistration(const GETINFORESPONSEFORDRIVE_T& device,
                                                               QVector<RegistrationRecord>& registrations) {
    const QString& uid = device.software.deviceUID;
    const QString& hardware = device.software.hardwareID;
    if (uid.isEmpty() || hardware.isEmpty())
        return true;
    for (const RegistrationRecord& registration : registrations) {
        if (!registration.deviceUID.isEmpty() && registration.deviceUID == uid &&
            registration.hardwareID == hardware) {
            // Copied before the assignment, which destroys the list that the loop's reference
            // points into.
            const RegistrationRecord match = registration;
            registrations = {match};
            return true;
        }
    }
    return false;
}

void RegistrationDetectionController::registerDevice() {
    const DeviceSoftwareRecord& software = m_device->software;
    // The server needs all three values, so with one missing no registration is tried and the user
    // gets what is already known.
    if (software.brand.isEmpty() || software.platform.isEmpty() || software.version.isEmpty()) {
        showRegistrationList();
        return;
    }
    QMap<QString, QString> parameters;
    parameters[QStringLiteral("name")] = software.platform;
    parameters[QStringLiteral("clientType")] = clientType();
    parameters[QStringLiteral("clientVersion")] = software.version;
    parameters[QStringLiteral("exactMatch")] = QStringLiteral("true");
    // The map information has two sources, and the device's MIS content goes first if the settings
    // accept it for this client type. Otherwise the digests of the maps are joined, so "aa" and
    // "bb" are sent as "aa;bb". With neither, the parameter is left out.
    if (!m_device->mis.isEmpty() && m_peers.settings && m_peers.settings->isClientTypeForMis(clientType())) {
        m_logger->addEntry(QStringLiteral("Registering device with MIS file!"));
        parameters[QStringLiteral("mapInfo")] = m_device->mis;
    } else if (!software.maps.isEmpty()) {
        m_logger->addEntry(QStringLiteral("Registering device with computed md5 strings!"));
        QStringList digests;
        for (const DeviceMapRecord& map : software.maps)
            digests << map.md5SumFirst100kb;
        parameters[QStringLiteral("mapInfo")] = digests.join(QLatin1Char(';'));
    }
    // Identifiers and time stamp are left out when unknown rather than sent empty.
    if (!software.deviceUID.isEmpty())
        parameters[QStringLiteral("deviceUID")] = software.deviceUID;
    if (!software.hardwareID.isEmpty())
        parameters[QStringLiteral("hardwareID")] = software.hardwareID;
    if (!software.gts.isEmpty())
        parameters[QStringLiteral("gpsTimestamp")] = software.gts;
    query([this, parameters]() { return m_peers.queries->registerDevice(parameters); },
          &RegistrationDetectionController::SaveNewRegistration);
}

void RegistrationDetectionController::SaveNewRegistration() {
    m_peers.progress->runNetworkOperationFinish();
    endWait();
    RegistrationResult result;
    try {
        m_peers.queries->getRegisterDeviceResult(result);
    } catch (const boost::shared_ptr<ServerException>&) {
        // A refusal by the server gets no error message of its own: the user sees the entries
        // received before or, if there are none, a page explaining the problem. Only a lost
        // connection goes through handleException.
        showRegistrationList();
        return;
    } catch (const boost::shared_ptr<ConnectionLostException>& error) {
        if (handleException(error) == ViewResultRetry)
            registerDevice();
        return;
    }
    // The UID from the server is written to the device record first. The repeated run fetches the
    // list again, and findMatchingRegistration can then recognise the new entry by it.
    if (result.registration.deviceUID != m_device->software.deviceUID)
        m_device->software.deviceUID = result.registration.deviceUID;
    run(m_storage);
}

// Splits a name such as "Widget_One_EU_TRUCK": the region EU is found and "_EU" removed, then the
// feature TRUCK is found and "_TRUCK" removed. What is left becomes the product "Widget One", with
// "EU TRUCK" as region and feature.
RegistrationDetectionController::ProductName
RegistrationDetectionController::splitProductName(const QString& deviceInfo) {
    ProductName name;
    QString work = deviceInfo;
    bool regionFound = false;
    for (const QString& region : kRegionCodes) {
        // The search is for the bare code, but the removal includes the underscore. A code without
        // one in front therefore stays in the product: "EU_One" gives the region EU and the
        // product "EU One".
        if (work.contains(region)) {
            name.regionAndFeature = region;
            work.remove(QLatin1Char('_') + region);
            regionFound = true;
            break;
        }
    }
    // Features are looked for only after a region was found, so "One_TRUCK" stays whole as the
    // product "One TRUCK".
    if (regionFound) {
        for (const QString& feature : kFeatureCodes) {
            const QString marked = QLatin1Char('_') + feature;
            // A code followed by 00 or 10 is not taken as a feature: in "One_EU_2010" the "_20" is
            // passed over, and the product becomes "One 2010".
            if (work.contains(marked) && !work.contains(marked + QStringLiteral("00")) &&
                !work.contains(marked + QStringLiteral("10"))) {
                name.regionAndFeature += QLatin1Char(' ') + feature;
                work.remove(marked);
                break;
            }
        }
    }
    name.product = work.replace(QLatin1Char('_'), QLatin1Char(' '));
    return name;
}

void RegistrationDetectionController::showRegistrationList() {
    if (!m_registrations.isEmpty()) {
        m_registrationView->setAdviceText(buildProblemText());
        m_registrationView->setAdviceTitle(QCoreApplication::translate(
            "ZorivanLorix::RegistrationDetectionController", "1698||The following problems may occur"));
        // Sorts the member itself, not a copy, because the view later reports a row number that
        // CreateTemporaryRegistrationData uses as an index into it. Entries with equal deviceInfo
        // keep the order the server gave.
        std::stable_sort(m_registrations.begin(), m_registrations.end(),
                         [](const RegistrationRecord& a, const RegistrationRecord& b) {
                             return a.deviceInfo < b.deviceInfo;
                         });
        std::vector<RegistrationListEntry> entries;
        entries.reserve(m_registrations.size());
        for (const RegistrationRecord& registration : m_registrations) {
            m_productName = splitProductName(registration.deviceInfo);
            RegistrationListEntry entry;
            entry.name = registration.name;
            // The device's own names go before the one split from the registration, so all rows
            // show the same model when the device has such a name.
            if (!m_device->drfDeviceName.isEmpty())
                entry.modelText = m_device->drfDeviceName;
            else if (!m_device->generalDeviceName.isEmpty())
                entry.modelText = m_device->generalDeviceName;
            else
                entry.modelText = m_productName.product;
            entry.mapsText = m_productName.regionAndFeature;
            entry.drfSupported = registration.drfSupported == QLatin1String("true");
            entries.push_back(entry);
        }
        // The pointers are taken once the vector is complete, since growth could move its entries.
        // They are valid only until this method returns.
        QList<RegistrationListEntry*> rows;
        for (RegistrationListEntry& entry : entries)
            rows << &entry;
        m_registrationView->setRegistrations(rows);
        m_registrationView->raise();
        m_registrationView->show();
        return;
    }
    const DeviceSoftwareRecord& software = m_device->software;
    // The registration message is for a device with none of the three values. If only some are
    // missing, for example the version, registerDevice() also comes here without a query, but the
    // problem list is shown.
    if (software.version.isEmpty() && software.platform.isEmpty() && software.brand.isEmpty())
        showNoRegistrationMessage();
    else
        showProblemList();
}

QString RegistrationDetectionController::supportLink() {
    const QString address =
        QStringLiteral("https://") + ErrorCatalogueSettings::current()->makerSiteHost() + kSupportPath;
    return QStringLiteral("<a href=\"") + address + QStringLiteral("\" style=\"color: ") + kLinkColour +
           QStringLiteral("\">") +
           QCoreApplication::translate("ZorivanLorix::RegistrationDetectionController", "1697||here") +
           QStringLiteral("</a>");
}

QString RegistrationDetectionController::buildProblemText() const {
    QString text =
        QStringLiteral("<html><style>c { font-weight: normal;}</style><body><qt><c>") +
        QCoreApplication::translate(
            "ZorivanLorix::RegistrationDetectionController",
            "1699||- The device is not registered. Automatic registration was not possible.\n-"
            " The 'Recover device' function is not available for your device. ZORIVAN is trying "
            "to provide this function as soon as possible for all devices.\n\nIn these cases please "
            "contact the ZORIVAN Service Center. You may find the phone number in the internet under "
            "[LINK].") +
        QStringLiteral("</c></body></html>");
    // The link replaces its placeholder after translation, so a translator can put it anywhere in
    // the sentence. Line breaks become tags because HTML would show them as mere spaces.
    text.replace(QStringLiteral("[LINK]"), supportLink());
    text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return text;
}

// The first line becomes the title, the rest the body. "2. No Registration available", an empty
// line and the explanation give that first line as the title and a body that begins with the
// second line break.
QPair<QString, QString> RegistrationDetectionController::noRegistrationMessage(const QString& translation,
                                                                               const QString& supportLink) {
    const int lineBreak = translation.indexOf(QLatin1Char('\n'));
    // Without a line break the whole text is both the title and the body.
    const QString title = lineBreak < 0 ? translation : translation.left(lineBreak);
    QString body = lineBreak < 0 ? translation : translation.mid(lineBreak + 1);
    body.replace(QStringLiteral("[LINK]"), supportLink);
    return {title, QStringLiteral("<html><body><qt>") + body + QStringLiteral("</body></html>")};
}

// Next on this page runs the step again and asks for the list anew, so a registration made in the
// meantime is found.
void RegistrationDetectionController::showNoRegistrationMessage() {
    const QPair<QString, QString> message = noRegistrationMessage(
        QCoreApplication::translate(
            "ZorivanLorix::RegistrationDetectionController",
            "1596||2. No Registration available\n\nUnfortunately there is no registration available inside "
            "this "
            "account. To proceed the Factory Reset, it is necessary to register your device via the Support "
            "Hotline of ZORIVAN. You can find the telephone number at [LINK]. Once the registration is done, "
            "you "
            "can proceed by clicking next."),
        supportLink());
    m_messageView->setText(message.second);
    m_messageView->setTitle(message.first);
    m_messageView->setCancelButtonText(
        QCoreApplication::translate("ZorivanLorix::RegistrationDetectionController", "1735||Cancel"));
    m_messageView->showCancelButton();
    m_messageView->setBackButtonText(
        QCoreApplication::translate("ZorivanLorix::RegistrationDetectionController", "1736||Back"));
    m_messageView->setNextButtonText(
        QCoreApplication::translate("ZorivanLorix::RegistrationDetectionController", "1737||Next"));
    m_messageView->raise();
    m_messageView->show();
}

void RegistrationDetectionController::showProblemList() {
    m_problemView->setAdviceText(buildProblemText());
    m_problemView->setAdviceTitle(QCoreApplication::translate("ZorivanLorix::RegistrationDetectionController",
                                                              "1698||The following problems may occur"));
    m_problemView->setNextButtonText(
        QCoreApplication::translate("ZorivanLorix::RegistrationDetectionController", "1738||Retry"));
    m_problemView->raise();
    m_problemView->show();
    // This list has no rows to pick, so its Next button, labelled Retry here, is enabled directly;
    // the view's itemSelected then leads to RetryRun().
    m_problemView->enableNextButton();
}

void RegistrationDetectionController::CreateTemporaryRegistrationData(int index) {
    // A row number outside the list, such as -1 for no selection, changes nothing. The entry is
    // copied, so the choice survives a later change of the list, and it stays out of the storage
    // until the user confirms it.
    if (index < 0 || index >= m_registrations.size())
        return;
    m_chosenRegistration.reset(new RegistrationRecord(m_registrations.at(index)));
    ShowValidationView();
}

// Takes the first name that is not empty, in the order registration name, general name, brand,
// drive name. The platform is added whenever a brand is known: brand "B1" and platform "P2"
// without other names give "B1 P2", and without a brand the name stands alone.
QString RegistrationDetectionController::deviceText(const GETINFORESPONSEFORDRIVE_T& device) {
    const QString& brand = device.software.brand;
    QString text = !device.registrationDeviceName.isEmpty() ? device.registrationDeviceName
                   : !device.generalDeviceName.isEmpty()    ? device.generalDeviceName
                   : !brand.isEmpty()                       ? brand
                                                            : device.name;
    if (!brand.isEmpty())
        text += QLatin1Char(' ') + device.software.platform;
    return text;
}

// Reached from a choice in the list and from the next step's Back. The page is raised over the
// list, which stays visible behind it, so that hiding the page is enough for its own Back.
void RegistrationDetectionController::ShowValidationView() {
    if (!m_device)
        return;
    m_confirmationView->setDevice(deviceText(*m_device));
    m_confirmationView->setDrive(m_device->driveLetter);
    m_confirmationView->setName(m_chosenRegistration ? m_chosenRegistration->name : QString());
    m_confirmationView->raise();
    m_confirmationView->show();
}

void RegistrationDetectionController::SetCurrentRegistration() {
    if (!m_chosenRegistration || !m_storage)
        return;
    // The storage must have the registration before the next step runs, since that step gets
    // nothing but the storage.
    m_storage->setRegistration(*m_chosenRegistration);
    if (m_next)
        m_next->run(m_storage);
}

} // namespace ZorivanLorix

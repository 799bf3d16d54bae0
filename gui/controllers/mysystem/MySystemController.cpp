/*
 * Runs the page that lists a device's maps and services and removes one of them on request.
 * ShowView copies the current device into the page and into m_maps and m_contents, and the removal
 * later looks the component up by name in those copies. Removal and latest-map check both start
 * something and return; a finish signal, connected just before the start and disconnected in its
 * handler, carries the flow on. init has to run before these slots, because they use the managers
 * in m_peers without a null check.
 */
#include "gui/controllers/mysystem/MySystemController.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "gui/controllers/FlowSteps.h"
#include "gui/controllers/device/CurrentDeviceUpdater.h"
#include "gui/core/ActionXml.h"
#include "gui/core/FeatureFlags.h"
#include "gui/core/IAccountManager.h"
#include "gui/core/ICommandManager.h"
#include "gui/core/IDeviceHelperFactory.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/ISettingsManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"
#include "gui/errors/ViewResult.h"
#include "gui/server/PixmapFromUrlService.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/common/IQuestionView.h"
#include "gui/views/features/mysystem/MySystemView.h"

namespace ZorivanLorix {

namespace {
const int kUninstallOperation = 6;

// The controller's texts, in its own context.
QString mySystemText(const char* key) {
    return QCoreApplication::translate("ZorivanLorix::MySystemController", key);
}

// By name, case folded, compared as code units: the same order in every language.
QVector<DeviceMapRecord> sortedByName(QVector<DeviceMapRecord> entries) {
    // The list is a by-value copy, so m_maps and m_contents keep the device's order. The sort is
    // stable: names equal after folding stay in their given order, so "b", "A", "a" becomes "A",
    // "a", "b".
    std::stable_sort(entries.begin(), entries.end(), [](const DeviceMapRecord& a, const DeviceMapRecord& b) {
        return a.name.toLower() < b.name.toLower();
    });
    return entries;
}

// The flag arrives as text and counts as set only when it parses as a nonzero whole number: "1"
// gives true, while "0", an empty text and "yes" give false.
bool isDeletable(const DeviceMapRecord& entry) {
    bool ok = false;
    const long long value = entry.deletable.toLongLong(&ok);
    return ok && value != 0;
}

// Copies the fields one by one into the record type that uninstallPackage is called with.
CONTENT_T asContent(const DeviceMapRecord& entry) {
    CONTENT_T content;
    content.name = entry.name;
    content.file = entry.file;
    content.md5SumFirst100kb = entry.md5SumFirst100kb;
    content.size = entry.size;
    content.deletable = entry.deletable;
    content.company = entry.company;
    content.version = entry.version;
    content.category = entry.category;
    return content;
}
} // namespace

// The two questions come from the caller and are kept as plain pointers; neither is deleted here.
// Their widgets' callBackupOperation_signal is wired once, to the removal for the first question
// and to DownloadMap for the second.
MySystemController::MySystemController(QWidget* workArea, IQuestionView* deleteQuestion,
                                       IQuestionView* latestMapQuestion)
    : QObject(nullptr), m_view(new MySystemView(workArea, deleteQuestion)), m_deleteQuestion(deleteQuestion),
      m_latestMapQuestion(latestMapQuestion), m_picture(new PixmapFromUrlService(this, nullptr)) {
    // The callback holds a guarded pointer instead of this->m_view, so a picture that arrives
    // after the view is destroyed is dropped. A null picture means there is none to show, and the
    // drawn device takes its place.
    const QPointer<MySystemView> view = m_view;
    m_picture->showEach([view](const QPixmap* picture) {
        if (!view)
            return;
        if (picture)
            view->setDevicePicture(*picture);
        else
            view->showDrawnDevice();
    });
    m_view->setCurrentTab(0);
    m_view->hide();
    // Qt calls slots in the order they were connected, so listeners of return_clicked hear the
    // click before the page is hidden.
    connect(m_view, &MySystemView::backButton_clicked, this, &MySystemController::return_clicked);
    connect(m_view, &MySystemView::backButton_clicked, this, &MySystemController::HideView);
    connect(m_view, &MySystemView::lmgButton_clicked, this, &MySystemController::CheckLatestMap);
    connect(m_deleteQuestion->questionWidget(), &DeleteBackupView::callBackupOperation_signal, this,
            &MySystemController::deleteComponent_slot);
    connect(m_latestMapQuestion->questionWidget(), &DeleteBackupView::callBackupOperation_signal, this,
            &MySystemController::DownloadMap);
}

// The view and both question widgets must still exist at this point, because the disconnects go
// through plain pointers.
MySystemController::~MySystemController() {
    disconnect(m_view, nullptr, this, nullptr);
    disconnect(m_deleteQuestion->questionWidget(), nullptr, this, nullptr);
    disconnect(m_latestMapQuestion->questionWidget(), nullptr, this, nullptr);
}

void MySystemController::init() {
    init(ControllerPeers());
}

// Managers given by the caller are kept and the missing ones among these five are filled in, which
// lets a caller replace a single manager.
void MySystemController::init(const ControllerPeers& given) {
    m_peers = given.filled(ControllerPeers::Devices | ControllerPeers::Accounts | ControllerPeers::Commands |
                           ControllerPeers::Progress | ControllerPeers::Settings);
}

// Refills the page from scratch, so it serves the first opening as well as the refresh after a
// removal. The old lists are cleared first; otherwise the entries would be added a second time.
void MySystemController::ShowView() {
    m_view->setLmgButtonEnabled(m_peers.accounts->isLoggedIn());
    m_view->clearLists();
    const GETINFORESPONSEFORDRIVE_T device = m_peers.devices->getCurrentDevice();
    // Kept beyond this call because deleteComponent_slot gets just a name and needs the full
    // record for it.
    m_maps = device.software.maps;
    m_contents = device.software.contents;

    QString name = device.mySystemDeviceName;
    // The first name that is not empty wins: the my-system name, then the general name, then a
    // text built from the platform. With both names empty and platform "X1" the page shows
    // "ZORIVAN X1".
    if (name.isEmpty())
        name = device.generalDeviceName;
    if (name.isEmpty())
        name = QStringLiteral("ZORIVAN ") + device.software.platform;
    m_view->setDeviceName(name);
    m_view->setVersion(device.software.version);

    const DeviceSummary summary = m_peers.devices->getDeviceSummary();
    m_view->setMemorySpace(summary.totalText);
    m_view->setFreeSpace(summary.freeText);
    m_view->setUsedSpace(summary.usedText);
    // A picture still on its way belongs to the page as it was filled before.
    m_picture->startDownload(summary.pictureUrl);

    for (const DeviceMapRecord& map : sortedByName(m_maps))
        m_view->addMapEntry(map.name, map.size, isDeletable(map));
    for (const DeviceMapRecord& service : sortedByName(m_contents))
        m_view->addServiceEntry(service.name, service.version, isDeletable(service));
    m_view->raise();
    m_view->show();
}

void MySystemController::HideView() {
    m_view->setCurrentTab(0);
    m_view->hide();
}

// Finds the record for the name, sends the removal and starts the progress wait. Maps are searched
// before services, so a name present in both lists means the map. The name is stored first so that
// a Retry can call this slot again with it.
void MySystemController::deleteComponent_slot(QString name) {
    m_lastComponentName = name;
    const DeviceMapRecord* entry = nullptr;
    for (const QVector<DeviceMapRecord>* list : {&m_maps, &m_contents}) {
        for (const DeviceMapRecord& candidate : *list) {
            if (candidate.name == name) {
                entry = &candidate;
                break;
            }
        }
        // The inner break leaves just the one list; this one keeps the services from being
        // searched after a map matched.
        if (entry)
            break;
    }
    // A name in neither list sends nothing to the back end.
    if (!entry)
        return;
    const QString document = buildUninstallAction(name);
    m_peers.commands->uninstallPackage(asContent(*entry), document);
    m_deleteQuestion->questionWidget()->hide();
    // A nonzero status ends the removal here, before any finish is awaited or progress started.
    if (m_peers.commands->getStatus())
        return;
    // Connected before startOperation so that an early finish is not missed. The unique connection
    // keeps a repeated removal from calling the finish slot twice for one signal.
    connect(m_peers.progress, &IStatusProgress::operationFinish_signal, this,
            &MySystemController::deleteComponentFinish_slot, Qt::UniqueConnection);
    m_peers.progress->startOperation(kUninstallOperation, QString());
}

void MySystemController::deleteComponentFinish_slot() {
    // The progress monitor's finish signal is not tied to one operation, so the slot lets go of it
    // first; otherwise the finish of a later operation would be taken for a removal.
    disconnect(m_peers.progress, &IStatusProgress::operationFinish_signal, this,
               &MySystemController::deleteComponentFinish_slot);
    int choice = ViewResultNone;
    if (checkOperationResult(choice)) {
        const int result = updateCurrentDevice();
        // The page is filled again only after the device was read anew, since ShowView takes what
        // the device manager currently holds. Any other result leaves the old lists on the page.
        if (result == ViewResultOk || result == ViewResultNext)
            ShowView();
        return;
    }
    // A close kept during the removal is settled before the Retry: one that ends the program leaves the
    // page where the dialog's Cancel leaves it.
    if (choice == ViewResultRetry && !closeStopsFlow(*m_peers.progress, "the removal"))
        deleteComponent_slot(m_lastComponentName);
}

// The component's name goes in as both package name and content item name. The locale joins
// language and country with a hyphen, so "en" and "GB" give "en-GB"; the start date is the local
// time in ISO form.
QString MySystemController::buildUninstallAction(const QString& name) {
    const UserSettingsRecord settings = m_peers.settings->getUserSettings();
    ActionRecord record;
    record[QStringLiteral("actionType")] = QStringLiteral("UNINSTALL_PACKAGE");
    record[QStringLiteral("packageName")] = name;
    record[QStringLiteral("contentItemName")] = name;
    record[QStringLiteral("locale")] = settings.languageToken + QLatin1Char('-') + settings.country;
    record[QStringLiteral("stringForDevice")] = QString();
    record[QStringLiteral("startDate")] = QDateTime::currentDateTime().toString(Qt::ISODate);
    record[QStringLiteral("confirmedByUser")] = QStringLiteral("false");
    return writeActionXml(record);
}

// Turns the exception that reports a failed operation into a return value. choice is written only
// on failure, with the user's answer to the error dialog; exceptions of other types pass through
// to the caller.
bool MySystemController::checkOperationResult(int& choice) {
    try {
        BackendStatusRecord status;
        m_peers.progress->checkBackendStatus(status);
        return true;
    } catch (const boost::shared_ptr<CliException>& failure) {
        choice = handleException(failure);
        return false;
    }
}

int MySystemController::updateCurrentDevice() {
    return updateCurrentDeviceWithRetry();
}

// Runs the registration update until it gives something other than Retry, then asks for the latest
// map. If the first run ends in Retry and the second in Ok, the loop makes two passes and goes on
// to checkLatestMap. Cancel and None leave without asking.
void MySystemController::CheckLatestMap() {
    for (;;) {
        // Set inside the loop, so each new attempt starts with the flag on again.
        GetInfoRequestFlag::set(true);
        int result = ViewResultNone;
        try {
            result = IDeviceHelperFactory::instance()->createRegistrationInformationUpdaterMachine()->run();
        } catch (const boost::shared_ptr<DeviceException>& failure) {
            result = handleDeviceException(failure);
        }
        if (result == ViewResultRetry)
            continue;
        if (result == ViewResultCancel || result == ViewResultNone)
            return;
        break;
    }
    // Connected before checkLatestMap so that an answer given during that call is heard as well.
    // ConfirmUpdateNow disconnects it again, which makes the wait last for one answer.
    connect(m_peers.devices, &IDeviceManager::latestMapUpdated, this, &MySystemController::ConfirmUpdateNow,
            Qt::UniqueConnection);
    m_peers.devices->checkLatestMap();
}

// Shows the install question and returns at once. The answer comes back through the connection to
// DownloadMap made in the constructor, so nothing needs connecting here.
void MySystemController::ConfirmUpdateNow() {
    disconnect(m_peers.devices, &IDeviceManager::latestMapUpdated, this,
               &MySystemController::ConfirmUpdateNow);
    m_latestMapQuestion->setQuestionText(mySystemText(QT_TRANSLATE_NOOP(
        "ZorivanLorix::MySystemController",
        "1247||Latest map for the connected device is activated. You can download it from 'Download Maps & "
        "Services'.")));
    m_latestMapQuestion->setCancelButtonText(
        mySystemText(QT_TRANSLATE_NOOP("ZorivanLorix::MySystemController", "1418||Install Later")));
    m_latestMapQuestion->setOkButtonText(
        mySystemText(QT_TRANSLATE_NOOP("ZorivanLorix::MySystemController", "1419||Install Now")));
    m_latestMapQuestion->questionWidget()->raise();
    m_latestMapQuestion->questionWidget()->show();
}

} // namespace ZorivanLorix

/*
 * Leads the user from the menu to the registration of a device. open() completes the device names,
 * then shows either a warning in the work area, when there are matching registrations, or the
 * registration dialog directly; Next on the warning leads to that same dialog. Afterwards the
 * roads refresh the device panel and go to the welcome page, and a registration that ends with Ok
 * also starts the upload of files.
 */
#include "gui/controllers/device/RegisterNewDevicePage.h"

#include <QCoreApplication>

#include "gui/controllers/IDialogControllerFactory.h"
#include "gui/controllers/PageViews.h"
#include "gui/controllers/device/DeviceDisplayNameQuery.h"
#include "gui/controllers/device/RegisterNewDeviceController.h"
#include "gui/core/FilledText.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/IMenuRoads.h"
#include "gui/core/IWorkArea.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/common/GeneralConfirmationView.h"

namespace ZorivanLorix {

// The first name that is not empty wins. Without either, brand "B" and platform "P" give "B P".
QString deviceTypeName(const GETINFORESPONSEFORDRIVE_T& device) {
    if (!device.registrationDeviceName.isEmpty())
        return device.registrationDeviceName;
    if (!device.generalDeviceName.isEmpty())
        return device.generalDeviceName;
    return device.software.brand + QLatin1Char(' ') + device.software.platform;
}

RegisterNewDevicePage::RegisterNewDevicePage(IWorkArea& work, QWidget* area, RegistrationRoads roads,
                                             const ControllerPeers& managers)
    : m_work(work), m_area(area), m_roads(std::move(roads)), m_peers(managers) {}

IDeviceManager* RegisterNewDevicePage::devices() const {
    return m_peers.filled(ControllerPeers::Devices).devices;
}

void RegisterNewDevicePage::open() {
    // The warning names the device as the account server calls its type.
    if (devices())
        queryDeviceDisplayNames(*devices());
    m_work.setHeaderTitle(
        pageText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1430||Register New Device")));
    // Without a device manager no match can be known, and the registration dialog opens without a
    // warning.
    if (devices() && !devices()->getMatchingRegistrations().isEmpty())
        showDeviceAlreadyRegisteredWarning();
    else
        showDeviceRegistrationView();
}

void RegisterNewDevicePage::showDeviceAlreadyRegisteredWarning() {
    // As its Qt parent, the area owns the warning and deletes it with its other children.
    auto* warning = new GeneralConfirmationView(m_area);
    const QString typeName = devices() ? deviceTypeName(devices()->getCurrentDevice()) : QString();
    // The names come from the device or the server into a page that shows rich text.
    const QString text =
        filledText(pageText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager",
                                              "1769||A device of the same type ([DeviceType]) is "
                                              "already registered. Do you really want to "
                                              "register a new device of this type?")),
                   {{QStringLiteral("[DeviceType]"), typeName}}, TextForm::Markup);
    warning->showInformationMessage(text);
    warning->showNextButton(
        pageText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1473||Next")));
    warning->setReturnButtonText(
        pageText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1523||Cancel")));
    // With the warning as context object, both connections end when it is destroyed. The lambdas
    // hold the page's `this`, so the page has to live as long as the warning can be clicked.
    QObject::connect(warning, &GeneralConfirmationView::nextSelected, warning,
                     [this]() { showDeviceRegistrationView(); });
    QObject::connect(warning, &GeneralConfirmationView::returnButtonClicked_signal, warning,
                     [this]() { m_work.returnToWelcomePage(); });
}

void RegisterNewDevicePage::showDeviceRegistrationView() {
    const boost::shared_ptr<RegisterNewDeviceController> controller =
        IDialogControllerFactory::registered()->createRegisterNewDeviceController();
    const int result = controller->ShowView();
    // None leaves the panel and the page as they are; any other result, a cancel included, takes
    // the roads below.
    if (result == ViewResultNone)
        return;
    // A road may be unset, and calling an empty std::function throws.
    if (m_roads.refreshDevice)
        m_roads.refreshDevice();
    if (m_roads.welcomeWithoutBanner)
        m_roads.welcomeWithoutBanner();
    if (result == ViewResultOk && devices()) {
        devices()->queryFtpUploadUrl();
        devices()->uploadFiles();
    }
}

// The lambdas keep a reference to the table, which therefore has to outlive the roads and the page
// that holds them.
RegistrationRoads registrationRoads(IMenuRoads& table) {
    RegistrationRoads roads;
    roads.refreshDevice = [&table]() { table.refreshDevice(); };
    roads.welcomeWithoutBanner = [&table]() { table.showWelcomePageWithoutBanner(); };
    return roads;
}

std::unique_ptr<IFeaturePage> RegisterNewDevicePage::make(IWorkArea& work, const PageViews& views, IMenuRoads& table) {
    return std::make_unique<RegisterNewDevicePage>(work, views.workArea, registrationRoads(table));
}

} // namespace ZorivanLorix

/*
 * Opens the device's manual in the browser: open() puts the welcome title in the header, asks the
 * device manager for the manual's address and hands it to LinkOpener. No view is held, so reset()
 * has nothing to undo.
 */
#include "gui/controllers/manual/ManualPage.h"

#include <QCoreApplication>

#include "gui/controllers/PageViews.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/IMenuRoads.h"
#include "gui/core/IWorkArea.h"
#include "gui/errors/LinkOpener.h"

namespace ZorivanLorix {

ManualPage::ManualPage(IWorkArea& work, const ControllerPeers& managers) : m_work(work), m_peers(managers) {}

void ManualPage::open() {
    // The window stays on the welcome page while the browser shows the manual.
    m_work.setHeaderTitle(
        pageText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1313||Welcome")));
    IDeviceManager* devices = m_peers.filled(ControllerPeers::Devices).devices;
    // A missing device manager and a device without a manual address both end as an empty string,
    // and then no link is opened.
    const QString address = devices ? devices->getManualUrl() : QString();
    if (!address.isEmpty())
        LinkOpener::open(address);
}

std::unique_ptr<IFeaturePage> ManualPage::make(IWorkArea& work, const PageViews&, IMenuRoads&) {
    return std::make_unique<ManualPage>(work);
}

} // namespace ZorivanLorix

/*
 * Opens the contacts import: it sets the page title, runs one whole import to its end and goes
 * back to the welcome page when the user has left it.
 */
#include "gui/contacts/ContactsPage.h"

#include <QCoreApplication>

#include "gui/contacts/SyncController.h"
#include "gui/controllers/dialogs/DialogControllerFactory.h"
#include "gui/controllers/PageViews.h"
#include "gui/core/IMenuRoads.h"
#include "gui/core/IWorkArea.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

namespace {
int runOneImport() {
    // The local pointer keeps the controller alive for the whole modal run.
    const boost::shared_ptr<SyncController> controller =
        DialogControllerFactory::instance()->createSyncController();
    return controller->run();
}
} // namespace

ContactsPage::ContactsPage(IWorkArea& work, RunImport runImport)
    : m_work(work), m_runImport(runImport ? std::move(runImport) : RunImport(&runOneImport)) {}

void ContactsPage::open() {
    m_work.setHeaderTitle(
        pageText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1797||Import Contacts")));
    const int result = m_runImport();
    // ViewResultNone, for one, is left out, so after it the shell stays where the run ended.
    if (result == ViewResultCancel || result == ViewResultNext)
        m_work.returnToWelcomePage();
}

std::unique_ptr<IFeaturePage> ContactsPage::make(IWorkArea& work, const PageViews&, IMenuRoads&) {
    return std::make_unique<ContactsPage>(work);
}

} // namespace ZorivanLorix

#include "gui/contacts/ContactsPage.h"

#include <QCoreApplication>

#include "gui/contacts/SyncController.h"
#include "gui/controllers/DialogControllerFactory.h"
#include "gui/core/IWorkArea.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

namespace {
int runOneImport() {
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
    if (result == ViewResultCancel || result == ViewResultNext)
        m_work.returnToWelcomePage();
}

} // namespace ZorivanLorix

// The factories' products of the contacts import: they are made here, with the wizard, because the
// wizard's library is built on the controllers' one.
#include "gui/contacts/SyncApplicationsList.h"
#include "gui/contacts/SyncConfirmationView.h"
#include "gui/contacts/SyncController.h"
#include "gui/controllers/dialogs/DialogControllerFactory.h"
#include "gui/controllers/ViewFactory.h"

namespace ZorivanLorix {

boost::shared_ptr<IView> ViewFactory::createSyncApplicationsList() {
    return shareView(new SyncApplicationsList(workArea()));
}

boost::shared_ptr<IView> ViewFactory::createSyncConfirmationView() {
    return shareView(new SyncConfirmationView(workArea()));
}

boost::shared_ptr<SyncController> DialogControllerFactory::createSyncController() {
    ViewFactory* views = ViewFactory::instance();
    return boost::shared_ptr<SyncController>(
        new SyncController(views->createSyncApplicationsList(), views->createSyncConfirmationView()));
}

} // namespace ZorivanLorix

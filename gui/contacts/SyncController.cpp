/*
 * Takes the user from the source list to the contacts written on the device. run() shows the list,
 * runImport() fetches the contacts and checks their number, and confirmAndTransfer() asks the
 * user, merges with the device's contacts and sends. Each step hands a ViewResult back, and Back
 * or Retry starts an earlier step again by a nested call. The source list's model carries the
 * choice and the counts between steps, while m_contacts holds the contacts. The transfer ends by
 * signal, so a local event loop waits for ShowFinishView and the result page's button.
 */
#include "gui/contacts/SyncController.h"

#include <QCoreApplication>

#include "gui/backend/Command.h"
#include "gui/contacts/models/ContactsMerger.h"
#include "gui/contacts/models/IContactImporter.h"
#include "gui/contacts/models/ImportersFactory.h"
#include "gui/controllers/FlowSteps.h"
#include "gui/controllers/ViewFactory.h"
#include "gui/controllers/operation/OperationalInformationController.h"
#include "gui/core/GuiEventListner.h"
#include "gui/core/ICommandManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/common/OperationalInformationView.h"

namespace ZorivanLorix {

namespace {

const int kOperationImportContacts = 27;
const int kHintLimit = 2000;
const int kContactLimit = 10000;

QString syncText(const char* text) {
    return QCoreApplication::translate("ZorivanLorix::SyncController", text);
}

} // namespace

// Orders by the user's locale, while sameContact compares names exactly; the sort serves to bring
// equal names together for removeNeighbourDuplicates.
bool contactNameLess(const boost::shared_ptr<ContactData>& a, const boost::shared_ptr<ContactData>& b) {
    return QString::localeAwareCompare(a->getName(), b->getName()) < 0;
}

// Two entries are one contact only if every field listed here matches exactly: the same name with
// another mobile number stays a second contact.
bool sameContact(const boost::shared_ptr<ContactData>& a, const boost::shared_ptr<ContactData>& b) {
    return a->getName() == b->getName() && a->getCompany() == b->getCompany() &&
           a->getCountryCode() == b->getCountryCode() && a->getCityName() == b->getCityName() &&
           a->getCityPostal() == b->getCityPostal() && a->getStreetName() == b->getStreetName() &&
           a->getHouseNumber() == b->getHouseNumber() && a->getHomeTelephone() == b->getHomeTelephone() &&
           a->getHome2Telephone() == b->getHome2Telephone() &&
           a->getBusinessTelephone() == b->getBusinessTelephone() &&
           a->getBusiness2Telephone() == b->getBusiness2Telephone() &&
           a->getMobileTelephone() == b->getMobileTelephone();
}

SyncController::SyncController(boost::shared_ptr<IView> sourceList, boost::shared_ptr<IView> confirmation,
                               QObject* parent, const Peers& peers)
    : QObject(parent), m_sourceList(sourceList), m_confirmation(confirmation),
      m_contacts(new std::list<boost::shared_ptr<ContactData>>),
      m_resultPage(
          new OperationalInformationController(peers.workArea ? peers.workArea : ViewFactory::workArea())),
      m_transferLoop(new QEventLoop), m_peers(peers) {
    // Peers the caller left out are filled in here, so the code below uses them without a null
    // check.
    m_peers.managers = peers.managers.filled(ControllerPeers::Commands | ControllerPeers::Progress);
    if (!m_peers.createImporter)
        m_peers.createImporter = [](int id) { return ImportersFactory::instance()->createImporter(id); };
    if (!m_peers.backendBusy)
        m_peers.backendBusy = [] { return Command::isBackendBusy(); };
    EventListenerHolder::instance()->getEventFilter()->attach(this);
    m_sourceList->setModel(ImportersFactory::instance()->getModel());
}

SyncController::~SyncController() {
    EventListenerHolder::instance()->getEventFilter()->detach(this);
    m_importedCount = m_deviceCount = m_finalCount = 0;
    m_contacts.reset();
    m_sourceList.reset();
    m_confirmation.reset();
    delete m_transferLoop;
    // One page per run: it leaves the work area with its run, so pages do not pile up there.
    if (OperationalInformationView* page = m_resultPage->view())
        page->deleteLater();
}

// Both pages are told to abort, so it need not be known which of them is open.
void SyncController::update() {
    m_confirmation->abort();
    m_sourceList->abort();
}

int SyncController::run() {
    const int result = m_sourceList->showModal();
    if (result == ViewResultNext)
        return runImport();
    return result == ViewResultCancel ? ViewResultCancel : ViewResultNone;
}

int SyncController::runImport() {
    m_importedCount = m_deviceCount = m_finalCount = 0;
    const boost::shared_ptr<SyncDataModel> model =
        boost::static_pointer_cast<SyncDataModel>(m_sourceList->getModel());
    int resultCode = ViewResultNone;
    if (!fetchContacts(model, resultCode)) {
        // Retry keeps the source and account in the model and fetches again; Back lets the user
        // choose anew. Other answers end the run with ViewResultNone, as does a source without an
        // importer, which leaves resultCode untouched.
        if (resultCode == ViewResultRetry)
            return runImport();
        if (resultCode == ViewResultBack)
            return run();
        return ViewResultNone;
    }
    QString limit;
    // The larger limit is tested first, since a count above it is above both: 2000 contacts pass
    // unasked, 2001 to 10000 raise CG2024, and 10001 raise CG2025.
    if (model->validCount > kContactLimit)
        limit = QStringLiteral("CG2025");
    else if (model->validCount > kHintLimit)
        limit = QStringLiteral("CG2024");
    if (!limit.isEmpty()) {
        const int answer = handleException(createApplicationException(limit, false));
        if (answer == ViewResultBack)
            return run();
        if (answer == ViewResultCancel || answer == ViewResultNone)
            return answer;
    }
    return confirmAndTransfer(model);
}

bool SyncController::fetchContacts(const boost::shared_ptr<SyncDataModel>& model, int& resultCode) {
    const boost::shared_ptr<IContactImporter> importer = m_peers.createImporter(model->selectedApplication);
    if (!importer)
        return false;
    // The wait covers startImport alone. It ends before the result is read, because reading may
    // raise an import error whose message needs an answer.
    m_peers.managers.progress->startNetworkOperation();
    importer->startImport(model);
    m_peers.managers.progress->runNetworkOperationFinish();
    return readImportResult(*importer, model, resultCode);
}

bool SyncController::readImportResult(IContactImporter& importer,
                                      const boost::shared_ptr<SyncDataModel>& model, int& resultCode) {
    // A failed import shows up here as an exception from the getters. The answer to its message
    // becomes resultCode, from which runImport tells Retry from Back.
    try {
        m_contacts = importer.getContacts();
        model->validCount = importer.getValidCount();
        model->invalidCount = importer.getInvalidCount();
        model->totalCount = model->validCount + model->invalidCount;
        model->userName = importer.getUserName();
        return true;
    } catch (const boost::shared_ptr<ApplicationException>& error) {
        resultCode = handleException(error);
        return false;
    }
}

// unique() drops an entry only when it equals the one just before it, so A, A, B, A becomes A, B,
// A. The list's order therefore decides what is found.
void SyncController::removeNeighbourDuplicates() {
    m_contacts->unique(&sameContact);
}

int SyncController::confirmAndTransfer(const boost::shared_ptr<SyncDataModel>& model) {
    m_confirmation->setModel(model);
    const int result = m_confirmation->showModal();
    if (result == ViewResultNext) {
        ContactsMerger merger(m_peers.managers);
        removeNeighbourDuplicates();
        // Counted before the merge, which gets this same list; sendContacts counts it again
        // afterwards for the final total.
        m_importedCount = static_cast<std::uint32_t>(m_contacts->size());
        int resultCode = ViewResultNext;
        if (!merger.merge(m_contacts, &resultCode))
            return resultCode == ViewResultCancel ? ViewResultCancel : ViewResultNone;
        m_deviceCount = static_cast<std::uint32_t>(merger.deviceContactCount());
        // A close kept while the device's contacts were read is settled before anything is written: one
        // that ends the program writes nothing to the device, as after the confirmation's Cancel.
        if (closeStopsFlow(*m_peers.managers.progress, "the contacts import"))
            return ViewResultNone;
        if (!sendContacts(resultCode)) {
            if (resultCode == ViewResultBack)
                return run();
            return resultCode == ViewResultCancel ? ViewResultCancel : ViewResultNone;
        }
        m_transferResult = ViewResultNext;
        // Blocks here while still handling events, until the result page's button or a failed
        // status check quits the loop.
        m_transferLoop->exec();
        return m_transferResult;
    }
    if (result == ViewResultBack) {
        // Next on the list fetches anew, as the source or account may have changed.
        const int again = m_sourceList->showModal();
        if (again == ViewResultNext)
            return runImport();
        return again == ViewResultCancel ? ViewResultCancel : ViewResultNone;
    }
    return result == ViewResultCancel ? ViewResultCancel : ViewResultNone;
}

bool SyncController::sendContacts(int& resultCode) {
    // Sorting comes first so that entries of the same name are neighbours when duplicates are
    // dropped; the count comes last, so it is the number really sent.
    m_contacts->sort(&contactNameLess);
    removeNeighbourDuplicates();
    m_finalCount = static_cast<std::uint32_t>(m_contacts->size());
    // One refused flag serves both refusals: a busy back end ends the run at once, and a refusal of
    // an idle one is the document's size, which the user hears about (nothing is written then).
    if (m_peers.backendBusy()) {
        resultCode = ViewResultNone;
        return false;
    }
    m_peers.managers.commands->importContacts(m_contacts);
    // Checked before startOperation, so that a refused document starts no progress display and no
    // wait for a finish signal.
    if (m_peers.managers.commands->getStatus()) {
        resultCode = handleException(createApplicationException(QStringLiteral("CG2025"), false));
        return false;
    }
    m_peers.managers.progress->startOperation(kOperationImportContacts, QString());
    connect(m_peers.managers.progress, &IStatusProgress::operationFinish_signal, this,
            &SyncController::ShowFinishView);
    return true;
}

void SyncController::ShowFinishView() {
    // Taken off first, so that the finish of a later operation does not run this again;
    // sendContacts connects anew for each transfer.
    disconnect(m_peers.managers.progress, &IStatusProgress::operationFinish_signal, this,
               &SyncController::ShowFinishView);
    BackendStatusRecord status;
    try {
        // After a CliException the user gets its message, and the loop is left without a result
        // page.
        m_peers.managers.progress->checkBackendStatus(status);
    } catch (const boost::shared_ptr<CliException>& error) {
        handleException(error);
        m_transferLoop->quit();
        return;
    }
    connect(m_resultPage.get(), &OperationalInformationController::returnButton_clicked, m_transferLoop,
            &QEventLoop::quit, Qt::UniqueConnection);
    m_resultPage->setButtonText(syncText(QT_TRANSLATE_NOOP("ZorivanLorix::SyncController", "1774||Done")));
    // Device and imported contacts less the final total give the entries that fell together: 100
    // on the device, 20 imported and 115 sent count 5 as changed.
    const std::uint32_t changed = m_deviceCount + m_importedCount - m_finalCount;
    // The numbers go in after the translation, so a translated text must keep the bracketed names
    // as they are.
    const QString text =
        syncText(QT_TRANSLATE_NOOP("ZorivanLorix::SyncController",
                                   "1775||You have successfully transferred the selected contacts to your "
                                   "ZORIVAN device.")) +
        QStringLiteral("\n\n") +
        syncText(
            QT_TRANSLATE_NOOP("ZorivanLorix::SyncController",
                              "1807||Number of new contacts imported: [NEW CONTACTS NUMBER]\nNumber of "
                              "changes contacts: [CHANGED CONTACTS NUMBER]\nTotal number of contacts from "
                              "your ZORIVAN device: [TOTAL CONTACTS NUMBER]."))
            .replace(QStringLiteral("[NEW CONTACTS NUMBER]"), QString::number(m_importedCount))
            .replace(QStringLiteral("[CHANGED CONTACTS NUMBER]"), QString::number(changed))
            .replace(QStringLiteral("[TOTAL CONTACTS NUMBER]"), QString::number(m_finalCount));
    m_resultPage->setText(text);
    m_resultPage->ShowView();
}

} // namespace ZorivanLorix

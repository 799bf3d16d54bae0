#pragma once
// Runs one contacts import from start to end: the source list, the chosen source's importer, the
// limits on the number of contacts, the confirmation, the merge with the device's own contacts,
// IMPORT_CONTACTS and the result page. One controller serves one run.

#include <QEventLoop>
#include <QObject>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <functional>
#include <memory>

#include "gui/contacts/models/SyncDataModel.h"
#include "gui/controllers/ControllerPeers.h"
#include "gui/core/ContactData.h"
#include "gui/core/IObserver.h"
#include "gui/views/common/IView.h"

namespace ZorivanLorix {

class IContactImporter;
class OperationalInformationController;

bool contactNameLess(const boost::shared_ptr<ContactData>& a, const boost::shared_ptr<ContactData>& b);
bool sameContact(const boost::shared_ptr<ContactData>& a, const boost::shared_ptr<ContactData>& b);

// The seams of a run; empty parts are the program's own (the command manager and the progress monitor
// among the managers, the importers factory, the back end's busy flag, the work area that holds the result
// page).
struct SyncControllerPeers {
    ControllerPeers managers;
    QWidget* workArea = nullptr;
    std::function<boost::shared_ptr<IContactImporter>(int)> createImporter;
    std::function<bool()> backendBusy;
};

class SyncController : public QObject, public IObserver {
    Q_OBJECT
public:
    using Peers = SyncControllerPeers;

    SyncController(boost::shared_ptr<IView> sourceList, boost::shared_ptr<IView> confirmation,
                   QObject* parent = nullptr, const Peers& peers = Peers());
    ~SyncController() override;

    // 1 when the user cancelled, 3 when the contacts went to the device (or the run ended after the
    // transfer), 6 otherwise.
    int run();
    void update() override;

    std::uint32_t importedCount() const { return m_importedCount; }
    std::uint32_t deviceCount() const { return m_deviceCount; }
    std::uint32_t finalCount() const { return m_finalCount; }
    // The page that reports the end of the transfer.
    OperationalInformationController* resultPage() const { return m_resultPage.get(); }

public Q_SLOTS:
    void ShowFinishView();

private:
    int runImport();
    bool fetchContacts(const boost::shared_ptr<SyncDataModel>& model, int& resultCode);
    bool readImportResult(IContactImporter& importer, const boost::shared_ptr<SyncDataModel>& model,
                          int& resultCode);
    int confirmAndTransfer(const boost::shared_ptr<SyncDataModel>& model);
    // False when nothing was started (busy, or the document too large: `resultCode` then tells).
    bool sendContacts(int& resultCode);
    void removeNeighbourDuplicates();

    boost::shared_ptr<IView> m_sourceList;
    boost::shared_ptr<IView> m_confirmation;
    ContactPointerListPtr m_contacts;
    std::unique_ptr<OperationalInformationController> m_resultPage;
    QEventLoop* m_transferLoop;
    std::uint32_t m_importedCount = 0;
    std::uint32_t m_deviceCount = 0;
    std::uint32_t m_finalCount = 0;
    Peers m_peers;
    int m_transferResult = 3;
};

} // namespace ZorivanLorix

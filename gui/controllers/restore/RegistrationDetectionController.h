#pragma once
// The second step of the device-restore workflow: finds the registration of the signed-in account that
// the restore packages are asked for. It reads the account's registrations (after the device type's
// client information when the device's software is known), keeps the one whose identifiers match the
// device, registers the device when none does, lets the user pick a registration (step 2) and confirm
// device, drive and registration (step 3), then stores the registration and runs the next step.
// One server query is pending at a time; each answer slot disconnects itself before it acts.

#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

#include "gui/controllers/ControllerPeers.h"
#include "gui/controllers/restore/IController.h"
#include "gui/core/DeviceRecords.h"
#include "gui/core/ServerRecords.h"

class QWidget;

namespace ZorivanLorix {

class GeneralConfirmationView;
class IGuiLogger;
class ListSelectionView;
class MessageView;
class ValidationView;

class RegistrationDetectionController : public IController {
    Q_OBJECT
public:
    explicit RegistrationDetectionController(QWidget* parentWidget);
    ~RegistrationDetectionController() override;

    void run(const boost::shared_ptr<DeviceRestoreDataStorage>& storage) override;
    void setNext(IController* next) override;
    void hideAllViews() override;
    void abandonRun() override;

    // The two texts of a registration's deviceInfo: its region and feature codes ("EU 20") and the
    // product with the codes taken out ("QX7 Truck").
    struct ProductName {
        QString regionAndFeature;
        QString product;
    };
    static ProductName splitProductName(const QString& deviceInfo);
    // Keeps in `registrations` only the one that belongs to the device, when the device names itself;
    // false when it names itself and none belongs to it.
    static bool findMatchingRegistration(const GETINFORESPONSEFORDRIVE_T& device,
                                         QVector<RegistrationRecord>& registrations);
    // The device's line on the confirmation page.
    static QString deviceText(const GETINFORESPONSEFORDRIVE_T& device);
    // The title and the rich-text body of the no-registration message from its translation.
    static QPair<QString, QString> noRegistrationMessage(const QString& translation,
                                                         const QString& supportLink);
    // The link to the maker's support page, in the link colour.
    static QString supportLink();

    // Tests give their own managers; otherwise the first run fetches the program's.
    void setManagers(const ControllerPeers& managers);

    ListSelectionView* registrationView() const { return m_registrationView; }
    ListSelectionView* problemView() const { return m_problemView; }
    MessageView* messageView() const { return m_messageView; }
    ValidationView* confirmationView() const { return m_confirmationView; }
    GeneralConfirmationView* disconnectionView() const { return m_disconnectionView; }

public Q_SLOTS:
    void RetryRun();
    void SaveRegistrationList();
    void SetCurrentRegistration();
    void HideViews();
    void CancelAction();
    void CreateTemporaryRegistrationData(int index);
    void GetClientInfoFinishSlot();
    void SaveNewRegistration();
    void ShowValidationView();

private:
    void init();
    // Sends one query and waits for its answer in `slot`; a start the manager refused sends nothing,
    // and the user is taken back to the drive choice.
    template <class Start> void query(Start start, void (RegistrationDetectionController::*slot)());
    void endWait();
    void requestRegistrationList();
    void restrictToSoftwareStorage();
    void processRegistrationList(const QVector<RegistrationRecord>& received);
    void registerDevice();
    void showRegistrationList();
    void showNoRegistrationMessage();
    void showProblemList();
    QString buildProblemText() const;
    QString clientType() const;

    IController* m_next = nullptr;
    GETINFORESPONSEFORDRIVE_T* m_device = nullptr;
    // The query manager, the progress monitor and the settings store (which a test may leave null).
    ControllerPeers m_peers;
    QVector<RegistrationRecord> m_registrations;
    ListSelectionView* m_problemView = nullptr;
    ListSelectionView* m_registrationView = nullptr;
    std::unique_ptr<RegistrationRecord> m_chosenRegistration;
    boost::shared_ptr<DeviceRestoreDataStorage> m_storage;
    GeneralConfirmationView* m_disconnectionView = nullptr;
    ValidationView* m_confirmationView = nullptr;
    MessageView* m_messageView = nullptr;
    bool m_initialised = false;
    ProductName m_productName;
    bool m_appendDrfInfo = false;
    boost::shared_ptr<IGuiLogger> m_logger;
    QMetaObject::Connection m_pendingWait;
};

} // namespace ZorivanLorix

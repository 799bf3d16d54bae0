#pragma once
// The third step of the device-restore workflow: asks the account server for the restore packages of the
// chosen registration, lets the user choose the optional maps, shows the instructions (step 4), decides
// whether the back end validates the installed files, runs RESTORE_DEVICE (the device is emptied and the
// packages installed), reports the outcome to the server and shows the finish page (step 5). A failed
// restore is retried with the same packages once the drives are back, with newly fetched packages when
// the download server refused a package address, or from the introduction when a card is needed.

#include <QMap>
#include <QMetaObject>
#include <QString>
#include <QVector>
#include <memory>

#include "gui/controllers/ControllerPeers.h"
#include "gui/controllers/restore/IController.h"
#include "gui/core/DeviceRecords.h"
#include "gui/core/DownloadPackage.h"
#include "gui/core/ServerRecords.h"

class QWidget;

namespace ZorivanLorix {

class DrfPackagesSelectionController;
class GeneralConfirmationView;
class IWorkArea;
class IntegrityCheckPopUp;
class OperationalInformationController;

class DeviceRestoreController : public IController {
    Q_OBJECT
public:
    DeviceRestoreController(IWorkArea& work, QWidget* parentWidget, IntegrityCheckPopUp* popUp);
    ~DeviceRestoreController() override;

    void run(const boost::shared_ptr<DeviceRestoreDataStorage>& storage) override;
    void setNext(IController* next) override;
    void hideAllViews() override;
    void abandonRun() override;

    // Tests give their own, taken as they are; otherwise the first run takes the program's.
    void setManagers(const ControllerPeers& managers);

    // The pending-action document the back end keeps on the device while it restores.
    QString buildPendingAction() const;
    // The parameters of the package query for the registration and the device.
    static QMap<QString, QString> buildDrfQueryParameters(const RegistrationRecord& registration,
                                                          const GETINFORESPONSEFORDRIVE_T& device);
    // The required packages in list order, then the first package of each identifier in `ids`.
    static QVector<DownloadPackage_T> selectPackages(const QVector<DownloadPackage_T>& packages,
                                                     const QVector<QString>& ids);

    OperationalInformationController* instructionPage() const { return m_instructions.get(); }
    OperationalInformationController* finishPage() const { return m_finish.get(); }
    GeneralConfirmationView* reconnectView() const { return m_reconnectView.get(); }
    GeneralConfirmationView* disconnectionView() const { return m_disconnectionView; }
    DrfPackagesSelectionController* packageSelection() const { return m_packageSelection; }
    const QVector<DownloadPackage_T>& packages() const { return m_packages; }

Q_SIGNALS:
    // The user confirmed 1241 (a memory card is needed): the factory restore starts again.
    void RestartDrfWorkflow();
    // The finish page was closed: the restored device is ejected.
    void removeDevice_signal();

public Q_SLOTS:
    void ShowInstructions();
    void StartInstallation();
    void CheckIntegrityAndStartInstall();
    void FinishInstallation();
    void SaveDrfData();
    void InstallPackages();
    void HideViews();
    void InstallPackageFromRetry();
    void PreparePackagesForInstall(QVector<QString> ids);
    void ClientDRFNotification(int exitCode);

private Q_SLOTS:
    void finishPageClosed();

private:
    void init();
    void choosePackagesOrInstall();
    void installOrShowInstructions();
    // Whether the back end validates the installed files: from the settings and the size of the
    // packages, the user's answer only when the settings say "ask". False when the question was left
    // without an answer: then nothing may start.
    bool decideIntegrity();
    void updateSmallRestore();
    void showValidationFailed();
    void showValidationAborted();
    void showFinishPage(const QString& text, bool warning);
    void makeRestoredDeviceCurrent();
    QString stepText(int step) const;
    void disableAllButtons();
    void enableAllButtons();
    void endQueryWait();
    void endOperationWait();

    IController* m_next = nullptr;
    std::unique_ptr<OperationalInformationController> m_instructions;
    std::unique_ptr<OperationalInformationController> m_finish;
    RegistrationRecord* m_registration = nullptr;
    // The query, command and device managers, the progress monitor and the settings store.
    ControllerPeers m_peers;
    boost::shared_ptr<GeneralConfirmationView> m_reconnectView;
    GeneralConfirmationView* m_disconnectionView = nullptr;
    DrfPackagesSelectionController* m_packageSelection = nullptr;
    IWorkArea& m_work;
    IntegrityCheckPopUp* m_popUp;
    QVector<DownloadPackage_T> m_packages;
    boost::shared_ptr<DeviceRestoreDataStorage> m_storage;
    QString m_installNotes;
    QString m_releaseNotes;
    bool m_initialised = false;
    bool m_refetch = false;
    bool m_integrity = false;
    bool m_smallRestore = false;
    // The user's choice of optional packages, applied again to packages fetched anew.
    bool m_choiceMade = false;
    QVector<QString> m_chosenIds;
    QMetaObject::Connection m_pendingQuery;
    QMetaObject::Connection m_pendingOperation;
};

} // namespace ZorivanLorix

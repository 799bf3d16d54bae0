#pragma once
// The choice of the optional restore packages (the maps a user may leave out): shows them on a product
// group page, checks after every change of the choice whether the required packages and the chosen ones
// fit on the device (CHECK_SIZE_RESTORE_DEVICE), shows the fill level and the free or missing memory, and
// hands the identifiers of the packages to install back to the restore step.

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVector>

#include "gui/controllers/ControllerPeers.h"
#include "gui/controllers/download/DownloadStepRules.h"
#include "gui/core/DeviceRecords.h"
#include "gui/core/DownloadPackage.h"

class QWidget;

namespace ZorivanLorix {

class GroupSizeChecks;
class ProductGroupSelectionView;

class DrfPackagesSelectionController : public QObject {
    Q_OBJECT
public:
    explicit DrfPackagesSelectionController(QWidget* parentWidget);
    ~DrfPackagesSelectionController() override;

    // Tests give their own; otherwise the first showPackages takes the program's for those left null.
    void setManagers(const ControllerPeers& managers);

    // Shows one row per optional package of `packages` for the device; the first size check follows.
    void showPackages(const QVector<DownloadPackage_T>& packages, const GETINFORESPONSEFORDRIVE_T* device);
    void HideViews();
    // Cuts the wait for a running size check.
    void abandonCheck();

    ProductGroupSelectionView* view() const { return m_view; }

Q_SIGNALS:
    void SelectionFinished(QVector<QString> ids);
    void cancelSelected();
    void backSelected();

public Q_SLOTS:
    void SendCheckSizeCommand(QString itemId, QVector<QString> packageNames);
    void SaveCheckSizeResult();
    void EmitSelectionFinishedSignal(QString itemId, QVector<QString> ids);

private:
    void init();
    // Reads the answer of the check; throws the back end's failure.
    void readCheckSizeResult();
    void checkBackendStatus();
    void endWait();

    // The progress monitor, the command manager and the settings store.
    ControllerPeers m_peers;
    ProductGroupSelectionView* m_view = nullptr;
    GroupSizeChecks* m_sizeChecks = nullptr;
    QVector<DownloadPackage_T> m_packages;
    QWidget* m_parentWidget;
    bool m_initialised = false;
    CheckSizeAnswer m_result;
    GETINFORESPONSEFORDRIVE_T m_device;
    QMetaObject::Connection m_pendingCheck;
};

} // namespace ZorivanLorix

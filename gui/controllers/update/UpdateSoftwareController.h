#pragma once
// The update of the connected device's own software: the offer with the installed and the offered
// version, the release notes of the update (when there are any) on a selected-download page of its own,
// the installation by the device manager, and the finish page with the outcome. Leaving the finish page
// enables the window again and removes the device safely (the owner connects return_clicked).

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include "gui/controllers/ControllerPeers.h"
#include "gui/core/FilledText.h"

namespace ZorivanLorix {

class IDeviceManager;
class IWorkArea;
class OperationalInformationController;
class SelectDownloadView;
class UpdateSoftwareView;

class UpdateSoftwareController : public QObject {
    Q_OBJECT
public:
    // The finish page holds the work area's controls until its Return.
    explicit UpdateSoftwareController(IWorkArea& work, QObject* parent = nullptr);
    ~UpdateSoftwareController() override;

    // The offer, the shared finish page and the release-notes page; the device manager is the
    // registered one unless another is given.
    void init(UpdateSoftwareView* offer, OperationalInformationController* finishPage,
              SelectDownloadView* releaseNotesPage, const ControllerPeers& managers = {});

Q_SIGNALS:
    void return_clicked();
    void softwareUpdateFinished();

public Q_SLOTS:
    void ShowView();
    void HideView();
    void ShowCompleteInstallationMessage();
    void ShowInstallNotes();
    void ShowFinishScreenWithIntegrityError(QString packageName);
    void ShowFinishScreenWithCancelIntegrityCheck();

private:
    // The page with `message`, its placeholders filled with `values` (in the log as they were given).
    void showFinishPage(const QString& message, bool warning, const QList<TextValue>& values = {});
    void disconnectFinishReturn();
    // The one given to init, else the registered one at the moment it is asked for.
    IDeviceManager* devices() const;

    IWorkArea& m_work;
    QPointer<UpdateSoftwareView> m_offer;
    ControllerPeers m_peers;
    OperationalInformationController* m_finishPage = nullptr;
    QPointer<SelectDownloadView> m_releaseNotesPage;
    QMetaObject::Connection m_finishReturn;
    QMetaObject::Connection m_finishReturnFinished;
};

} // namespace ZorivanLorix

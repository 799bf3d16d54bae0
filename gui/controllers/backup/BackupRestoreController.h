#pragma once
// The backup feature: reads the backups kept on the PC, shows the connected device's one (or the offer
// to create it, or every backup when no device with software is connected) and creates, updates,
// restores and deletes backups through the back end. After a creation, update or restore it reports the
// outcome to the account server before it tells the user; a retried one first makes sure the device
// is connected again.

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>
#include <boost/shared_ptr.hpp>
#include <functional>

#include "gui/backend/BackendAnswerCopy.h"
#include "gui/controllers/ControllerPeers.h"
#include "gui/controllers/backup/BackupInfo.h"

class QWidget;

namespace ZorivanLorix {

class BackupManagerView;
class CreateBackupView;
class GeneralConfirmationView;
class IQuestionView;
class IWaitView;

class BackupRestoreController : public QObject {
    Q_OBJECT
public:
    using HeaderTitleSetter = std::function<void(const QString&)>;

    // The overview and the create page are the shell's; the retry messages are made in parent.
    BackupRestoreController(QWidget* parent, BackupManagerView* overview, CreateBackupView* createPage);
    ~BackupRestoreController() override;
    // A missing question or wait view ends the program (CG2008).
    void init(IQuestionView* deleteQuestion, IQuestionView* restoreQuestion, IQuestionView* updateQuestion,
              IWaitView* waitView, GeneralConfirmationView* messageView);
    void init(IQuestionView* deleteQuestion, IQuestionView* restoreQuestion, IQuestionView* updateQuestion,
              IWaitView* waitView, GeneralConfirmationView* messageView, const ControllerPeers& given);
    // How a creation from the download flow clears the window's header title.
    void setHeaderTitleSetter(HeaderTitleSetter setter) { m_setHeaderTitle = std::move(setter); }

    void requestBackups(bool fromDownload);
    void HideViews();

    const QVector<BackupInfo>& backups() const { return m_backups; }
    GeneralConfirmationView* createRetryView() const { return m_createRetryView.get(); }
    GeneralConfirmationView* restoreRetryView() const { return m_restoreRetryView.get(); }
    // The pending-action document of a restore of name.
    QString buildRestorePendingAction(const QString& name);

Q_SIGNALS:
    void showWelcomeWidget_signal();
    void factoryRestoreSelected();
    void retrySelected();

public Q_SLOTS:
    void getBackupsFinish_slot(int exitCode);
    void callCreateBackup_slot(QString name);
    void createBackupFinish_slot();
    void notifyBackupFinish(int exitCode);
    void callRestoreBackup_slot(QString name);
    void restoreBackupFinish_slot();
    void notifyRestoreFinish(int exitCode);
    void callDeleteBackup_slot(QString name);
    void deleteBackupFinish_slot(int exitCode);
    void callUpdateBackup_slot(QString name);
    void createBackupRetrySlot();
    void restoreBackupRetrySlot();

private Q_SLOTS:
    void startListing();

private:
    // Copies the list the back end answered out of the segment, a part per turn, for showBackupList.
    void copyBackupList();
    void readBackupList(const QByteArray& answer);
    // Reads the list the back end answered and shows it (or what stands for it).
    void showBackupList(const QByteArray& answer);
    bool checkBackendResult(int& choice);
    void showCreateBackupForDownload();
    void showOverview();
    // Starts the command's run (when the command was not refused) with the finish slot connected.
    template <class Slot>
    bool followOperation(bool started, int operation, const QString& waitText, Slot slot);
    // Reports the outcome to the server; finish runs on its answer, or at once when it cannot go out.
    void notifyOutcome(const QString& eventKey, bool restore, void (BackupRestoreController::*finish)());
    bool deviceIsBack(bool restore);
    void askForReconnection(GeneralConfirmationView* view);

    bool m_updateFlag = false;
    // The settings store, the command, device and query managers and the progress monitor; init takes the
    // program's own for those the caller left null.
    ControllerPeers m_peers;
    BackupManagerView* m_backupManagerView = nullptr;
    CreateBackupView* m_createBackupView = nullptr;
    IWaitView* m_waitView = nullptr;
    QVector<BackupInfo> m_backups;
    IQuestionView* m_deleteQuestion = nullptr;
    IQuestionView* m_restoreQuestion = nullptr;
    IQuestionView* m_updateQuestion = nullptr;
    GeneralConfirmationView* m_messageView = nullptr;
    boost::shared_ptr<GeneralConfirmationView> m_createRetryView;
    boost::shared_ptr<GeneralConfirmationView> m_restoreRetryView;
    bool m_fromDownload = false;
    // Reads the back end's list in the turn after the monitor's end.
    QTimer m_listReading;
    BackendAnswerCopy m_listCopy;
    QString m_currentBackupName;
    HeaderTitleSetter m_setHeaderTitle;
};

} // namespace ZorivanLorix

#pragma once
// Doubles of the contacts import's peers: a command manager that records GET_CONTACTS and
// IMPORT_CONTACTS (and can refuse them), and a progress monitor that ends every followed operation at
// the next turn of the event loop with the status a test gives it (or the failure it names).

#include <QList>
#include <QStringList>
#include <QTimer>

#include "gui/core/ICommandManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/errors/Exceptions.h"

namespace ZorivanLorix {

class ContactsCommandsDouble : public ICommandManager {
public:
    QStringList requests;
    bool refuse = false;
    // Commands refused even when `refuse` is off.
    QStringList refusedCommands;
    // The names of the contacts of every IMPORT_CONTACTS, in list order.
    QList<QStringList> imported;

    bool init() override { return true; }
    bool isLastCommandOk() override { return true; }
    bool getInfo(bool) override { return record("GET_INFO"); }
    bool getBackups() override { return record("GET_BACKUPS"); }
    bool makeBackup(QString) override { return record("MAKE_BACKUP"); }
    bool restoreBackup(QString, QString) override { return record("RESTORE_BACKUP"); }
    bool deleteBackup(QString) override { return record("DELETE_BACKUP"); }
    bool uninstallPackage(CONTENT_T, QString) override { return record("UNINSTALL_PACKAGE"); }
    bool checkSize(QVector<DownloadPackage_T>&) override { return record("CHECK_SIZE"); }
    bool installPackage(QVector<DownloadPackage_T>&, bool, bool, QString) override {
        return record("INSTALL_PACKAGE");
    }
    bool getKmlFiles() override { return record("GET_KML_FILES"); }
    bool importKmlFile(QString, bool) override { return record("IMPORT_KML_FILE"); }
    bool deleteKmlFile(QString) override { return record("DELETE_KML_FILE"); }
    bool exportKmlFile(QString, QString) override { return record("EXPORT_KML_FILE"); }
    bool installLorix(DownloadPackage_T&) override { return record("INSTALL_LORIX"); }
    bool moveTempFolder(QString, QString) override { return record("MOVE_TEMP_FOLDER"); }
    bool moveBackupFolder(QString, QString) override { return record("MOVE_BACKUP_FOLDER"); }
    bool uploadFiles(QString) override { return record("UPLOAD_FILES"); }
    bool removeDevice() override { return record("REMOVE_DEVICE"); }
    bool getFiles() override { return record("GET_FILES"); }
    bool deleteFiles(QString) override { return record("DELETE_FILES"); }
    bool exportFiles(QString, QString) override { return record("EXPORT_FILES"); }
    bool importFiles(QString, bool) override { return record("IMPORT_FILES"); }
    bool addFile(QString, QString) override { return record("ADD_FILE"); }
    bool restoreDevice(QVector<DownloadPackage_T>&, GETINFORESPONSEFORDRIVE_T, bool, QString) override {
        return record("RESTORE_DEVICE");
    }
    bool checkSizeRestoreDevice(QVector<DownloadPackage_T>&, GETINFORESPONSEFORDRIVE_T) override {
        return record("CHECK_SIZE_RESTORE_DEVICE");
    }
    bool importContacts(ContactPointerListPtr contacts) override {
        QStringList names;
        for (const auto& contact : *contacts)
            names << contact->getName();
        imported << names;
        return record("IMPORT_CONTACTS");
    }
    bool getContacts() override { return record("GET_CONTACTS"); }
    bool getStatus() override { return m_refused; }
    void setStatus(bool refused) override { m_refused = refused; }

private:
    bool record(const char* name) {
        requests << QLatin1String(name);
        m_refused = refuse || refusedCommands.contains(QLatin1String(name));
        return !m_refused;
    }
    bool m_refused = false;
};

class ContactsMonitorDouble : public IStatusProgress {
public:
    QList<int> operations;
    int networkStarts = 0;
    int networkEnds = 0;
    // The final status of the next followed operations, one each, then `status`.
    QList<BackendStatusRecord> statuses;
    BackendStatusRecord status;
    // A failure code: the status check of that operation raises it (once).
    QString failure;

    ContactsMonitorDouble() { registerInstance(this); }
    ~ContactsMonitorDouble() override { registerInstance(nullptr); }

    void startOperation(int type, QString) override {
        operations << type;
        m_current = statuses.isEmpty() ? status : statuses.takeFirst();
        QTimer::singleShot(0, this, [this] { Q_EMIT operationFinish_signal(m_current.exitCode); });
    }
    void startNetworkOperation() override { ++networkStarts; }
    void runNetworkOperationFinish() override { ++networkEnds; }
    // Set: a busy state runs (a close of the program asked for now is kept for its end).
    bool networkRunning = false;
    bool isNetworkOperationRunning() override { return networkRunning; }
    void getBackendStatus(BackendStatusRecord& out) override { out = m_current; }
    void checkBackendStatus(BackendStatusRecord& out) override {
        out = m_current;
        if (!failure.isEmpty()) {
            const QString code = failure;
            failure.clear();
            throw boost::shared_ptr<CliException>(new CliException(code));
        }
    }

private:
    BackendStatusRecord m_current;
};

} // namespace ZorivanLorix

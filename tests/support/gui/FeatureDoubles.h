#pragma once
// Doubles for the feature controllers' peers: a command manager that records each command it is asked
// to start (and can refuse them all, as when another back-end run is going), a progress monitor whose
// final statuses a test scripts, and an account whose sign-in the test sets.
#include <QList>
#include <QPair>
#include <QStringList>

#include "gui/core/IAccountManager.h"
#include "gui/core/ICommandManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/errors/Exceptions.h"

namespace ZorivanLorix {

class CommandManagerDouble : public ICommandManager {
public:
    QStringList calls;
    QString pendingAction; // the last pending-action document handed over
    // What the last size check and installation were given.
    QVector<DownloadPackage_T> checkedPackages;
    QVector<DownloadPackage_T> installedPackages;
    bool installFlag = false;
    bool installCheckHash = false;
    bool refuse = false;

    bool init() override { return true; }
    bool isLastCommandOk() override { return true; }
    bool getInfo(bool) override { return record(QStringLiteral("getInfo")); }
    bool getBackups() override { return record(QStringLiteral("getBackups")); }
    bool makeBackup(QString name) override { return record(QStringLiteral("makeBackup ") + name); }
    bool restoreBackup(QString name, QString action) override {
        pendingAction = action;
        return record(QStringLiteral("restoreBackup ") + name);
    }
    bool deleteBackup(QString name) override { return record(QStringLiteral("deleteBackup ") + name); }
    bool uninstallPackage(CONTENT_T content, QString action) override {
        pendingAction = action;
        return record(
            QStringLiteral("uninstall %1/%2/%3").arg(content.company, content.name, content.version));
    }
    bool checkSize(QVector<DownloadPackage_T>& packages) override {
        checkedPackages = packages;
        return record(QStringLiteral("checkSize"));
    }
    bool installPackage(QVector<DownloadPackage_T>& packages, bool flag, bool checkHashFile,
                        QString action) override {
        installedPackages = packages;
        installFlag = flag;
        installCheckHash = checkHashFile;
        pendingAction = action;
        return record(QStringLiteral("installPackage"));
    }
    bool getKmlFiles() override { return record(QStringLiteral("getKmlFiles")); }
    bool importKmlFile(QString path, bool overwrite) override {
        return record(QStringLiteral("importKmlFile %1 %2").arg(path, overwrite ? "overwrite" : "keep"));
    }
    bool deleteKmlFile(QString name) override { return record(QStringLiteral("deleteKmlFile ") + name); }
    bool exportKmlFile(QString name, QString folder) override {
        return record(QStringLiteral("exportKmlFile %1 to %2").arg(name, folder));
    }
    bool installLorix(DownloadPackage_T&) override { return record(QStringLiteral("installLorix")); }
    bool moveTempFolder(QString, QString) override { return record(QStringLiteral("moveTempFolder")); }
    bool moveBackupFolder(QString, QString) override { return record(QStringLiteral("moveBackupFolder")); }
    bool uploadFiles(QString) override { return record(QStringLiteral("uploadFiles")); }
    bool removeDevice() override { return record(QStringLiteral("removeDevice")); }
    bool getFiles() override { return record(QStringLiteral("getFiles")); }
    bool deleteFiles(QString name) override { return record(QStringLiteral("deleteFiles ") + name); }
    bool exportFiles(QString, QString) override { return record(QStringLiteral("exportFiles")); }
    bool importFiles(QString path, bool overwrite) override {
        return record(QStringLiteral("importFiles %1 %2").arg(path, overwrite ? "overwrite" : "keep"));
    }
    bool addFile(QString file, QString target) override {
        return record(QStringLiteral("addFile %1 as %2").arg(file, target));
    }
    bool restoreDevice(QVector<DownloadPackage_T>&, GETINFORESPONSEFORDRIVE_T, bool, QString) override {
        return record(QStringLiteral("restoreDevice"));
    }
    bool checkSizeRestoreDevice(QVector<DownloadPackage_T>&, GETINFORESPONSEFORDRIVE_T) override {
        return record(QStringLiteral("checkSizeRestoreDevice"));
    }
    bool importContacts(ContactPointerListPtr) override { return record(QStringLiteral("importContacts")); }
    bool getContacts() override { return record(QStringLiteral("getContacts")); }
    bool getStatus() override { return m_refused; }
    void setStatus(bool refused) override { m_refused = refused; }

private:
    bool record(const QString& call) {
        m_refused = refuse;
        if (refuse)
            return false;
        calls << call;
        return true;
    }
    bool m_refused = false;
};

// Every followed operation is recorded with its wait text; each final status check takes the next of
// `outcomes` (success once they are used up). A failure throws the back end's "CB" error as the real
// monitor does, with the final status in the code.
class FeatureProgressDouble : public IStatusProgress {
public:
    struct Outcome {
        int stat;
        int exitCode;
        int previous = 0; // the status before the final one (17: the installed files were checked)
    };
    QList<QPair<int, QString>> operations;
    QList<Outcome> outcomes;
    BackendStatusRecord last; // what getBackendStatus hands out
    int networkStarts = 0;
    int networkEnds = 0;

    // Set: the busy state follows the calls as the monitor's does (a server wait or an operation begins
    // it, their end ends it and says so, unless the operation's own flow began another meanwhile).
    bool followsBusyState = false;

    FeatureProgressDouble() { last.exitCode = 1010; }
    void startOperation(int type, QString text) override {
        operations.append({type, text});
        if (followsBusyState)
            networkRunning = true;
    }
    void startNetworkOperation() override {
        ++networkStarts;
        if (followsBusyState)
            networkRunning = true;
    }
    void runNetworkOperationFinish() override {
        ++networkEnds;
        if (followsBusyState)
            endBusyState();
    }
    void getBackendStatus(BackendStatusRecord& out) override { out = last; }
    bool networkRunning = false; // a server query runs
    bool isNetworkOperationRunning() override { return networkRunning; }
    // The end of the busy state (a server query's, a back-end operation's), as the monitor ends it.
    void endBusyState() {
        networkRunning = false;
        Q_EMIT busyEnded_signal();
    }
    void checkBackendStatus(BackendStatusRecord& out) override {
        const Outcome outcome = outcomes.isEmpty() ? Outcome{0, 1010} : outcomes.takeFirst();
        last.stat = outcome.stat;
        last.exitCode = outcome.exitCode;
        last.previousStat = outcome.previous;
        out = last;
        if (outcome.stat == 7 || outcome.stat == 8 || outcome.stat == 10 || outcome.stat == 16 ||
            outcome.stat == -1) {
            boost::shared_ptr<ErrorCode> code = makeErrorCode(QStringLiteral("CB%1").arg(outcome.exitCode));
            code->finalStatus = outcome.stat;
            code->previousStatus = outcome.previous;
            throw boost::shared_ptr<CliException>(new CliException(code));
        }
    }
    // Ends the followed operation as the monitor does: the last status is the final one from here on.
    void finish() {
        const Outcome outcome = outcomes.isEmpty() ? Outcome{0, 1010} : outcomes.first();
        last.stat = outcome.stat;
        last.exitCode = outcome.exitCode;
        last.previousStat = outcome.previous;
        if (followsBusyState)
            networkRunning = false;
        Q_EMIT operationFinish_signal(outcome.exitCode);
        if (followsBusyState && !networkRunning)
            Q_EMIT busyEnded_signal();
    }
};

class SignInDouble : public IAccountManager {
public:
    bool loggedIn = false;
    bool init() override { return true; }
    int login(QString, QString, bool) override { return 0; }
    bool logout() override { return true; }
    bool isLoggedIn() override { return loggedIn; }
    bool getEmail(QString&) override { return false; }
    bool getPassword(QString&) override { return false; }
};

} // namespace ZorivanLorix

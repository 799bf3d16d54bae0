/*
 * Gives tests of the restore step scripted peers in place of the server, the command manager and
 * the progress monitor. A test sets an answer or a list of failure codes, runs the step, then
 * compares what the doubles recorded. The two command overrides let their base double accept or
 * refuse the call first and record accepted calls only. The progress double starts nothing by
 * itself: the operation stays open until the test calls finish, which stores the final status and
 * then emits the signal the step listens to.
 */
#pragma once
// Doubles for the restore step's peers: the package answer of the account server (or its failures), a
// command manager that keeps what RESTORE_DEVICE and its size check were given, and a progress monitor
// whose operations a test ends with the back end's final status.

#include <QStringList>
#include <QVector>

#include "gui/backend/BackendResultCheck.h"
#include "gui/errors/ExceptionFactories.h"
#include "tests/gui/controllers/restore/RestoreFixture.h"
#include "tests/support/gui/FeatureDoubles.h"

namespace ZorivanLorix {

class DrfServer : public RegistrationServer {
public:
    DrfPackageInfo answer;
    // Each request uses up one code, so a single entry makes the first request fail and its retry
    // receive the answer.
    QStringList drfFailures; // codes for the first package requests: "CG2009" connection lost, else a server code

    void getDrfPackageResult(DrfPackageInfo& result) override {
        if (!drfFailures.isEmpty()) {
            const QString code = drfFailures.takeFirst();
            if (code == QLatin1String("CG2009"))
                throw createConnectionLostException(code, true);
            throw createServerException(makeErrorCode(code), true);
        }
        result = answer;
    }
    // Keeps the order of sending, so the parameters of a retried request can be compared with
    // those of the first.
    QList<QMap<QString, QString>> sent(int type) const {
        QList<QMap<QString, QString>> result;
        for (const Started& s : started)
            if (s.first == type)
                result << s.second;
        return result;
    }
};

class RestoreCommands : public CommandManagerDouble {
public:
    struct Restore {
        QStringList ids;
        bool integrity;
        QString letter;
    };
    QList<Restore> restores;
    QList<QStringList> checks; // the names of the packages of each size check

    bool restoreDevice(QVector<DownloadPackage_T>& packages, GETINFORESPONSEFORDRIVE_T device, bool integrity,
                       QString action) override {
        if (!CommandManagerDouble::restoreDevice(packages, device, integrity, action))
            return false;
        pendingAction = action;
        // The packages arrive by non-const reference, so their ids are copied now and later
        // changes by the caller cannot alter the record.
        QStringList ids;
        for (const DownloadPackage_T& p : packages)
            ids << p.id;
        restores << Restore{ids, integrity, device.driveLetter};
        return true;
    }
    bool checkSizeRestoreDevice(QVector<DownloadPackage_T>& packages, GETINFORESPONSEFORDRIVE_T device) override {
        if (!CommandManagerDouble::checkSizeRestoreDevice(packages, device))
            return false;
        QStringList names;
        for (const DownloadPackage_T& p : packages)
            names << p.name;
        checks << names;
        return true;
    }
};

class RestoreProgress : public IStatusProgress {
public:
    QList<int> operations;
    BackendStatusRecord last;
    int networkStarts = 0;
    int networkEnds = 0;
    int waitShown = 0;
    int waitHidden = 0;
    // A plain flag, not a depth: after two starts a single finish makes it false, while the two
    // counters still show the imbalance.
    bool networkRunning = false;

    void startOperation(int type, QString) override { operations << type; }
    void startNetworkOperation() override {
        ++networkStarts;
        networkRunning = true;
    }
    void runNetworkOperationFinish() override {
        ++networkEnds;
        networkRunning = false;
    }
    bool isNetworkOperationRunning() override { return networkRunning; }
    void getBackendStatus(BackendStatusRecord& out) override { out = last; }
    void checkBackendStatus(BackendStatusRecord& out) override {
        // The status is handed over before the check, so the caller has it even when this throws.
        // A stat of 7 throws, for example, while 4 returns normally.
        out = last;
        const int s = last.stat;
        if (s == -1 || s == 7 || s == 8 || s == 10 || s == 16) {
            // The failure code is worked out from a copy, which leaves the stored status as finish
            // set it.
            BackendStatusRecord record = last;
            throw boost::shared_ptr<CliException>(new CliException(backendFailureCode(record)));
        }
    }
    void showWaitView() override { ++waitShown; }
    void hideWaitView() override { ++waitHidden; }
    // Ends the followed operation with this final status.
    void finish(int stat, int exitCode, int previous = 4) {
        // The whole status must be in place before the signal, because directly connected slots
        // run inside the emit and read it from there.
        last.stat = stat;
        last.exitCode = exitCode;
        last.previousStat = previous;
        Q_EMIT operationFinish_signal(exitCode);
    }
};

inline DownloadPackage_T restorePackage(const QString& id, const QString& name, bool required, qint64 size,
                                        const QString& index = QString()) {
    DownloadPackage_T p;
    p.id = id;
    p.name = name;
    p.index = index;
    p.required = required ? QStringLiteral("true") : QStringLiteral("false");
    // Sizes travel as decimal text. The packed size is half the unpacked one by integer division,
    // so 5 gives "2" and "5".
    p.fileSize = QString::number(size / 2);
    p.fileSizeUncompressed = QString::number(size);
    p.url = QStringLiteral("http://127.0.0.1:1/%1.zip").arg(name);
    return p;
}

} // namespace ZorivanLorix

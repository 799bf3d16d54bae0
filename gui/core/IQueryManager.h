#pragma once
// The account-server client as every layer sees it: start one query, learn when it ended, read its
// result. The query manager registers itself when it is made; until then nobody answers.

#include <QMap>
#include <QObject>
#include <QString>
#include <functional>

#include "gui/core/Registration.h"
#include "gui/core/ServerQueryType.h"
#include "gui/core/ServerRecords.h"

namespace ZorivanLorix {

class IAccountManager;
class IDeviceManager;

class IQueryManager : public QObject, public Registration<IQueryManager> {
    Q_OBJECT
public:
    ~IQueryManager() override = default;

    virtual bool init(IDeviceManager* devices, IAccountManager* accounts) = 0;

    // Every starter returns whether it sent the query. A refused one (another query runs) sends
    // nothing and no finish signal follows for it: its caller must not wait, and must not read a
    // result, which would be an earlier query's. A query to a server that failed by time in the current
    // flow (ServerFlow.h) counts as sent but goes nowhere: it finishes at once as a lost connection.
    // One started while a client event report is on its way goes out once the report has ended.
    virtual bool startQuery(ServerQueryType type, const QMap<QString, QString>& extra) = 0;
    virtual bool startQuery(ServerQueryType type) = 0;
    virtual bool getRegistrationList(const QString& clientType, const QString& clientVersion,
                                     bool appendDrfInfo) = 0;
    virtual bool getClientInfo() = 0;
    virtual bool registerDevice(const QMap<QString, QString>& entries) = 0;
    virtual bool getClientInfo(const QString& clientType, const QString& clientVersion) = 0;
    virtual bool getDeviceInformation(const QString& clientType) = 0;

    // Copy the kept result of the type into the record, then throw ConnectionLostException "CG2009"
    // when the last query failed ("CG2046" when its answer was too large or in a form that is not taken),
    // or ServerException "FS" + result code when the code is not accepted.
    virtual void getAddCustomerResult(QString& resultCode) = 0;
    virtual void getAuthenticateResult(ServerListResult<QString>& result) = 0;
    virtual void getLatestMapResult(LatestMapInfo& result) = 0;
    virtual void getMapVersionResult(QString& resultCode) = 0;
    virtual void getClientInfoResult(ClientInfoResult& result) = 0;
    virtual void getContentListResult(ContentListResult& result) = 0;
    virtual void getContentUrlResult(ServerListResult<DownloadPackage_T>& result) = 0;
    virtual void getFtpUploadUrlResult(StringPair& result) = 0;
    virtual void getRegistrationListResult(ServerListResult<RegistrationRecord>& result) = 0;
    virtual void getSoftwareVersionResult(SoftwareFileInfo& result) = 0;
    virtual void getSoftwareVersion2Result(SoftwareVersionInfo& result) = 0;
    virtual void getRegisterAdditionalContentResult(RegistrationResult& result) = 0;
    virtual void getRegisterDeviceResult(RegistrationResult& result) = 0;
    virtual void getUpdateLatestMapResult(QString& resultCode) = 0;
    virtual void getUpdateRegistrationResult(RegistrationResult& result) = 0;
    virtual void getUpgradeProductResult(RegistrationResult& result) = 0;
    virtual void getResolveSiteResult(WebsiteInfo& result) = 0;
    virtual void getContentCardUrlResult(WebsiteInfo& result) = 0;
    virtual void getDrfPackageResult(DrfPackageInfo& result) = 0;
    // Never throws.
    virtual void getDeviceInformationResult(ServerListResult<DeviceInfoEntry>& result) = 0;
    // How the last client event ended, without raising (a failed report is never reported again):
    // empty when the server took it, else the error code of its failure ("CG2009" when no readable
    // answer came, "CG2046" when the answer was too large or not taken, "FS" + the server's result code
    // when it refused the event).
    virtual QString getNotifyClientEventResult() = 0;

    // Sends one client event without waiting and without a finish signal: its answer, or its failure,
    // reaches only the log, and it has a short limit of its own. Dropped (logged) while another query
    // runs, and to a server gone in the current flow once that server has heard of the failure.
    virtual void reportClientEvent(const QMap<QString, QString>& event) = 0;

Q_SIGNALS:
    // Once per sent query, when its reply has been handled, whatever the outcome.
    void ServerReplyFinish_signal();
};

// Runs `start` (one of the manager's starters) and, when it sent the query, waits in a local event
// loop for the query's finish signal. Returns false at once when the start was refused.
bool startQueryAndWait(IQueryManager& manager, const std::function<bool()>& start);

// Starts one query of the type without waiting. When it is sent, `onAnswer` runs once, on the first
// finish signal that follows (in `receiver`'s thread, queued when `connection` says so), and never after
// `receiver` is gone. When it is refused no finish comes: nothing stays connected and `onRefusal` (if
// any) runs at once, so that the caller ends its wait there. The returned connection is live while the
// answer is awaited; disconnecting it abandons the wait.
QMetaObject::Connection queryOnce(IQueryManager& manager, ServerQueryType type,
                                  const QMap<QString, QString>& parameters, QObject* receiver,
                                  const std::function<void()>& onAnswer,
                                  const std::function<void()>& onRefusal = {},
                                  Qt::ConnectionType connection = Qt::AutoConnection);
// The same for a query that one of the manager's other starters sends: `start` runs it and returns
// whether it was sent.
QMetaObject::Connection queryOnce(IQueryManager& manager, QObject* receiver,
                                  const std::function<bool()>& start, const std::function<void()>& onAnswer,
                                  const std::function<void()>& onRefusal = {},
                                  Qt::ConnectionType connection = Qt::AutoConnection);

} // namespace ZorivanLorix

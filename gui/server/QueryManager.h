#pragma once
// The one account-server client: one query at a time, sent with Qt's network classes, its XML answer
// read by the query type's reader and kept until the caller fetches it. Client event reports go on a line
// of their own, one at a time, ahead of a query started while one is on its way, so the server hears
// everything in the order the program sent it.

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <optional>

#include "gui/core/IQueryManager.h"
#include "gui/errors/ErrorCode.h"
#include "gui/server/QueryParameters.h"
#include "gui/server/ReplyLimits.h"

class QNetworkAccessManager;
class QThread;
class QTimer;
class QDomDocument;

namespace ZorivanLorix {

class ISettingsManager;

class QueryManager : public IQueryManager {
    Q_OBJECT
public:
    // The program's manager, made and registered on first use.
    static QueryManager* instance();

    // A manager of its own (tests); without a store it takes the program's settings store.
    explicit QueryManager(ISettingsManager* settings = nullptr);
    ~QueryManager() override;

    bool init(IDeviceManager* devices, IAccountManager* accounts) override;

    bool startQuery(ServerQueryType type, const QMap<QString, QString>& extra) override;
    bool startQuery(ServerQueryType type) override;
    bool getRegistrationList(const QString& clientType, const QString& clientVersion,
                             bool appendDrfInfo) override;
    bool getClientInfo() override;
    bool registerDevice(const QMap<QString, QString>& entries) override;
    bool getClientInfo(const QString& clientType, const QString& clientVersion) override;
    bool getDeviceInformation(const QString& clientType) override;

    void getAddCustomerResult(QString& resultCode) override;
    void getAuthenticateResult(ServerListResult<QString>& result) override;
    void getLatestMapResult(LatestMapInfo& result) override;
    void getMapVersionResult(QString& resultCode) override;
    void getClientInfoResult(ClientInfoResult& result) override;
    void getContentListResult(ContentListResult& result) override;
    void getContentUrlResult(ServerListResult<DownloadPackage_T>& result) override;
    void getFtpUploadUrlResult(StringPair& result) override;
    void getRegistrationListResult(ServerListResult<RegistrationRecord>& result) override;
    void getSoftwareVersionResult(SoftwareFileInfo& result) override;
    void getSoftwareVersion2Result(SoftwareVersionInfo& result) override;
    void getRegisterAdditionalContentResult(RegistrationResult& result) override;
    void getRegisterDeviceResult(RegistrationResult& result) override;
    void getUpdateLatestMapResult(QString& resultCode) override;
    void getUpdateRegistrationResult(RegistrationResult& result) override;
    void getUpgradeProductResult(RegistrationResult& result) override;
    void getResolveSiteResult(WebsiteInfo& result) override;
    void getContentCardUrlResult(WebsiteInfo& result) override;
    void getDrfPackageResult(DrfPackageInfo& result) override;
    void getDeviceInformationResult(ServerListResult<DeviceInfoEntry>& result) override;
    QString getNotifyClientEventResult() override;
    void reportClientEvent(const QMap<QString, QString>& event) override;

    // Every occurrence of `from` in `url`, found without regard to case, replaced by `to`; an empty
    // `from` changes nothing.
    static QString overwriteBaseUrl(const QString& url, const QString& from, const QString& to);

    // Nothing under way: no query (sent, waiting behind a report or ending), no report and no answer still
    // being read. Only then can nothing of this manager's end any more.
    bool isIdle() const;

private Q_SLOTS:
    void readyRead();
    void commandFinished();
    void slotError(QNetworkReply::NetworkError code);
    void noDataTimeout();

private:
    // Where one request goes and what it carries.
    struct Request {
        QUrl address;
        bool get = false;
        QByteArray body; // a post's
        QString logText;
    };

    void wholeAnswerTimeout();
    struct Values; // what the parameters of one query are made from
    bool begin(ServerQueryType type);
    Values gatherValues(ServerQueryType type);
    void addTypeParameters(ServerQueryType type, const Values& values, QueryParameters& parameters);
    // What a type sends after the parameters it shares with others.
    void addOwnParameters(ServerQueryType type, const Values& values, QueryParameters& parameters);
    // The type's own parameters, then the caller's.
    QueryParameters parametersOf(ServerQueryType type, const QMap<QString, QString>& extra);
    Request requestOf(ServerQueryType type, const QueryParameters& parameters);
    QNetworkReply* transmit(QNetworkAccessManager& network, const Request& request);
    bool send(ServerQueryType type, const QueryParameters& parameters);
    // Sends the query kept by send(), or ends it at once when its server is gone in this flow.
    void sendQuery();
    // The end of a query that was never sent: a lost connection, as after a failed transport.
    void endUnsent();
    // Takes the rest of a finished reply into the buffer, closes the reply and lets its network manager
    // go; returns the reply's error text.
    QString endReply(QPointer<QNetworkReply>& reply, QNetworkAccessManager*& network, QByteArray& buffer);
    void sendReport();
    void reportTimeout();
    void reportFinished();
    struct ReadAnswer; // an answer as read off the GUI thread
    // Reads `text` as an answer of that type on a thread of its own, then hands it to `then` here; a
    // manager gone first waits for the read, and `then` is not called.
    void readOffThread(const QByteArray& text, int type, std::function<void(const ReadAnswer&)> then);
    // The rest of a finished query, once its answer has been read (or not).
    void answerRead(const ReadAnswer& read, const QString& networkError);
    void dispatch(const ReadAnswer& read);
    // Keeps the answer as its type's result: whether its frame was right, nothing for a type without one.
    std::optional<bool> keepAnswerOf(const ReadAnswer& read, QString& code);
    // A report's answer, only logged.
    void reportAnswerRead(const ReadAnswer& read, const QByteArray& answer, const QString& networkError);
    // Takes what the reply holds into the buffer; false when that passed the cap (the reply is then
    // aborted and the answer refused).
    bool takeAnswerBytes();
    // The code of the last query's failure: CG2046 for an answer too large or refused by the guard, else
    // CG2009.
    QString failureCode() const;
    // Throws failureCode() after a failed query, else FS + code when `accepted` does not hold the code.
    void checkResult(const QString& resultCode, const QStringList& accepted,
                     const ErrorParameters& parameters = ErrorParameters());
    // The base-address overwrite of the settings, when it is on.
    void overwritePackageUrls(QVector<DownloadPackage_T>& packages);
    QString eventValue(int index);
    void log(const QString& text);

    ISettingsManager* m_settings = nullptr;
    IDeviceManager* m_devices = nullptr;
    IAccountManager* m_accounts = nullptr;
    int m_queryType = NO_SERVER_QUERY;
    QString m_queryName;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_buffer;
    QList<QThread*> m_answerReaders; // the reads of answers still running off the GUI thread
    QTimer* m_noDataTimer = nullptr;
    AnswerDeadline m_answerDeadline;
    bool m_timedOut = false;
    bool m_error = false;
    // The last query's answer was larger than its cap, or refused by the guard.
    bool m_refused = false;
    bool m_busy = false;
    Request m_request; // the running query's
    int m_flow = 0;    // the flow it was sent in
    bool m_waitsForReport = false;
    QStringList m_eventValues; // version, build number, system name: worked out once

    QString m_addCustomer;
    ServerListResult<QString> m_authenticate;
    LatestMapInfo m_latestMap;
    QString m_mapVersion;
    ClientInfoResult m_clientInfo;
    ContentListResult m_contentList;
    ServerListResult<DownloadPackage_T> m_contentUrl;
    StringPair m_ftpUploadUrl;
    ServerListResult<RegistrationRecord> m_registrationList;
    SoftwareFileInfo m_softwareVersion;
    SoftwareVersionInfo m_softwareVersion2;
    RegistrationResult m_additionalContent;
    RegistrationResult m_registerDevice;
    QString m_updateLatestMap;
    RegistrationResult m_updateRegistration;
    RegistrationResult m_upgradeProduct;
    WebsiteInfo m_resolveSite;
    WebsiteInfo m_contentCardUrl;
    DrfPackageInfo m_drfPackage;
    ServerListResult<DeviceInfoEntry> m_deviceInformation;
    // The result code of the last client event's answer (empty when it could not be read).
    QString m_clientEventResult;

    // The report on its way and those waiting behind it.
    QNetworkAccessManager* m_reportNetwork = nullptr;
    QPointer<QNetworkReply> m_report;
    QByteArray m_reportBuffer;
    AnswerDeadline m_reportDeadline;
    QList<Request> m_reports;
};

} // namespace ZorivanLorix

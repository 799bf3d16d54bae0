#pragma once
// A server client for tests of the layers below the real one: registered while it lives, it records
// every query it is asked to start and finishes each one from the event loop, as the real one does.
// Its results are all empty but the display names a test gives it.

#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "gui/core/IQueryManager.h"

namespace ZorivanLorix {

class QueryManagerDouble : public IQueryManager {
public:
    using Started = QPair<int, QMap<QString, QString>>;
    QList<Started> started;
    bool refuse = false;                                 // answer every start as if another query ran
    ServerListResult<DeviceInfoEntry> deviceInformation; // the GET_DEVICE_INFORMATION answer
    QStringList deviceInformationClientTypes;            // the client type of each one sent
    ContentListResult contentList;                       // the GET_CONTENT_LIST answer
    QString clientEventFailure;                          // how every client event ends ("" taken)
    std::function<void()> contentListFailure;            // throws the getter's failure, when set
    ServerListResult<DownloadPackage_T> contentUrl;      // the GET_CONTENT_URL answer
    std::function<void()> contentUrlFailure;
    std::function<void()> mapVersionFailure; // CHECK_MAP_VERSION: returns normally unless set
    std::function<void()> upgradeFailure;    // UPGRADE_PRODUCT
    SoftwareVersionInfo softwareVersion2;    // the GET_SOFTWARE_VERSION2 answer
    std::function<void()> softwareVersion2Failure;
    // Runs while a query just sent is under way, with its type (a test closes the program there).
    std::function<void(int)> duringQuery;

    // The program's own server client registers itself once per process: the ones that follow in the
    // same process need it back.
    QueryManagerDouble() : m_replaced(registered()) { registerInstance(this); }
    ~QueryManagerDouble() override {
        if (registered() == this)
            registerInstance(m_replaced);
    }

    bool init(IDeviceManager*, IAccountManager*) override { return true; }
    bool startQuery(ServerQueryType type, const QMap<QString, QString>& extra) override {
        return start(type, extra);
    }
    bool startQuery(ServerQueryType type) override { return start(type, {}); }
    bool getRegistrationList(const QString&, const QString&, bool) override {
        return start(GET_REGISTRATION_LIST, {});
    }
    bool getClientInfo() override { return start(GET_CLIENT_INFO, {}); }
    bool registerDevice(const QMap<QString, QString>& entries) override {
        return start(REGISTER_DEVICE, entries);
    }
    bool getClientInfo(const QString&, const QString&) override { return start(GET_CLIENT_INFO, {}); }
    bool getDeviceInformation(const QString& clientType) override {
        if (!start(GET_DEVICE_INFORMATION, {}))
            return false;
        deviceInformationClientTypes << clientType;
        return true;
    }

    void getAddCustomerResult(QString&) override {}
    void getAuthenticateResult(ServerListResult<QString>&) override {}
    void getLatestMapResult(LatestMapInfo&) override {}
    void getMapVersionResult(QString&) override {
        if (mapVersionFailure)
            mapVersionFailure();
    }
    void getClientInfoResult(ClientInfoResult&) override {}
    void getContentListResult(ContentListResult& result) override {
        result = contentList;
        if (contentListFailure)
            contentListFailure();
    }
    void getContentUrlResult(ServerListResult<DownloadPackage_T>& result) override {
        result = contentUrl;
        if (contentUrlFailure)
            contentUrlFailure();
    }
    void getFtpUploadUrlResult(StringPair&) override {}
    void getRegistrationListResult(ServerListResult<RegistrationRecord>&) override {}
    void getSoftwareVersionResult(SoftwareFileInfo&) override {}
    void getSoftwareVersion2Result(SoftwareVersionInfo& result) override {
        result = softwareVersion2;
        if (softwareVersion2Failure)
            softwareVersion2Failure();
    }
    void getRegisterAdditionalContentResult(RegistrationResult&) override {}
    void getRegisterDeviceResult(RegistrationResult&) override {}
    void getUpdateLatestMapResult(QString&) override {}
    void getUpdateRegistrationResult(RegistrationResult&) override {}
    void getUpgradeProductResult(RegistrationResult&) override {
        if (upgradeFailure)
            upgradeFailure();
    }
    void getResolveSiteResult(WebsiteInfo&) override {}
    void getContentCardUrlResult(WebsiteInfo&) override {}
    void getDrfPackageResult(DrfPackageInfo&) override {}
    void getDeviceInformationResult(ServerListResult<DeviceInfoEntry>& result) override {
        result = deviceInformation;
    }
    QString getNotifyClientEventResult() override { return clientEventFailure; }
    // Recorded with the queries, as the event it sends; no finish follows, as none does for the real one.
    void reportClientEvent(const QMap<QString, QString>& event) override {
        if (!refuse)
            started.append({NOTIFY_CLIENT_EVENT, event});
    }

    // The queries of that type, oldest first.
    QList<QMap<QString, QString>> of(int type) const {
        QList<QMap<QString, QString>> result;
        for (const Started& s : started) {
            if (s.first == type)
                result.append(s.second);
        }
        return result;
    }

    // The events sent as NOTIFY_CLIENT_EVENT, oldest first.
    QList<QMap<QString, QString>> events() const {
        QList<QMap<QString, QString>> result;
        for (const Started& s : started) {
            if (s.first == NOTIFY_CLIENT_EVENT)
                result.append(s.second);
        }
        return result;
    }

private:
    IQueryManager* const m_replaced;

    bool start(int type, const QMap<QString, QString>& extra) {
        if (refuse)
            return false;
        started.append({type, extra});
        QTimer::singleShot(0, this, [this]() { Q_EMIT ServerReplyFinish_signal(); });
        if (duringQuery)
            duringQuery(type);
        return true;
    }
};

} // namespace ZorivanLorix

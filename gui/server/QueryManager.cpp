#include "gui/server/QueryManager.h"

#include <QDomDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <optional>

#include "gui/core/ApplicationSettingsFiles.h"
#include "gui/core/Constants.h"
#include "gui/core/GuardedXml.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/IAccountManager.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/ProgramEnvironment.h"
#include "gui/core/SettingsManager.h"
#include "gui/core/WindowsVersionName.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/server/ContentListReader.h"
#include "gui/server/ReplyLimits.h"
#include "gui/server/UpdateResponseParsers.h"
#include "gui/server/UserProxy.h"

namespace ZorivanLorix {

using namespace UpdateResponseParsers;

namespace {
// A reply that sends nothing for this long ends as a transport error.
const int kNoDataMilliseconds = 60000;

const QString kEmailKey = QStringLiteral("email");
const QString kPasswordKey = QStringLiteral("password");

bool needsDevice(int type) {
    switch (type) {
    case CHECK_LATEST_MAP:
    case CHECK_MAP_VERSION:
    case GET_CLIENT_INFO:
    case GET_CONTENT_LIST:
    case GET_CONTENT_URL:
    case GET_FTP_UPLOAD_URL:
    case GET_REGISTRATION_LIST:
    case GET_SOFTWARE_VERSION:
    case GET_SOFTWARE_VERSION2:
    case REGISTER_DEVICE:
    case UPDATE_LATEST_MAP:
    case UPDATE_REGISTRATION:
    case UPGRADE_PRODUCT:
        return true;
    default:
        return false;
    }
}

bool needsLogin(int type) {
    return type != AUTHENTICATE && type != RESOLVE_SITE && type != GET_SOFTWARE_VERSION2 &&
           type != GET_CLIENT_INFO && type != GET_SOFTWARE_VERSION;
}

QString codeOf(const QString& code) {
    return code;
}
QString codeOf(const StringPair& pair) {
    return pair.first;
}
template <typename Record> QString codeOf(const Record& record) {
    return record.resultCode;
}

// Runs one reader on a new record and keeps it only when the answer's frame was right.
template <typename Record, typename Adjust>
bool keepAnswer(const QDomDocument& document, void (*parse)(const QDomDocument&, Record&), Record& kept,
                QString& code, Adjust adjust) {
    Record record;
    try {
        parse(document, record);
    } catch (const boost::shared_ptr<ConnectionLostException>&) {
        return false;
    }
    adjust(record);
    kept = record;
    code = codeOf(record);
    return true;
}

template <typename Record>
bool keepAnswer(const QDomDocument& document, void (*parse)(const QDomDocument&, Record&), Record& kept,
                QString& code) {
    return keepAnswer(document, parse, kept, code, [](Record&) {});
}
} // namespace

// An answer, read off the GUI thread: the largest real one, a content list of 15 MB, holds the reader for
// half a second.
struct QueryManager::ReadAnswer {
    bool parsed = false;
    QString error;
    QDomDocument document;
    // The content list, read there into its records without a tree when its root is right (its reader
    // refuses only another root, and that refusal is logged, which only the GUI thread does). The other
    // answers are a few records each, walked from their tree on the GUI thread.
    std::optional<ContentListResult> contentList;

    void readFrom(const QByteArray& text, int type) {
        if (type != GET_CONTENT_LIST) {
            parsed = readGuardedXml(text, XmlKind::ServerAnswer, document, &error);
            return;
        }
        contentList.emplace();
        const ContentListReading reading = readContentListAnswer(text, *contentList, &error);
        parsed = reading != ContentListReading::Malformed;
        if (reading != ContentListReading::Read)
            contentList.reset();
    }
};

struct QueryManager::Values {
    QString email, password;
    QString registrationId, registrationName;
    QString deviceClientType, deviceClientVersion, deviceUid, hardwareId, gpsTimestamp;
    QString locale;
    QString appClientType, appVersion;
    QString contentCardPath;
};

QueryManager* QueryManager::instance() {
    // Lives for the program's run; a static object would outlive the application object.
    static QueryManager* manager = [] {
        auto* made = new QueryManager;
        registerInstance(made);
        return made;
    }();
    return manager;
}

QueryManager::QueryManager(ISettingsManager* settings)
    : m_settings(settings), m_noDataTimer(new QTimer(this)),
      m_answerDeadline(this, [this] { wholeAnswerTimeout(); }) {
    m_noDataTimer->setSingleShot(true);
    connect(m_noDataTimer, &QTimer::timeout, this, &QueryManager::noDataTimeout);
}

QueryManager::~QueryManager() {
    if (m_answerReader) {
        m_answerReader->disconnect(this);
        m_answerReader->wait();
        delete m_answerReader;
    }
    if (registered() == this)
        registerInstance(nullptr);
}

bool QueryManager::init(IDeviceManager* devices, IAccountManager* accounts) {
    if (!m_settings)
        m_settings = SettingsManager::instance();
    m_devices = devices;
    m_accounts = accounts;
    return true;
}

void QueryManager::log(const QString& text) {
    GuiLogger::instance()->addEntry(text);
}

bool QueryManager::begin(ServerQueryType type) {
    const QString name = serverQueryName(type);
    log(QStringLiteral("Starting query ") + name);
    if (m_busy) {
        log(QStringLiteral("Query ") + name + QStringLiteral(" prevent from starting!"));
        return false;
    }
    m_queryName = name;
    m_busy = true;
    // Its getter checks nothing: a failed query must read as no names, never as the last device type's.
    if (type == GET_DEVICE_INFORMATION)
        m_deviceInformation = ServerListResult<DeviceInfoEntry>();
    // Its getter hands the answer over before it reports a lost connection: the device's offer would be
    // the one of the last check, and the device taken as out of date.
    if (type == GET_SOFTWARE_VERSION2)
        m_softwareVersion2 = SoftwareVersionInfo();
    return true;
}

QueryManager::Values QueryManager::gatherValues(ServerQueryType type) {
    Values values;
    if (m_accounts) {
        const bool loggedIn = m_accounts->isLoggedIn();
        if (!loggedIn && needsLogin(type))
            log(QStringLiteral("!!! The user is not login ") + m_queryName);
        const bool haveEmail = m_accounts->getEmail(values.email);
        const bool havePassword = m_accounts->getPassword(values.password);
        if ((!haveEmail || !havePassword) && needsLogin(type))
            log(QStringLiteral("!!! The user is not login ") + m_queryName);
    } else if (needsLogin(type)) {
        log(QStringLiteral("!!! The user is not login ") + m_queryName);
    }
    if (!m_devices && needsDevice(type))
        log(QStringLiteral("!!! Missing informations about device ") + m_queryName);

    const ServerUrlRecord urls = m_settings->getServerUrls();
    values.contentCardPath = urls.contentCardPath;
    if (m_devices) {
        const DeviceSoftwareRecord software = m_devices->getCurrentDevice().software;
        values.deviceClientType = software.brand + QLatin1Char('_') + software.platform;
        values.deviceClientVersion = software.version;
        values.deviceUid = software.deviceUID;
        values.hardwareId = software.hardwareID;
        values.gpsTimestamp = software.gts;
        const RegistrationRecord registration = m_devices->getCurrentRegistration();
        values.registrationId = registration.id;
        values.registrationName = registration.name;
    } else {
        values.deviceClientType = QStringLiteral("_");
    }
    const UserSettingsRecord user = m_settings->getUserSettings();
    values.locale = user.languageToken + QLatin1Char('_') + user.country;
    const AppVersionInfo version = m_settings->getApplicationVersion();
    values.appClientType = version.platformName;
    values.appVersion = version.version;
    return values;
}

QString QueryManager::eventValue(int index) {
    // Worked out at the first event and kept for the run.
    if (m_eventValues.isEmpty()) {
        const AppVersionInfo version = m_settings->getApplicationVersion();
        m_eventValues << version.version << version.build.mid(6) << windowsVersionName();
    }
    return m_eventValues.value(index);
}

void QueryManager::addTypeParameters(ServerQueryType type, const Values& v, QueryParameters& p) {
    const QString cmd = serverQueryCommand(type);
    auto credentials = [&]() {
        p.addEncoded(kEmailKey, v.email);
        p.addEncoded(kPasswordKey, v.password);
    };
    auto device = [&]() {
        p.addEncoded(QStringLiteral("clientType"), v.deviceClientType);
        p.addEncoded(QStringLiteral("clientVersion"), v.deviceClientVersion);
    };
    const QString registrationId = QStringLiteral("registrationID");
    const QString locale = QStringLiteral("locale");
    switch (type) {
    case ADD_CUSTOMER:
    case REGISTER_ADDITIONAL_CONTENT:
        p.addPlain(QStringLiteral("cmd"), cmd);
        credentials();
        break;
    case AUTHENTICATE:
        p.addPlain(QStringLiteral("cmd"), cmd);
        break;
    case CHECK_LATEST_MAP:
    case UPDATE_LATEST_MAP:
        p.addPlain(QStringLiteral("cmd"), cmd);
        credentials();
        p.addEncoded(registrationId, v.registrationId);
        device();
        break;
    case CHECK_MAP_VERSION:
    case GET_CLIENT_INFO:
        p.addPlain(QStringLiteral("cmd"), cmd);
        device();
        break;
    case GET_CONTENT_LIST:
        p.addPlain(QStringLiteral("cmd"), cmd);
        credentials();
        p.addEncoded(registrationId, v.registrationId);
        device();
        p.addEncoded(locale, v.locale);
        break;
    case GET_CONTENT_URL:
    case GET_FTP_UPLOAD_URL:
        p.addPlain(QStringLiteral("cmd"), cmd);
        credentials();
        p.addEncoded(registrationId, v.registrationId);
        break;
    case GET_REGISTRATION_LIST:
        p.addPlain(QStringLiteral("cmd"), cmd);
        credentials();
        device();
        break;
    case GET_SOFTWARE_VERSION:
        p.addPlain(QStringLiteral("cmd"), cmd);
        p.addEncoded(QStringLiteral("clientType"), v.appClientType);
        p.addEncoded(QStringLiteral("clientVersion"), v.appVersion);
        p.addEncoded(locale, v.locale);
        break;
    case GET_SOFTWARE_VERSION2:
        p.addPlain(QStringLiteral("cmd"), cmd);
        credentials();
        device();
        p.addEncoded(locale, v.locale);
        break;
    case REGISTER_DEVICE:
        p.addPlain(QStringLiteral("cmd"), cmd);
        credentials();
        device();
        p.addEncoded(QStringLiteral("deviceUID"), v.deviceUid);
        p.addEncoded(QStringLiteral("hardwareID"), v.hardwareId);
        p.addEncoded(QStringLiteral("gpsTimestamp"), v.gpsTimestamp);
        break;
    case UPDATE_REGISTRATION:
        p.addPlain(QStringLiteral("cmd"), cmd);
        credentials();
        p.addEncoded(registrationId, v.registrationId);
        p.addEncoded(QStringLiteral("clientVersion"), v.deviceClientVersion);
        p.addEncoded(QStringLiteral("deviceUID"), v.deviceUid);
        p.addEncoded(QStringLiteral("hardwareID"), v.hardwareId);
        break;
    case UPGRADE_PRODUCT:
        p.addPlain(QStringLiteral("cmd"), cmd);
        credentials();
        p.addEncoded(registrationId, v.registrationId);
        p.addEncoded(QStringLiteral("name"), v.registrationName + QStringLiteral("_upgrade"));
        p.addEncoded(QStringLiteral("hardwareID"), v.hardwareId);
        break;
    case RESOLVE_SITE:
        p.addEncoded(locale, v.locale);
        break;
    case GET_CONTENT_CARD_URL:
        p.addEncoded(locale, v.locale);
        p.addEncoded(QStringLiteral("path"), v.contentCardPath);
        break;
    case GET_DRF_PACKAGE_FOR_REGISTRATION:
        p.addPlain(QStringLiteral("cmd"), cmd);
        credentials();
        p.addEncoded(locale, v.locale);
        break;
    case NOTIFY_CLIENT_EVENT:
        p.addPlain(QStringLiteral("cmd"), cmd);
        if (!v.email.isEmpty() && !v.password.isEmpty())
            credentials();
        p.addEncoded(QStringLiteral("version"), eventValue(0));
        p.addEncoded(QStringLiteral("buildNumber"), eventValue(1));
        p.addEncoded(QStringLiteral("platform"), eventValue(2));
        break;
    default: {
        // A programming error: the query has no parameters to send.
        log(QStringLiteral("The command is not known ") + m_queryName);
        m_busy = false; // lets the critical error's own client event go out
        pendingErrorDetail = QStringLiteral("Unknown query command!");
        handleCriticalException(createCriticalApplicationException(CG2008, false));
    }
    }
}

bool QueryManager::startQuery(ServerQueryType type, const QMap<QString, QString>& extra) {
    if (!begin(type))
        return false;
    const Values values = gatherValues(type);
    QueryParameters parameters;
    addTypeParameters(type == GET_DEVICE_INFORMATION ? ServerQueryType(NO_SERVER_QUERY) : type, values,
                      parameters);
    const bool fileNameAsBase64 = type == NOTIFY_CLIENT_EVENT && extra.value(kEventKey) != kEventUserFeedback;
    parameters.addEntries(extra, fileNameAsBase64);
    return send(type, parameters);
}

bool QueryManager::startQuery(ServerQueryType type) {
    return startQuery(type, QMap<QString, QString>());
}

bool QueryManager::getRegistrationList(const QString& clientType, const QString& clientVersion,
                                       bool appendDrfInfo) {
    if (!begin(GET_REGISTRATION_LIST))
        return false;
    const Values values = gatherValues(GET_REGISTRATION_LIST);
    QueryParameters p;
    p.addPlain(QStringLiteral("cmd"), kCmdGetRegistrationList);
    p.addEncoded(kEmailKey, values.email);
    p.addEncoded(kPasswordKey, values.password);
    if (appendDrfInfo)
        p.addEncoded(QStringLiteral("appendDrfInfo"), QStringLiteral("true"));
    if (clientType != QLatin1String("_"))
        p.addEncoded(QStringLiteral("clientType"), clientType);
    if (!clientVersion.isEmpty())
        p.addEncoded(QStringLiteral("clientVersion"), clientVersion);
    return send(GET_REGISTRATION_LIST, p);
}

bool QueryManager::getClientInfo() {
    if (!begin(GET_CLIENT_INFO))
        return false;
    const Values values = gatherValues(GET_CLIENT_INFO);
    QueryParameters p;
    p.addPlain(QStringLiteral("cmd"), kCmdGetClientInfo);
    p.addEncoded(QStringLiteral("clientType"), values.appClientType);
    p.addEncoded(QStringLiteral("clientVersion"), values.appVersion);
    return send(GET_CLIENT_INFO, p);
}

bool QueryManager::registerDevice(const QMap<QString, QString>& entries) {
    if (!begin(REGISTER_DEVICE))
        return false;
    const Values values = gatherValues(REGISTER_DEVICE);
    QueryParameters p;
    p.addPlain(QStringLiteral("cmd"), kCmdRegisterDevice);
    p.addEncoded(kEmailKey, values.email);
    p.addEncoded(kPasswordKey, values.password);
    p.addEntries(entries, false);
    return send(REGISTER_DEVICE, p);
}

bool QueryManager::getClientInfo(const QString& clientType, const QString& clientVersion) {
    if (!begin(GET_CLIENT_INFO))
        return false;
    gatherValues(GET_CLIENT_INFO);
    QueryParameters p;
    p.addPlain(QStringLiteral("cmd"), kCmdGetClientInfo);
    p.addEncoded(QStringLiteral("clientType"), clientType);
    p.addEncoded(QStringLiteral("clientVersion"), clientVersion);
    return send(GET_CLIENT_INFO, p);
}

bool QueryManager::getDeviceInformation(const QString& clientType) {
    if (!begin(GET_DEVICE_INFORMATION))
        return false;
    gatherValues(GET_DEVICE_INFORMATION);
    QueryParameters p;
    p.addPlain(QStringLiteral("cmd"), kCmdGetDeviceInformation);
    p.addEncoded(QStringLiteral("clientType"), clientType);
    p.addEncoded(QStringLiteral("locale"), m_settings->getUserSettings().languageToken);
    return send(GET_DEVICE_INFORMATION, p);
}

bool QueryManager::send(ServerQueryType type, const QueryParameters& parameters) {
    m_queryType = type;
    m_network = new QNetworkAccessManager(this);

    applyUserProxy(*m_network, m_settings->getUserSettings().proxy);

    const ServerUrlRecord urls = m_settings->getServerUrls();
    const AppVersionInfo version = m_settings->getApplicationVersion();
    const bool get = isSiteQuery(type);
    const QUrl address = get ? QUrl::fromEncoded(urls.siteQuery.toUtf8() + '?' + parameters.encoded())
                             : QUrl(urls.clientInterface);
    QNetworkRequest request(address);
    request.setRawHeader("User-Agent",
                         (kUserAgentPrefix + version.version + QLatin1Char('_') + version.build).toLatin1());
    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");

    if (get) {
        m_reply = m_network->get(request);
        log(QStringLiteral("Send request ") + urls.siteQuery + parameters.logText());
    } else {
        m_reply = m_network->post(request, parameters.encoded());
        log(QStringLiteral("Send post request ") + urls.clientInterface + parameters.logText());
    }
    limitReply(*m_reply, kServerAnswerCap);
    connect(m_reply, &QNetworkReply::readyRead, this, &QueryManager::readyRead, Qt::QueuedConnection);
    // The cap is also checked as the data arrives: the queued handler may run only after a flood of data
    // has already been taken in.
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        if (m_reply && m_reply->bytesAvailable() > kServerAnswerCap - m_buffer.size())
            readyRead();
    });
    connect(m_reply, &QNetworkReply::finished, this, &QueryManager::commandFinished, Qt::QueuedConnection);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &QueryManager::slotError);
    m_timedOut = false;
    m_noDataTimer->start(timeoutMilliseconds(kNoDataMilliseconds));
    m_answerDeadline.start();
    return true;
}

void QueryManager::readyRead() {
    if (!m_reply)
        return;
    if (!appendWithinCap(*m_reply, m_buffer, kServerAnswerCap)) {
        // Aborted: the empty answer then fails as an invalid one.
        log(QStringLiteral("Server answer larger than ") + QString::number(kServerAnswerCap) +
            QStringLiteral(" bytes at ") + m_queryName);
        return;
    }
    m_noDataTimer->start(timeoutMilliseconds(kNoDataMilliseconds));
}

void QueryManager::slotError(QNetworkReply::NetworkError code) {
    log(QStringLiteral("Request error ") + QString::number(int(code)) + QStringLiteral(" at ") + m_queryName);
    log(QStringLiteral("Error string: ") + (m_reply ? m_reply->errorString() : QString()));
    m_error = true;
}

void QueryManager::noDataTimeout() {
    if (!m_reply)
        return;
    log(QStringLiteral("No data from the server for ") + QString::number(m_noDataTimer->interval()) +
        QStringLiteral(" ms at ") + m_queryName);
    m_timedOut = true;
    m_reply->abort(); // ends as a transport error
}

void QueryManager::wholeAnswerTimeout() {
    if (!m_reply)
        return;
    log(QStringLiteral("Answer not complete after ") + QString::number(m_answerDeadline.milliseconds()) +
        QStringLiteral(" ms at ") + m_queryName);
    m_timedOut = true;
    m_reply->abort(); // ends as a transport error
}

void QueryManager::commandFinished() {
    m_noDataTimer->stop();
    if (m_answerDeadline.hasPassed() && !m_timedOut) {
        log(QStringLiteral("Answer not complete after ") + QString::number(m_answerDeadline.milliseconds()) +
            QStringLiteral(" ms at ") + m_queryName);
        m_timedOut = true;
    }
    m_answerDeadline.stop();
    QString networkError;
    if (m_reply) {
        appendWithinCap(*m_reply, m_buffer, kServerAnswerCap);
        networkError = m_reply->errorString();
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->close();
    }
    if (m_network) {
        m_network->deleteLater();
        m_network = nullptr;
    }
    m_reply = nullptr;

    auto read = std::make_shared<ReadAnswer>();
    if (m_timedOut) {
        answerRead(*read, networkError);
        return;
    }
    // Read off the GUI thread. The buffer stays for the log of a failure.
    m_answerReader =
        QThread::create([text = m_buffer, read, type = m_queryType] { read->readFrom(text, type); });
    // Queued to this object's thread; a manager gone before the end takes the connection with it.
    connect(m_answerReader, &QThread::finished, this, [this, read, networkError] {
        m_answerReader->deleteLater();
        m_answerReader = nullptr;
        answerRead(*read, networkError);
    });
    m_answerReader->start();
}

void QueryManager::answerRead(const ReadAnswer& read, const QString& networkError) {
    const bool parsed = read.parsed;
    const QString& parseError = read.error;
    if (!parsed) {
        log(QStringLiteral("Invalid server response for ") + m_queryName);
        log(QStringLiteral("Response: ") + GuiLogger::payloadText(m_buffer));
        if (!parseError.isEmpty())
            log(QStringLiteral("Parsing error: ") + parseError);
        log(QStringLiteral("Network error: ") + networkError);
        m_buffer.clear();
        m_error = true;
    } else {
        m_buffer.clear();
        m_error = false;
        dispatch(read);
    }
    m_timedOut = false;
    m_busy = false;
    Q_EMIT ServerReplyFinish_signal();
}

void QueryManager::dispatch(const ReadAnswer& read) {
    const QDomDocument& document = read.document;
    // The base of the signed-in pages is only taken from a peer we may talk to (https, or http to
    // this machine); otherwise the answer reads as naming no site.
    auto checkSite = [this](WebsiteInfo& site) {
        if (!site.url.isEmpty() && !ApplicationSettingsFiles::isAcceptedAddress(site.url)) {
            log(QStringLiteral("Site address not taken (https, or http to this machine only): ") + site.url);
            site.url.clear();
        }
    };
    QString code;
    bool ok = false;
    switch (m_queryType) {
    case ADD_CUSTOMER:
        ok = keepAnswer(document, parseResultCodeAnswer, m_addCustomer, code);
        break;
    case AUTHENTICATE:
        ok = keepAnswer(document, parsePrivilegesAnswer, m_authenticate, code);
        break;
    case CHECK_LATEST_MAP:
        ok = keepAnswer(document, parseLatestMapAnswer, m_latestMap, code);
        break;
    case CHECK_MAP_VERSION:
        ok = keepAnswer(document, parseResultCodeAnswer, m_mapVersion, code);
        break;
    case GET_CLIENT_INFO:
        ok = keepAnswer(document, parseClientInfoAnswer, m_clientInfo, code);
        break;
    case GET_CONTENT_LIST:
        if (read.contentList) {
            m_contentList = *read.contentList;
            code = codeOf(m_contentList);
            ok = true;
        } else {
            // Another root: the frame is wrong, as for every answer.
            createConnectionLostException(CG2009, true);
        }
        break;
    case GET_CONTENT_URL:
        ok = keepAnswer(document, parseContentUrlAnswer, m_contentUrl, code);
        break;
    case GET_FTP_UPLOAD_URL:
        ok = keepAnswer(document, parseFtpUploadUrlAnswer, m_ftpUploadUrl, code);
        break;
    case GET_REGISTRATION_LIST:
        ok = keepAnswer(document, parseRegistrationListAnswer, m_registrationList, code);
        break;
    case GET_SOFTWARE_VERSION:
        ok = keepAnswer(document, parseSoftwareVersionAnswer, m_softwareVersion, code);
        break;
    case GET_SOFTWARE_VERSION2:
        ok = keepAnswer(document, parseSoftwareVersion2Answer, m_softwareVersion2, code);
        break;
    case REGISTER_ADDITIONAL_CONTENT:
        ok = keepAnswer(document, parseAdditionalContentRegistrationAnswer, m_additionalContent, code);
        break;
    case REGISTER_DEVICE:
        ok = keepAnswer(document, parseRegistrationAnswer, m_registerDevice, code);
        break;
    case UPDATE_LATEST_MAP:
        ok = keepAnswer(document, parseResultCodeAnswer, m_updateLatestMap, code);
        break;
    case UPDATE_REGISTRATION:
        ok = keepAnswer(document, parseRegistrationAnswer, m_updateRegistration, code);
        break;
    case UPGRADE_PRODUCT:
        ok = keepAnswer(document, parseRegistrationAnswer, m_upgradeProduct, code);
        break;
    case RESOLVE_SITE:
        ok = keepAnswer(document, parseWebsiteAnswer, m_resolveSite, code, checkSite);
        break;
    case GET_CONTENT_CARD_URL:
        ok = keepAnswer(document, parseWebsiteAnswer, m_contentCardUrl, code, checkSite);
        break;
    case GET_DRF_PACKAGE_FOR_REGISTRATION:
        ok = keepAnswer(document, parseDrfPackageAnswer, m_drfPackage, code);
        break;
    case NOTIFY_CLIENT_EVENT:
        m_clientEventResult.clear();
        ok = keepAnswer(document, parseResultCodeAnswer, m_clientEventResult, code);
        break;
    case GET_DEVICE_INFORMATION:
        ok = keepAnswer(document, parseDeviceInformationAnswer, m_deviceInformation, code);
        break;
    default:
        return;
    }
    if (ok)
        log(m_queryName + QStringLiteral(" finish with code ") + code);
    else if (m_queryType == NOTIFY_CLIENT_EVENT || m_queryType == GET_DEVICE_INFORMATION)
        log(m_queryName + QStringLiteral(" received connection lost!"));
    else
        m_error = true;
}

// ---- Result getters ----

void QueryManager::checkResult(const QString& resultCode, const QStringList& accepted,
                               const ErrorParameters& parameters) {
    if (m_error)
        throw createConnectionLostException(CG2009, false);
    if (accepted.contains(resultCode))
        return;
    boost::shared_ptr<ErrorCode> errorCode = makeErrorCode(kServerErrorPrefix + resultCode);
    errorCode->parameters = parameters;
    throw createServerException(errorCode, false);
}

QString QueryManager::overwriteBaseUrl(const QString& url, const QString& from, const QString& to) {
    if (from.isEmpty())
        return url;
    QString result = url;
    return result.replace(from, to, Qt::CaseInsensitive);
}

void QueryManager::overwritePackageUrls(QVector<DownloadPackage_T>& packages) {
    const GeneralSettingsRecord general = m_settings->getGeneralSettings();
    if (!general.urlOverwriteOn)
        return;
    for (DownloadPackage_T& package : packages)
        package.url =
            overwriteBaseUrl(package.url, general.baseUrlToOverwrite, general.baseUrlOverwriteChange);
}

void QueryManager::getAddCustomerResult(QString& resultCode) {
    resultCode = m_addCustomer;
    checkResult(resultCode, {kResultOk});
}

void QueryManager::getAuthenticateResult(ServerListResult<QString>& result) {
    result = m_authenticate;
    checkResult(result.resultCode, {kResultOk});
}

void QueryManager::getLatestMapResult(LatestMapInfo& result) {
    result = m_latestMap;
    const QStringList accepted = {kResultOk, kResult221};
    ErrorParameters parameters;
    if (!accepted.contains(result.resultCode) && !result.updateUntil.isEmpty())
        parameters[kDateKey] = result.updateUntil.section(QLatin1Char('T'), 0, 0);
    checkResult(result.resultCode, accepted, parameters);
}

void QueryManager::getMapVersionResult(QString& resultCode) {
    resultCode = m_mapVersion;
    if (m_error)
        throw createConnectionLostException(CG2009, false);
    // Inverted: "100" means the device already has the newest map.
    if (resultCode == kResultOk)
        throw createServerException(makeErrorCode(kServerErrorPrefix + resultCode), false);
}

void QueryManager::getClientInfoResult(ClientInfoResult& result) {
    result = m_clientInfo;
    checkResult(result.resultCode, {kResultOk});
}

void QueryManager::getContentListResult(ContentListResult& result) {
    result = m_contentList;
    checkResult(result.resultCode, {kResultOk});
}

void QueryManager::getContentUrlResult(ServerListResult<DownloadPackage_T>& result) {
    result = m_contentUrl;
    checkResult(result.resultCode, {kResultOk});
    overwritePackageUrls(result.entries);
}

void QueryManager::getFtpUploadUrlResult(StringPair& result) {
    result = m_ftpUploadUrl;
    checkResult(result.first, {kResultOk});
}

void QueryManager::getRegistrationListResult(ServerListResult<RegistrationRecord>& result) {
    result = m_registrationList;
    checkResult(result.resultCode, {kResultOk});
}

void QueryManager::getSoftwareVersionResult(SoftwareFileInfo& result) {
    result = m_softwareVersion;
    checkResult(result.resultCode, {kResultOk, kResult103});
}

void QueryManager::getSoftwareVersion2Result(SoftwareVersionInfo& result) {
    result = m_softwareVersion2;
    checkResult(result.resultCode, {kResultOk, kResult103});
    // Without the flag: with the overwrite off both addresses are empty.
    const GeneralSettingsRecord general = m_settings->getGeneralSettings();
    result.package.url =
        overwriteBaseUrl(result.package.url, general.baseUrlToOverwrite, general.baseUrlOverwriteChange);
}

void QueryManager::getRegisterAdditionalContentResult(RegistrationResult& result) {
    result = m_additionalContent;
    checkResult(result.resultCode, {kResultOk});
}

void QueryManager::getRegisterDeviceResult(RegistrationResult& result) {
    result = m_registerDevice;
    checkResult(result.resultCode, {kResultOk});
}

void QueryManager::getUpdateLatestMapResult(QString& resultCode) {
    resultCode = m_updateLatestMap;
    checkResult(resultCode, {kResultOk, kResult218});
}

void QueryManager::getUpdateRegistrationResult(RegistrationResult& result) {
    result = m_updateRegistration;
    checkResult(result.resultCode, {kResultOk});
}

void QueryManager::getUpgradeProductResult(RegistrationResult& result) {
    result = m_upgradeProduct;
    checkResult(result.resultCode, {kResultOk});
}

void QueryManager::getResolveSiteResult(WebsiteInfo& result) {
    result = m_resolveSite;
    checkResult(result.resultCode, {kResultOk});
}

void QueryManager::getContentCardUrlResult(WebsiteInfo& result) {
    result = m_contentCardUrl;
    checkResult(result.resultCode, {kResultOk});
}

void QueryManager::getDrfPackageResult(DrfPackageInfo& result) {
    result = m_drfPackage;
    ErrorParameters parameters;
    if (result.resultCode == kResult251)
        parameters[kRestoreNumberKey] = kRestoreNumberValue;
    checkResult(result.resultCode, {kResultOk}, parameters);
    overwritePackageUrls(result.packages);
}

QString QueryManager::getNotifyClientEventResult() {
    if (m_error || m_clientEventResult.isEmpty())
        return CG2009;
    return m_clientEventResult == kResultOk ? QString() : kServerErrorPrefix + m_clientEventResult;
}

void QueryManager::getDeviceInformationResult(ServerListResult<DeviceInfoEntry>& result) {
    result = m_deviceInformation;
}

} // namespace ZorivanLorix

/*
 * Sends the program's queries to the server one at a time and keeps the answers in records. A
 * query passes begin, which takes m_busy, then has its values gathered and its parameters built,
 * and goes through send and sendQuery onto the network, or waits in m_request while a client event
 * is on its way. The reply collects in m_buffer under a size cap and two time limits, and
 * commandFinished closes it and has it parsed on a reader thread. Back on this object's thread
 * answerRead and dispatch store the record, set m_error and m_refused, free m_busy and emit
 * ServerReplyFinish_signal. A new query can begin only after that, so the query's name, type,
 * request and buffer belong to one query at a time.
 */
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
#include "gui/core/ISettingsManager.h"
#include "gui/core/ProgramEnvironment.h"
#include "gui/core/ProgramPeers.h"
#include "gui/core/ServerFlow.h"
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
const QString kLocaleKey = QStringLiteral("locale");

// The parameters most queries share, each sent only by the types that carry it, always first and in this
// order (the command, the account, the registration, the device, the locale); a type's own follow them.
enum SharedPart {
    // Each part is a bit of its own, so a type's set is their sum and addTypeParameters can test
    // each one alone.
    kCmdPart = 1,
    kCredentialsPart = 2,
    kRegistrationPart = 4,
    kDevicePart = 8,
    kLocalePart = 16,
};
// A type that has no parameters to send: asking for it is a programming error.
const int kNoParameters = -1;

// Gives the shared parts of a type as bits: GET_SOFTWARE_VERSION2, for example, gives 1 + 2 + 8 +
// 16 = 27, which is all but the registration. A new type has to be entered here, or startQuery
// treats it as a programming error. GET_DEVICE_INFORMATION is left out on purpose of the cases, as
// getDeviceInformation builds its parameters itself.
int sharedParts(ServerQueryType type) {
    switch (type) {
    case AUTHENTICATE:
    case GET_SOFTWARE_VERSION:
    case NOTIFY_CLIENT_EVENT:
        return kCmdPart;
    case ADD_CUSTOMER:
    case REGISTER_ADDITIONAL_CONTENT:
        return kCmdPart | kCredentialsPart;
    case CHECK_LATEST_MAP:
    case UPDATE_LATEST_MAP:
        return kCmdPart | kCredentialsPart | kRegistrationPart | kDevicePart;
    case CHECK_MAP_VERSION:
    case GET_CLIENT_INFO:
        return kCmdPart | kDevicePart;
    case GET_CONTENT_LIST:
        return kCmdPart | kCredentialsPart | kRegistrationPart | kDevicePart | kLocalePart;
    case GET_CONTENT_URL:
    case GET_FTP_UPLOAD_URL:
    case UPDATE_REGISTRATION:
    case UPGRADE_PRODUCT:
        return kCmdPart | kCredentialsPart | kRegistrationPart;
    case GET_REGISTRATION_LIST:
    case REGISTER_DEVICE:
        return kCmdPart | kCredentialsPart | kDevicePart;
    case GET_SOFTWARE_VERSION2:
        return kCmdPart | kCredentialsPart | kDevicePart | kLocalePart;
    case GET_DRF_PACKAGE_FOR_REGISTRATION:
        return kCmdPart | kCredentialsPart | kLocalePart;
    case RESOLVE_SITE:
    case GET_CONTENT_CARD_URL:
        return kLocalePart;
    default:
        return kNoParameters;
    }
}

// Decides only whether a missing device manager is logged; the query goes out all the same. Types
// such as GET_CONTENT_URL are here although they send no device part, because their registration
// comes from the device manager too.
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

// Decides only whether a missing sign-in is logged; it stops no query.
bool needsLogin(int type) {
    return type != AUTHENTICATE && type != RESOLVE_SITE && type != GET_SOFTWARE_VERSION2 &&
           type != GET_CLIENT_INFO && type != GET_SOFTWARE_VERSION;
}

// The result code of a record, for the log. Answers that are a bare code or a pair have overloads
// of their own, which win over the template; other records must have a resultCode field.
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
    // A new record for each answer: a wrong frame then leaves both the kept record and the code as
    // they were, and no half-read data gets into the kept one.
    Record record;
    try {
        parse(document, record);
    } catch (const boost::shared_ptr<ConnectionLostException>&) {
        // Only a wrong frame ends here as false; an exception of another type goes on to the
        // caller.
        return false;
    }
    // Adjusted before it is copied, so a value that adjust takes out never reaches the kept
    // record.
    adjust(record);
    kept = record;
    code = codeOf(record);
    return true;
}

// The form for answers that are kept just as they were read.
template <typename Record>
bool keepAnswer(const QDomDocument& document, void (*parse)(const QDomDocument&, Record&), Record& kept,
                QString& code) {
    return keepAnswer(document, parse, kept, code, [](Record&) {});
}

} // namespace

// An answer, read off the GUI thread: the largest real one, a content list of 15 MB, holds the reader for
// half a second.
struct QueryManager::ReadAnswer {
    // False from the start, so a default ReadAnswer counts as a failed answer; commandFinished
    // uses that for a query that ran out of time.
    bool parsed = false;
    // Over a limit of a server answer, or against a rule of the guard: never parsed.
    bool refused = false;
    // The reader's own account of a failure, logged later by answerRead.
    QString error;
    QDomDocument document;
    // The content list, read there into its records without a tree when its root is right (its reader
    // refuses only another root, and that refusal is logged, which only the GUI thread does). The other
    // answers are a few records each, walked from their tree on the GUI thread.
    std::optional<ContentListResult> contentList;

    // Runs on the reader thread, so it writes only to this object and logs nothing. When neither
    // parsed nor refused is set afterwards, the text was simply not readable.
    void readFrom(const QByteArray& text, int type) {
        if (type != GET_CONTENT_LIST) {
            const XmlOutcome outcome = readGuardedXmlOutcome(text, XmlKind::ServerAnswer, document, &error);
            parsed = outcome == XmlOutcome::Read;
            refused = outcome == XmlOutcome::Refused;
            return;
        }
        // Made before the reading, because the reader fills the record in place.
        contentList.emplace();
        const ContentListReading reading = readContentListAnswer(text, *contentList, &error);
        // Another root still counts as parsed: the text was readable, and keepAnswerOf tells the
        // wrong frame by the empty contentList.
        parsed = reading == ContentListReading::Read || reading == ContentListReading::OtherRoot;
        refused = reading == ContentListReading::Refused;
        // A list is left only after a full read, so a filled contentList needs no further check.
        if (reading != ContentListReading::Read)
            contentList.reset();
    }
};

// A snapshot of what queries may send, gathered anew for each query so that a changed account,
// device or setting counts from the next one on. A value whose source is not there stays empty.
struct QueryManager::Values {
    QString email, password;
    QString registrationId, registrationName;
    QString deviceClientType, deviceClientVersion, deviceUid, hardwareId, gpsTimestamp;
    QString locale;
    QString appClientType, appVersion;
    QString contentCardPath;
};

// Makes and registers the program's manager at the first call; later calls return the same one.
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
      m_answerDeadline(this, [this] { wholeAnswerTimeout(); }),
      m_reportDeadline(this, [this] { reportTimeout(); }) {
    // Started again whenever data comes, so it measures the silence and not the whole length of
    // the answer, which m_answerDeadline does.
    m_noDataTimer->setSingleShot(true);
    // Never early: a silence that runs to the end of the answer's whole time ends after that time.
    m_noDataTimer->setTimerType(Qt::PreciseTimer);
    connect(m_noDataTimer, &QTimer::timeout, this, &QueryManager::noDataTimeout);
}

QueryManager::~QueryManager() {
    // A read still running ends here, and its answer reaches nobody.
    for (QThread* reader : std::as_const(m_answerReaders)) {
        // The order matters: once disconnected, the finished handler can no longer use this
        // object, and the thread must have ended before it is deleted, as Qt does not allow a
        // running QThread to be destroyed. Readers whose handler has run are no longer in the
        // list.
        reader->disconnect(this);
        reader->wait();
        delete reader;
    }
    // Only its own registration is taken back, so the end of one manager does not unregister
    // another.
    if (registered() == this)
        registerInstance(nullptr);
}

// Comes before the first query. The settings are used later without a null check, while devices
// and accounts may be null: gatherValues then logs that and leaves their values empty, but for the
// client type.
bool QueryManager::init(IDeviceManager* devices, IAccountManager* accounts) {
    m_settings = givenOrOwn(m_settings);
    m_devices = devices;
    m_accounts = accounts;
    return true;
}

void QueryManager::log(const QString& text) {
    GuiLogger::instance()->addEntry(text);
}

// Takes the manager for one query. While another is running it returns false and changes nothing,
// so the running query keeps its name and records; no signal follows for the refused one, and its
// caller must not wait for it. Once taken, m_busy stays set until the query's end, through the
// wait for a client event and the parsing.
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

// Collects the values and logs what is missing, but never stops the query: the server is left to
// judge an empty account or device. It relies on m_queryName for its log lines, so begin has to
// come first.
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
        values.deviceClientType = clientTypeOf(software);
        values.deviceClientVersion = software.version;
        values.deviceUid = software.deviceUID;
        values.hardwareId = software.hardwareID;
        values.gpsTimestamp = software.gts;
        const RegistrationRecord registration = m_devices->getCurrentRegistration();
        values.registrationId = registration.id;
        values.registrationName = registration.name;
    } else {
        // Only the client type gets a value without a device manager; the version, the identifiers
        // and the registration stay empty.
        values.deviceClientType = QStringLiteral("_");
    }
    const UserSettingsRecord user = m_settings->getUserSettings();
    // Language and country joined by an underscore: "de" and "DE" give "de_DE".
    values.locale = user.languageToken + QLatin1Char('_') + user.country;
    const AppVersionInfo version = m_settings->getApplicationVersion();
    // The program's own type and version, kept apart from the device's because both kinds of query
    // name them clientType and clientVersion.
    values.appClientType = version.platformName;
    values.appVersion = version.version;
    return values;
}

QString QueryManager::eventValue(int index) {
    // Worked out at the first event and kept for the run.
    if (m_eventValues.isEmpty()) {
        const AppVersionInfo version = m_settings->getApplicationVersion();
        // The order here is the index used by addOwnParameters: 0 the version, 1 the build without
        // its first six characters, 2 the name of the Windows version. A build of six characters
        // or fewer gives an empty text.
        m_eventValues << version.version << version.build.mid(6) << windowsVersionName();
    }
    // An index outside the list gives an empty text, not an error.
    return m_eventValues.value(index);
}

void QueryManager::addTypeParameters(ServerQueryType type, const Values& v, QueryParameters& p) {
    const int parts = sharedParts(type);
    // Has to be tested before the parts: -1 has every bit set, so each test below would succeed
    // and all shared parameters would be added.
    if (parts == kNoParameters) {
        // A programming error: the query has no parameters to send.
        log(QStringLiteral("The command is not known ") + m_queryName);
        m_busy = false; // lets the critical error's own client event go out
        pendingErrorDetail = QStringLiteral("Unknown query command!");
        handleCriticalException(createCriticalApplicationException(CG2008, false));
        return;
    }
    if (parts & kCmdPart)
        p.addPlain(QStringLiteral("cmd"), serverQueryCommand(type));
    if (parts & kCredentialsPart) {
        p.addEncoded(kEmailKey, v.email);
        p.addEncoded(kPasswordKey, v.password);
    }
    if (parts & kRegistrationPart)
        p.addEncoded(QStringLiteral("registrationID"), v.registrationId);
    if (parts & kDevicePart) {
        p.addEncoded(QStringLiteral("clientType"), v.deviceClientType);
        p.addEncoded(QStringLiteral("clientVersion"), v.deviceClientVersion);
    }
    if (parts & kLocalePart)
        p.addEncoded(kLocaleKey, v.locale);
    // Comes last, which keeps the shared parameters in front of the type's own.
    addOwnParameters(type, v, p);
}

// The client type, client version, locale and account added here belong to types whose shared
// parts lack them, so no name is sent twice: UPDATE_REGISTRATION has no device part and adds only
// the version of that pair. Moving a type to another set in sharedParts means checking its case
// here.
void QueryManager::addOwnParameters(ServerQueryType type, const Values& v, QueryParameters& p) {
    switch (type) {
    case GET_SOFTWARE_VERSION:
        // The program's own version, where the others name the device's.
        p.addEncoded(QStringLiteral("clientType"), v.appClientType);
        p.addEncoded(QStringLiteral("clientVersion"), v.appVersion);
        p.addEncoded(kLocaleKey, v.locale);
        break;
    case REGISTER_DEVICE:
        p.addEncoded(QStringLiteral("deviceUID"), v.deviceUid);
        p.addEncoded(QStringLiteral("hardwareID"), v.hardwareId);
        p.addEncoded(QStringLiteral("gpsTimestamp"), v.gpsTimestamp);
        break;
    case UPDATE_REGISTRATION:
        p.addEncoded(QStringLiteral("clientVersion"), v.deviceClientVersion);
        p.addEncoded(QStringLiteral("deviceUID"), v.deviceUid);
        p.addEncoded(QStringLiteral("hardwareID"), v.hardwareId);
        break;
    case UPGRADE_PRODUCT:
        // A registration named "Home" is sent as "Home_upgrade".
        p.addEncoded(QStringLiteral("name"), v.registrationName + QStringLiteral("_upgrade"));
        p.addEncoded(QStringLiteral("hardwareID"), v.hardwareId);
        break;
    case GET_CONTENT_CARD_URL:
        p.addEncoded(QStringLiteral("path"), v.contentCardPath);
        break;
    case NOTIFY_CLIENT_EVENT:
        // The account, when there is one: an event may come before any sign-in.
        if (!v.email.isEmpty() && !v.password.isEmpty()) {
            p.addEncoded(kEmailKey, v.email);
            p.addEncoded(kPasswordKey, v.password);
        }
        p.addEncoded(QStringLiteral("version"), eventValue(0));
        p.addEncoded(QStringLiteral("buildNumber"), eventValue(1));
        p.addEncoded(QStringLiteral("platform"), eventValue(2));
        break;
    default:
        break;
    }
}

// The type's parameters come first and the caller's extra entries after them.
QueryParameters QueryManager::parametersOf(ServerQueryType type, const QMap<QString, QString>& extra) {
    const Values values = gatherValues(type);
    QueryParameters parameters;
    addTypeParameters(type == GET_DEVICE_INFORMATION ? ServerQueryType(NO_SERVER_QUERY) : type, values,
                      parameters);
    // Holds for every client event except the user's feedback, and for no other type.
    const bool fileNameAsBase64 = type == NOTIFY_CLIENT_EVENT && extra.value(kEventKey) != kEventUserFeedback;
    parameters.addEntries(extra, fileNameAsBase64);
    return parameters;
}

// begin comes before the parameters are built, since gathering them logs under the name it sets.
// False means that another query is running.
bool QueryManager::startQuery(ServerQueryType type, const QMap<QString, QString>& extra) {
    if (!begin(type))
        return false;
    return send(type, parametersOf(type, extra));
}

bool QueryManager::startQuery(ServerQueryType type) {
    return startQuery(type, QMap<QString, QString>());
}

// Asks for the client type and version the caller names, not those of the current device. A type
// of "_" and an empty version are left out: with both, and without appendDrfInfo, only the
// command, the email and the password are sent.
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

// Asks about the program itself, by its own client type and version; the overload with arguments
// asks about the client the caller names.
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

// The device is described by the caller's entries alone, where startQuery with the same type would
// take it from the current device.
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
    // Called for its log lines only; the client type and version come from the caller, so the
    // values are not needed.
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
    // Called for its log lines only, as this query sends no account or device values.
    gatherValues(GET_DEVICE_INFORMATION);
    QueryParameters p;
    p.addPlain(QStringLiteral("cmd"), kCmdGetDeviceInformation);
    p.addEncoded(QStringLiteral("clientType"), clientType);
    // Only the language here, "de" for example, where the other queries send language and country
    // as "de_DE".
    p.addEncoded(QStringLiteral("locale"), m_settings->getUserSettings().languageToken);
    return send(GET_DEVICE_INFORMATION, p);
}

// Takes the last bytes of a reply and lets go of it and its network manager, whose pointers it
// clears for the caller. Returns the reply's error text for the log; without a reply that is
// empty.
QString QueryManager::endReply(QPointer<QNetworkReply>& reply, QNetworkAccessManager*& network,
                               QByteArray& buffer) {
    QString error;
    if (reply) {
        appendWithinCap(*reply, buffer, kServerAnswerCap);
        // Read before the abort below, so that the text tells how the reply itself ended.
        error = reply->errorString();
        // Disconnected before the abort, so no signal of that abort comes back into the handlers
        // here.
        reply->disconnect(this);
        reply->abort();
        reply->close();
    }
    reply = nullptr;
    if (network) {
        // Deleted later and not at once, as this may run while its events are still being handled.
        // The reply is the manager's child and goes with it.
        network->deleteLater();
        network = nullptr;
    }
    return error;
}

// A site query is a GET with its parameters in the address; any other is a POST to the client
// interface with the same encoded parameters as its body.
QueryManager::Request QueryManager::requestOf(ServerQueryType type, const QueryParameters& parameters) {
    const ServerUrlRecord urls = m_settings->getServerUrls();
    Request request;
    request.get = isSiteQuery(type);
    if (request.get) {
        // The parameters are encoded already; fromEncoded takes them as such, so they are not
        // encoded a second time.
        request.address = QUrl::fromEncoded(urls.siteQuery.toUtf8() + '?' + parameters.encoded());
        request.logText = QStringLiteral("Send request ") + urls.siteQuery + parameters.logText();
    } else {
        request.address = QUrl(urls.clientInterface);
        request.body = parameters.encoded();
        request.logText = QStringLiteral("Send post request ") + urls.clientInterface + parameters.logText();
    }
    return request;
}

// Sets the proxy before the request is made, because a manager's proxy counts for the requests
// that follow it.
QNetworkReply* QueryManager::transmit(QNetworkAccessManager& network, const Request& request) {
    applyUserProxy(network, m_settings->getUserSettings().proxy);
    const AppVersionInfo version = m_settings->getApplicationVersion();
    QNetworkRequest sent(request.address);
    sent.setRawHeader("User-Agent",
                      (kUserAgentPrefix + version.version + QLatin1Char('_') + version.build).toLatin1());
    sent.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    QNetworkReply* reply = request.get ? network.get(sent) : network.post(sent, request.body);
    log(request.logText);
    // Set before control returns to the event loop, thus ahead of the first data handled there.
    limitReply(*reply, kServerAnswerCap);
    return reply;
}

// Builds the whole request now and keeps it in m_request, so a query that has to wait goes out
// with the address and values of this moment. Always returns true: the end, good or bad, is told
// by ServerReplyFinish_signal.
bool QueryManager::send(ServerQueryType type, const QueryParameters& parameters) {
    m_queryType = type;
    m_request = requestOf(type, parameters);
    if (m_report) {
        log(QStringLiteral("Query ") + m_queryName +
            QStringLiteral(" goes out after the client event on its way"));
        // Marks that the kept request has still to be sent by sendQuery. m_busy stays set
        // meanwhile, so no other query can overwrite it.
        m_waitsForReport = true;
        return true;
    }
    sendQuery();
    return true;
}

void QueryManager::sendQuery() {
    m_waitsForReport = false;
    if (ServerFlow::isGone(m_request.address)) {
        log(QStringLiteral("Query ") + m_queryName +
            QStringLiteral(" not sent: its server did not answer in time before, in this flow"));
        // Ends from the event loop, as every answer does: its caller is waiting by then.
        QMetaObject::invokeMethod(
            this, [this]() { endUnsent(); }, Qt::QueuedConnection);
        return;
    }
    // Remembered at the start, so that a failure by time is counted for the flow the query was
    // sent in, even if another flow has begun by then.
    m_flow = ServerFlow::current();
    m_network = new QNetworkAccessManager(this);
    m_reply = transmit(*m_network, m_request);
    connect(m_reply, &QNetworkReply::readyRead, this, &QueryManager::readyRead, Qt::QueuedConnection);
    // The cap is also checked as the data arrives: the queued handler may run only after a flood of data
    // has already been taken in.
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        // Counts what is already in the buffer: with a cap of 100 bytes and 60 taken, 41 waiting
        // bytes are handled at once, while 40 can wait for the queued handler.
        if (m_reply && m_reply->bytesAvailable() > kServerAnswerCap - m_buffer.size())
            readyRead();
    });
    // Queued, so that an abort called in one of the handlers returns before commandFinished takes
    // the reply apart.
    connect(m_reply, &QNetworkReply::finished, this, &QueryManager::commandFinished, Qt::QueuedConnection);
    // Called directly, while the reply is still there to give its error text.
    connect(m_reply, &QNetworkReply::errorOccurred, this, &QueryManager::slotError);
    m_timedOut = false;
    m_refused = false;
    // The whole time first: with the two limits alike (LORIX_TIMEOUT_MS), the silence cannot end before it.
    m_answerDeadline.start();
    m_noDataTimer->start(timeoutMilliseconds(kNoDataMilliseconds));
}

// Ends a query that never reached the network as a transport error, with m_refused cleared because
// no answer was judged.
void QueryManager::endUnsent() {
    m_buffer.clear();
    m_error = true;
    m_refused = false;
    // Freed before the signal, so that a slot may start the next query straight away.
    m_busy = false;
    Q_EMIT ServerReplyFinish_signal();
}

// Moves the waiting bytes into m_buffer; false means that the cap was passed. Without a reply
// there is nothing to take, which counts as success.
bool QueryManager::takeAnswerBytes() {
    if (!m_reply || appendWithinCap(*m_reply, m_buffer, kServerAnswerCap))
        return true;
    // Aborted: the empty answer then fails, as one the server sent too large.
    m_refused = true;
    log(QStringLiteral("Server answer larger than ") + QString::number(kServerAnswerCap) +
        QStringLiteral(" bytes at ") + m_queryName);
    return false;
}

void QueryManager::readyRead() {
    // The reply can be gone already, as a queued call may arrive after endReply has cleared it.
    // After an answer over the cap the timer is not started again: the reply is ending.
    if (m_reply && takeAnswerBytes())
        m_noDataTimer->start(timeoutMilliseconds(kNoDataMilliseconds));
}

void QueryManager::slotError(QNetworkReply::NetworkError code) {
    log(QStringLiteral("Request error ") + QString::number(int(code)) + QStringLiteral(" at ") + m_queryName);
    log(QStringLiteral("Error string: ") + (m_reply ? m_reply->errorString() : QString()));
    // Holds only until the answer is read: answerRead clears it when the body can be parsed, so an
    // HTTP error with a readable answer still counts as answered.
    m_error = true;
}

void QueryManager::noDataTimeout() {
    if (!m_reply)
        return;
    // An answer whose whole time is up too ends for that: a late answer, however much of it came.
    if (m_answerDeadline.hasPassed()) {
        wholeAnswerTimeout();
        return;
    }
    log(QStringLiteral("No data from the server for ") + QString::number(m_noDataTimer->interval()) +
        QStringLiteral(" ms at ") + m_queryName);
    // Set before the abort, so that commandFinished knows the cause, logs no second time-out and
    // gives up the bytes that came.
    m_timedOut = true;
    m_reply->abort(); // ends as a transport error
}

// Reached from the deadline itself and from noDataTimeout when both limits are up.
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
    // The finished signal may be handled before the deadline's timer fires, so the time is asked
    // here as well and a late answer is late in either order. The second condition keeps a
    // time-out already logged from being logged again.
    if (m_answerDeadline.hasPassed() && !m_timedOut) {
        log(QStringLiteral("Answer not complete after ") + QString::number(m_answerDeadline.milliseconds()) +
            QStringLiteral(" ms at ") + m_queryName);
        m_timedOut = true;
    }
    m_answerDeadline.stop();
    if (m_timedOut) {
        // The rest of this flow does not ask that server again.
        ServerFlow::failedByTime(m_request.address, m_flow);
    }
    // What came after the last read may pass the cap as well.
    takeAnswerBytes();
    // Has to follow takeAnswerBytes: endReply also appends what is left, but does not look at
    // whether the cap was passed, so the refusal would go unrecorded.
    const QString networkError = endReply(m_reply, m_network, m_buffer);

    if (m_timedOut) {
        // Nothing is parsed after a time-out: the empty ReadAnswer takes the failure path even if
        // the bytes happen to make a whole document.
        answerRead(ReadAnswer(), networkError);
        return;
    }
    // The buffer stays for the log of a failure.
    readOffThread(m_buffer, m_queryType,
                  [this, networkError](const ReadAnswer& read) { answerRead(read, networkError); });
}

// Parses the text on a thread of its own and calls `then` with the result on this object's thread.
// The result is shared by both sides without a lock, because the thread writes it before it
// finishes and the handler reads it only afterwards.
void QueryManager::readOffThread(const QByteArray& text, int type,
                                 std::function<void(const ReadAnswer&)> then) {
    auto read = std::make_shared<ReadAnswer>();
    // Captures copies of the text and the type, so the thread never touches the manager's members.
    QThread* reader = QThread::create([text, read, type] { read->readFrom(text, type); });
    // Listed before it starts, so that the destructor finds any reader that may still be running.
    m_answerReaders.append(reader);
    // Queued to this object's thread; a manager gone before the end takes the connection with it.
    connect(reader, &QThread::finished, this, [this, reader, read, then = std::move(then)] {
        // Taken off the list before deleteLater, or the destructor could delete the same thread
        // again. It also comes before `then`, whose signal may lead to new queries and new
        // readers.
        m_answerReaders.removeOne(reader);
        reader->deleteLater();
        then(*read);
    });
    // Started only after the connection is made, so that even a very short read cannot finish
    // unnoticed.
    reader->start();
}

// The common end of the queries that were sent: a failed answer is logged with its text, a parsed
// one goes to dispatch. Both then free the manager and emit the signal once.
void QueryManager::answerRead(const ReadAnswer& read, const QString& networkError) {
    const bool parsed = read.parsed;
    const QString& parseError = read.error;
    if (!parsed) {
        log(QStringLiteral("Invalid server response for ") + m_queryName);
        log(QStringLiteral("Response: ") + GuiLogger::payloadText(m_buffer));
        if (!parseError.isEmpty())
            log(QStringLiteral("Parsing error: ") + parseError);
        log(QStringLiteral("Network error: ") + networkError);
        // Cleared only after the response was logged from it, and in both branches, so the next
        // answer starts with an empty buffer.
        m_buffer.clear();
        m_error = true;
        // Keeps a refusal already set for an answer over the cap, and adds one made by the reader.
        m_refused = m_refused || read.refused;
    } else {
        m_buffer.clear();
        // Cleared before dispatch, which may set it again for an answer with a wrong frame.
        m_error = false;
        dispatch(read);
    }
    m_timedOut = false;
    // The state is settled before the signal: a slot may start the next query at once, and a later
    // change here would hit that one.
    m_busy = false;
    Q_EMIT ServerReplyFinish_signal();
}

// Three outcomes: no value for a type that has no record, where nothing is logged or marked; true
// for a kept answer, logged with its code; false for a wrong frame.
void QueryManager::dispatch(const ReadAnswer& read) {
    QString code;
    const std::optional<bool> kept = keepAnswerOf(read, code);
    if (!kept)
        return;
    // A wrong frame sets m_error for the types other than the client event and the device
    // information, which only log it.
    if (*kept)
        log(m_queryName + QStringLiteral(" finish with code ") + code);
    else if (m_queryType == NOTIFY_CLIENT_EVENT || m_queryType == GET_DEVICE_INFORMATION)
        log(m_queryName + QStringLiteral(" received connection lost!"));
    else
        m_error = true;
}

// Picks the reader and the record that belong to m_queryType. This is safe after the parsing on
// the other thread, since m_busy kept the type from changing. On false the record of an earlier
// answer stays, unless it was emptied beforehand as begin does for some types.
std::optional<bool> QueryManager::keepAnswerOf(const ReadAnswer& read, QString& code) {
    const QDomDocument& document = read.document;
    // The base of the signed-in pages is only taken from a peer we may talk to (https, or http to
    // this machine); otherwise the answer reads as naming no site.
    auto checkSite = [this](WebsiteInfo& site) {
        if (!site.url.isEmpty() && !ApplicationSettingsFiles::isAcceptedAddress(site.url)) {
            log(QStringLiteral("Site address not taken (https, or http to this machine only): ") + site.url);
            // Runs as the adjust step of keepAnswer, so the kept record never holds the address,
            // while the answer's result code is kept and logged as usual.
            site.url.clear();
        }
    };
    switch (m_queryType) {
    case ADD_CUSTOMER:
        return keepAnswer(document, parseResultCodeAnswer, m_addCustomer, code);
    case AUTHENTICATE:
        return keepAnswer(document, parsePrivilegesAnswer, m_authenticate, code);
    case CHECK_LATEST_MAP:
        return keepAnswer(document, parseLatestMapAnswer, m_latestMap, code);
    case CHECK_MAP_VERSION:
        return keepAnswer(document, parseResultCodeAnswer, m_mapVersion, code);
    case GET_CLIENT_INFO:
        return keepAnswer(document, parseClientInfoAnswer, m_clientInfo, code);
    case GET_CONTENT_LIST:
        if (!read.contentList) {
            // Another root: the frame is wrong, announced as every answer's reader announces it.
            createConnectionLostException(CG2009, true);
            return false;
        }
        // Copied whole: the records were made on the reader thread, and no tree has to be walked
        // here.
        m_contentList = *read.contentList;
        code = codeOf(m_contentList);
        return true;
    case GET_CONTENT_URL:
        return keepAnswer(document, parseContentUrlAnswer, m_contentUrl, code);
    case GET_FTP_UPLOAD_URL:
        return keepAnswer(document, parseFtpUploadUrlAnswer, m_ftpUploadUrl, code);
    case GET_REGISTRATION_LIST:
        return keepAnswer(document, parseRegistrationListAnswer, m_registrationList, code);
    case GET_SOFTWARE_VERSION:
        return keepAnswer(document, parseSoftwareVersionAnswer, m_softwareVersion, code);
    case GET_SOFTWARE_VERSION2:
        return keepAnswer(document, parseSoftwareVersion2Answer, m_softwareVersion2, code);
    case REGISTER_ADDITIONAL_CONTENT:
        return keepAnswer(document, parseAdditionalContentRegistrationAnswer, m_additionalContent, code);
    case REGISTER_DEVICE:
        return keepAnswer(document, parseRegistrationAnswer, m_registerDevice, code);
    case UPDATE_LATEST_MAP:
        return keepAnswer(document, parseResultCodeAnswer, m_updateLatestMap, code);
    case UPDATE_REGISTRATION:
        return keepAnswer(document, parseRegistrationAnswer, m_updateRegistration, code);
    case UPGRADE_PRODUCT:
        return keepAnswer(document, parseRegistrationAnswer, m_upgradeProduct, code);
    case RESOLVE_SITE:
        return keepAnswer(document, parseWebsiteAnswer, m_resolveSite, code, checkSite);
    case GET_CONTENT_CARD_URL:
        return keepAnswer(document, parseWebsiteAnswer, m_contentCardUrl, code, checkSite);
    case GET_DRF_PACKAGE_FOR_REGISTRATION:
        return keepAnswer(document, parseDrfPackageAnswer, m_drfPackage, code);
    case NOTIFY_CLIENT_EVENT:
        // Emptied first, because keepAnswer leaves its target alone on a wrong frame, and the code
        // of an earlier event would otherwise pass for this one's.
        m_clientEventResult.clear();
        return keepAnswer(document, parseResultCodeAnswer, m_clientEventResult, code);
    case GET_DEVICE_INFORMATION:
        return keepAnswer(document, parseDeviceInformationAnswer, m_deviceInformation, code);
    default:
        return std::nullopt;
    }
}

// Takes the answer to a client event sent beside the queries, and only logs it. It leaves m_error,
// m_busy, m_buffer and the kept event result alone and emits nothing, so a query running or
// waiting meanwhile is not disturbed.
void QueryManager::reportAnswerRead(const ReadAnswer& read, const QByteArray& answer,
                                    const QString& networkError) {
    QString result;
    QString code;
    // Logged as the answer to a waited-for event is.
    const QString name = serverQueryName(NOTIFY_CLIENT_EVENT);
    // The document is looked at only when it was parsed; an unreadable answer and one with a wrong
    // frame are logged alike below.
    if (read.parsed && keepAnswer(read.document, parseResultCodeAnswer, result, code)) {
        log(name + QStringLiteral(" finish with code ") + code);
    } else {
        log(QStringLiteral("Invalid server response for ") + name);
        log(QStringLiteral("Response: ") + GuiLogger::payloadText(answer));
        log(QStringLiteral("Network error: ") + networkError);
    }
}

} // namespace ZorivanLorix

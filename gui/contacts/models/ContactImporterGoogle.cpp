#include "gui/contacts/models/ContactImporterGoogle.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QThread>
#include <QTimerEvent>
#include <QUrl>
#include <utility>

#include "gui/contacts/models/CountryTable.h"
#include "gui/core/GuardedXml.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/ISettingsManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/ProgramEnvironment.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/server/ReplyLimits.h"
#include "gui/server/UserProxy.h"

namespace ZorivanLorix {

namespace {

const char kLoginPath[] = "/accounts/ClientLogin";
const char kContactsPath[] = "/m8/feeds/contacts/";
const char kContactsQuery[] = "/full?max-results=999999";
const char kGeocodePath[] = "/maps/api/geocode/xml?address=";
const char kGeocodeQuery[] = "&sensor=false";
const int kTimeoutMs = 30000;
const int kPacingMs = 125;
const int kOverLimitEnd = 2; // the third over-limit answer ends the geocoding
// The most of an answer copied in one turn of the event loop.
constexpr qint64 kReadSliceBytes = 256 * 1024;

void log(const QString& text) {
    GuiLogger::instance()->addEntry(text);
}

QString firstChildValue(const QDomNode& node) {
    return node.firstChild().nodeValue();
}

// The parts of a postal address that a geocoding result names.
struct GeocodedAddress {
    QString street;
    QString city;
    QString country; // its ISO 3 code
    QString postalCode;
    QString houseNumber;
    // A street number that a following component without types (its sub-number) joins.
    QString streetNumber;

    bool complete() const { return !street.isEmpty() && !city.isEmpty() && !country.isEmpty(); }
};

// What an address component of the kind `type`, with its long name, gives the address.
void takeGeocodeComponent(GeocodedAddress& address, const QString& type, const QString& longName,
                          const QDomElement& component, const CountryTable& countries) {
    if (type == QLatin1String("route") || type == QLatin1String("street_address") ||
        type == QLatin1String("intersection")) {
        address.street = longName;
    } else if (type == QLatin1String("locality")) {
        address.city = longName;
    } else if (type == QLatin1String("country")) {
        const QDomElement shortName = component.firstChildElement(QStringLiteral("short_name"));
        address.country = shortName.isNull() ? countries.iso3ForName(longName)
                                             : countries.iso3ForIso2(firstChildValue(shortName));
    } else if (type == QLatin1String("street_number")) {
        address.houseNumber = longName;
        address.streetNumber = longName;
    } else if (type == QLatin1String("postal_code")) {
        address.postalCode = longName;
    }
}

// The address the components of one geocoding result name, in their order.
GeocodedAddress readGeocodedAddress(const QDomNodeList& components, const CountryTable& countries) {
    GeocodedAddress address;
    for (int c = 0; c < components.count(); ++c) {
        const QDomElement component = components.at(c).toElement();
        const QDomNodeList types = component.elementsByTagName(QStringLiteral("type"));
        const QDomElement longNameElement = component.firstChildElement(QStringLiteral("long_name"));
        const QString longName = longNameElement.isNull() ? QString() : firstChildValue(longNameElement);
        if (types.count() > 0 || longNameElement.isNull()) {
            for (int t = 0; t < types.count(); ++t)
                takeGeocodeComponent(address, firstChildValue(types.at(t)), longName, component, countries);
        } else if (!address.streetNumber.isEmpty()) {
            address.houseNumber = longName + u'/' + address.streetNumber;
            address.streetNumber.clear();
        }
    }
    return address;
}

// The contact of a feed's entry at its geocoded address.
boost::shared_ptr<ContactData> geocodedContact(const GeocodeEntry& entry, const GeocodedAddress& address) {
    boost::shared_ptr<ContactData> contact(new ContactData);
    contact->setName(entry.name);
    contact->setStreetName(address.street);
    contact->setCityName(address.city);
    contact->setCountryCode(address.country);
    if (!address.postalCode.isEmpty())
        contact->setCityPostal(address.postalCode);
    if (!address.houseNumber.isEmpty())
        contact->setHouseNumber(address.houseNumber);
    contact->setCompany(entry.company);
    contact->setHomeTelephone(entry.homeTelephone);
    contact->setHome2Telephone(entry.home2Telephone);
    contact->setBusinessTelephone(entry.businessTelephone);
    contact->setBusiness2Telephone(entry.business2Telephone);
    contact->setMobileTelephone(entry.mobileTelephone);
    return contact;
}

// The base address of a service without a trailing "/" (the paths bring their own).
QString baseOf(const QString& address) {
    QString base = address;
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

} // namespace

ContactImporterGoogle::ContactImporterGoogle(const ProgramPeers& managers)
    : m_network(new QNetworkAccessManager(this)), m_contacts(new std::list<boost::shared_ptr<ContactData>>),
      m_loop(new QEventLoop), m_pacing(new QTimer),
      m_peers(managers.filled(ProgramPeers::Progress | ProgramPeers::Settings)) {
    m_pacing->setSingleShot(true);
    connect(m_pacing, &QTimer::timeout, this, &ContactImporterGoogle::RequestParsedAddress);

    const ServerUrlRecord urls = m_peers.settings->getServerUrls();
    m_loginAddress = baseOf(urls.googleLogin);
    m_contactsAddress = baseOf(urls.googleContacts);
    m_geocodeAddress = baseOf(urls.googleGeocode);

    applyUserProxy(*m_network, m_peers.settings->getUserSettings().proxy);
}

ContactImporterGoogle::~ContactImporterGoogle() {
    if (m_feedReader) {
        // The reader touches only its own copy of the feed; its end must not reach this object.
        m_feedReader->disconnect(this);
        m_feedReader->wait();
        delete m_feedReader;
    }
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_buffer.clear();
    m_token.clear();
    m_password.clear();
    m_queue.clear();
    m_loop->quit();
    delete m_loop;
    m_pacing->disconnect();
    delete m_pacing;
    delete m_network;
}

ContactPointerListPtr ContactImporterGoogle::getContacts() {
    // An answer refused for its size or form is neither a wrong password nor an account without
    // contacts; contacts made before a refused geocoding answer are still taken.
    if (m_refused && m_contacts->empty())
        throw createApplicationException(QStringLiteral("CG2047"), false);
    if (m_errorFlag)
        throw createApplicationException(QStringLiteral("CG2021"), false);
    if (!m_contacts->empty())
        return m_contacts;
    throw createApplicationException(QStringLiteral("CG2023"), false);
}

void ContactImporterGoogle::startImport(boost::shared_ptr<SyncDataModel> model) {
    m_email = model->email;
    m_password = model->password;
    m_peers.progress->startNetworkOperation();
    m_contacts.reset(new std::list<boost::shared_ptr<ContactData>>);
    m_ended = false;
    requestToken();
    if (!m_ended)
        m_loop->exec();
}

int ContactImporterGoogle::getValidCount() {
    return static_cast<int>(m_contacts->size());
}

int ContactImporterGoogle::getInvalidCount() {
    return m_withoutAddress;
}

QString ContactImporterGoogle::getUserName() {
    return QString();
}

void ContactImporterGoogle::end() {
    m_queue.clear();
    m_pacing->stop();
    if (m_ended)
        return;
    m_ended = true;
    m_loop->quit();
    m_peers.progress->runNetworkOperationFinish();
}

void ContactImporterGoogle::send(const QNetworkRequest& request, const QByteArray* body,
                                 FinishSlot finishSlot) {
    m_reply = body ? m_network->post(request, *body) : m_network->get(request);
    limitReply(*m_reply, kWebAccountReplyCap);
    connect(m_reply, &QNetworkReply::readyRead, this, &ContactImporterGoogle::readyRead,
            Qt::QueuedConnection);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &ContactImporterGoogle::slotError,
            Qt::QueuedConnection);
    connect(m_reply, &QNetworkReply::finished, this, finishSlot, Qt::QueuedConnection);
    m_timeoutTimer = startTimer(timeoutMilliseconds(kTimeoutMs));
}

int ContactImporterGoogle::finishReply(FinishSlot finishSlot) {
    if (m_timeoutTimer != -1) {
        killTimer(m_timeoutTimer);
        m_timeoutTimer = -1;
    }
    if (!m_reply)
        return 0;
    disconnect(m_reply, &QNetworkReply::readyRead, this, &ContactImporterGoogle::readyRead);
    disconnect(m_reply, &QNetworkReply::errorOccurred, this, &ContactImporterGoogle::slotError);
    disconnect(m_reply, &QNetworkReply::finished, this, finishSlot);
    // Queued signals may still be on their way: what the reply holds now is the rest of the answer,
    // and an error it ended with counts even when its signal has not arrived yet.
    takeWithinCap();
    if (m_reply->error() != QNetworkReply::NoError)
        m_errorFlag = true;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_reply->close();
    m_reply->deleteLater();
    m_reply = nullptr;
    return status;
}

void ContactImporterGoogle::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timeoutTimer)
        return QObject::timerEvent(event);
    killTimer(m_timeoutTimer);
    m_timeoutTimer = -1;
    if (m_reply) {
        log(QStringLiteral("IMPORT CONTACTS request timed out"));
        m_reply->abort();
    }
}

bool ContactImporterGoogle::readSlice() {
    if (!m_reply || !m_reply->isOpen())
        return false;
    const qint64 available = m_reply->bytesAvailable();
    // Past the cap the reply is aborted: it ends with its error like any broken transfer.
    if (available <= kReadSliceBytes || available > kWebAccountReplyCap - m_buffer.size()) {
        takeWithinCap();
        return false;
    }
    // The buffer grows ahead to the announced length, as when the whole is read.
    if (m_buffer.capacity() < m_buffer.size() + available) {
        const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        m_buffer.reserve(qMin(kWebAccountReplyCap, qMax(m_buffer.size() + available,
                                                        qMax(announced, 2 * qint64(m_buffer.capacity())))));
    }
    const qsizetype start = m_buffer.size();
    m_buffer.resize(start + kReadSliceBytes);
    const qint64 got = m_reply->read(m_buffer.data() + start, kReadSliceBytes);
    m_buffer.resize(start + qMax<qint64>(got, 0));
    return m_reply->bytesAvailable() > 0;
}

void ContactImporterGoogle::takeWithinCap() {
    if (appendWithinCap(*m_reply, m_buffer, kWebAccountReplyCap))
        return;
    m_refused = true;
    log(QStringLiteral("IMPORT CONTACTS answer larger than ") + QString::number(kWebAccountReplyCap) +
        QStringLiteral(" bytes"));
}

void ContactImporterGoogle::readyRead() {
    if (!readSlice() || m_slicePending)
        return;
    m_slicePending = true;
    QTimer::singleShot(0, this, [this]() {
        m_slicePending = false;
        readyRead();
    });
}

void ContactImporterGoogle::slotError(QNetworkReply::NetworkError) {
    m_errorFlag = true;
}

void ContactImporterGoogle::requestToken() {
    m_queue.clear();
    m_withoutAddress = 0;
    m_errorFlag = false;
    m_refused = false;
    // The password travels in the form body, never in an address that proxies and logs keep.
    QNetworkRequest request(QUrl(m_loginAddress + QLatin1String(kLoginPath)));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    const QByteArray body = "Email=" + QUrl::toPercentEncoding(m_email) +
                            "&Passwd=" + QUrl::toPercentEncoding(m_password) + "&service=cp";
    send(request, &body, &ContactImporterGoogle::commandFinishedGetToken);
}

void ContactImporterGoogle::commandFinishedGetToken() {
    const int status = finishReply(&ContactImporterGoogle::commandFinishedGetToken);
    // The sign-in answer holds the token: only its status and length reach the log.
    const QString answer = QStringLiteral("HTTP %1, %2 bytes").arg(status).arg(m_buffer.size());
    if (m_errorFlag || m_buffer.isEmpty()) {
        log(QStringLiteral("IMPORT CONTACTS request token error! Response: ") + answer);
        m_buffer.clear();
        end();
        return;
    }
    const QString text = QString::fromUtf8(m_buffer);
    m_buffer.clear();
    const int at = text.indexOf(QLatin1String("Auth="));
    if (at < 0) {
        // An answer without a token is a refused sign-in, not a token made of the whole answer.
        log(QStringLiteral("IMPORT CONTACTS request token error! Response: ") + answer);
        m_errorFlag = true;
        end();
        return;
    }
    m_token = text.mid(at + 5).trimmed();
    requestContacts();
}

void ContactImporterGoogle::requestContacts() {
    m_errorFlag = false;
    const QByteArray address =
        m_contactsAddress.toUtf8() + kContactsPath + QUrl::toPercentEncoding(m_email) + kContactsQuery;
    QNetworkRequest request(QUrl::fromEncoded(address, QUrl::StrictMode));
    request.setRawHeader("Authorization", "GoogleLogin auth=" + m_token.toUtf8());
    request.setRawHeader("GData-Version", "3.0");
    send(request, nullptr, &ContactImporterGoogle::commandFinishGetContacts);
}

void ContactImporterGoogle::commandFinishGetContacts() {
    // What the reply still holds is read a slice a turn before the answer is taken as a whole.
    if (m_reply && m_reply->bytesAvailable() > kReadSliceBytes) {
        readSlice();
        QTimer::singleShot(0, this, &ContactImporterGoogle::commandFinishGetContacts);
        return;
    }
    const int status = finishReply(&ContactImporterGoogle::commandFinishGetContacts);
    if (!m_errorFlag && !m_buffer.isEmpty()) {
        parseFeed();
        return;
    }
    log(QStringLiteral("IMPORT CONTACTS get contacts error! Response: HTTP %1, %2 bytes")
            .arg(status)
            .arg(m_buffer.size()));
    m_buffer.clear();
    end();
}

void ContactImporterGoogle::parseFeed() {
    // The buffer moves to the reader: it is empty from here on, as after a read in place.
    auto result = std::make_shared<ContactsFeed>();
    m_feedReader = QThread::create(
        [text = std::exchange(m_buffer, QByteArray()), result]() { *result = readContactsFeed(text); });
    // Queued to this object's thread; an importer gone before the end takes the connection with it.
    connect(m_feedReader, &QThread::finished, this, [this, result]() {
        m_feedReader->deleteLater();
        m_feedReader = nullptr;
        feedRead(std::move(*result));
    });
    m_feedReader->start();
}

void ContactImporterGoogle::feedRead(ContactsFeed feed) {
    m_queue = std::move(feed.queue);
    m_withoutAddress += feed.withoutAddress;
    m_refused = m_refused || feed.refused;
    m_overLimit = 0;
    if (m_queue.empty())
        end();
    else
        RequestParsedAddress();
}

void ContactImporterGoogle::RequestParsedAddress() {
    m_pacing->stop();
    if (m_queue.empty()) {
        end();
        return;
    }
    m_current = m_queue.back();
    m_queue.pop_back();
    m_errorFlag = false;
    QByteArray location = QUrl::toPercentEncoding(m_current.formattedAddress, " ");
    location.replace(' ', '+');
    const QByteArray address = m_geocodeAddress.toUtf8() + kGeocodePath + location + kGeocodeQuery;
    send(QNetworkRequest(QUrl::fromEncoded(address, QUrl::StrictMode)), nullptr,
         &ContactImporterGoogle::CommandFinishRequestParsedAddress);
}

void ContactImporterGoogle::CommandFinishRequestParsedAddress() {
    finishReply(&ContactImporterGoogle::CommandFinishRequestParsedAddress);
    if (!m_errorFlag) {
        parseGeocodeResponse();
        m_buffer.clear();
        if (m_overLimit > kOverLimitEnd)
            end();
        else
            m_pacing->start(kPacingMs);
        return;
    }
    // A failed or timed-out geocoding ends the import with the contacts made so far.
    log(QStringLiteral("IMPORT CONTACTS request parsed address error! Response: ") +
        GuiLogger::base64PayloadText(m_buffer));
    m_errorFlag = false;
    m_buffer.clear();
    end();
}

bool ContactImporterGoogle::readGeocodeAnswer(QDomDocument& document) {
    const XmlOutcome outcome = readGuardedXmlOutcome(m_buffer, XmlKind::Contacts, document);
    m_refused = m_refused || outcome == XmlOutcome::Refused;
    if (outcome != XmlOutcome::Read ||
        document.documentElement().tagName() != QLatin1String("GeocodeResponse"))
        return false;
    const QDomElement status = document.documentElement().firstChildElement(QStringLiteral("status"));
    if (status.isNull())
        return true;
    const QString value = firstChildValue(status);
    if (value == QLatin1String("OVER_QUERY_LIMIT")) {
        log(QStringLiteral("!!! OVER_QUERY_LIMIT !!! %1").arg(m_queue.size()));
        ++m_overLimit;
        return false;
    }
    return value == QLatin1String("OK");
}

void ContactImporterGoogle::parseGeocodeResponse() {
    QDomDocument document;
    if (!readGeocodeAnswer(document))
        return;
    const CountryTable countries(m_peers);
    const QDomNodeList results = document.elementsByTagName(QStringLiteral("result"));
    for (int r = 0; r < results.count(); ++r) {
        const QDomNodeList components =
            results.at(r).toElement().elementsByTagName(QStringLiteral("address_component"));
        if (components.isEmpty())
            return;
        const GeocodedAddress address = readGeocodedAddress(components, countries);
        if (address.complete()) {
            m_contacts->push_back(geocodedContact(m_current, address));
            return;
        }
    }
}

} // namespace ZorivanLorix

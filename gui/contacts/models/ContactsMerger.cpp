/*
 * Merges the contacts stored on the device into a list of imported ones. merge sends the request
 * and blocks in a local event loop until the monitor's finish signal reaches
 * GetExistingContactsFinish, which decodes the answer, has its lines filtered and quits the loop.
 * The outcome passes between the two through m_resultCode and m_success, which merge sets anew
 * before it asks the device. The caller's list is reached through m_contacts and changed in place.
 */
#include "gui/contacts/models/ContactsMerger.h"

#include <QStringDecoder>

#include "gui/backend/OperationTypes.h"
#include "gui/core/ICommandManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

namespace {

const int kFieldCount = 21;

} // namespace

ContactsMerger::ContactsMerger(const ProgramPeers& managers)
    : m_loop(new QEventLoop), m_commands(managers.filled(ProgramPeers::Commands).commands),
      m_monitor(managers.filled(ProgramPeers::Progress).progress) {}

ContactsMerger::~ContactsMerger() {
    delete m_loop;
    m_deviceText.clear();
    m_deviceCount = 0;
}

QString ContactsMerger::decodeDeviceFile(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringConverter::Utf16LE);
        // The mark is cut off before decoding: the bytes FF FE 41 00 leave 41 00, which gives "A".
        return decoder(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringConverter::Utf16BE);
        return decoder(bytes.mid(2));
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    return QString::fromUtf8(bytes);
}

bool ContactsMerger::merge(ContactPointerListPtr contacts, int* resultCode) {
    m_deviceCount = 0;
    // Starts from the caller's value, so a run without an error hands the same value back.
    m_resultCode = *resultCode;
    m_contacts = contacts;
    m_success = true;
    m_deviceText.clear();
    m_commands->getContacts();
    if (m_commands->getStatus())
        return false;
    // Connected only now, so the early return above leaves no connection behind. The slot undoes
    // it, otherwise a second merge would run the slot twice.
    connect(m_monitor, &IStatusProgress::operationFinish_signal, this,
            &ContactsMerger::GetExistingContactsFinish);
    m_monitor->startOperation(OperationGetContacts, QString());
    m_loop->exec();
    *resultCode = m_resultCode;
    return m_success;
}

void ContactsMerger::GetExistingContactsFinish(int) {
    disconnect(m_monitor, &IStatusProgress::operationFinish_signal, this,
               &ContactsMerger::GetExistingContactsFinish);
    BackendStatusRecord status;
    try {
        m_monitor->checkBackendStatus(status);
    } catch (const boost::shared_ptr<CliException>& error) {
        m_resultCode = ViewResultNone;
        m_success = false;
        // quit only marks the loop to end; merge goes on after this slot has returned, so the
        // value handleException gives below still reaches the caller.
        m_loop->quit();
        m_resultCode = handleException(error);
        return;
    }
    // The answer's contacts text travels in attribute3 of the status record.
    if (!status.attribute3.isEmpty()) {
        m_deviceText += decodeDeviceFile(QByteArray::fromBase64(status.attribute3.toLatin1()));
        mergeDeviceLines();
    }
    m_loop->quit();
}

void ContactsMerger::mergeDeviceLines() {
    QStringList lines = m_deviceText.split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // Counts every line first, then takes off the malformed ones; the empty piece behind a final
    // line break has one field and goes that way too. Lines replaced by an import stay counted: 4
    // pieces, 1 of them empty and 1 replaced, give a count of 3 and 2 added contacts.
    m_deviceCount = lines.size();
    int index = 0;
    while (index < lines.size()) {
        const QStringList fields = lines.at(index).split(u'|');
        if (fields.size() != kFieldCount) {
            lines.removeAt(index);
            --m_deviceCount;
            continue;
        }
        bool imported = false;
        for (const boost::shared_ptr<ContactData>& contact : *m_contacts) {
            if (contact->getName() == fields.at(1)) {
                imported = true;
                break;
            }
        }
        if (imported)
            lines.removeAt(index);
        else
            ++index;
    }
    // Each line is pushed to the front, so going backwards keeps the file order: lines A and B
    // before an imported X give B X, then A B X.
    for (int i = lines.size() - 1; i >= 0; --i)
        addDeviceLine(lines.at(i));
}

void ContactsMerger::addDeviceLine(const QString& line) {
    const QStringList fields = line.split(u'|');
    if (fields.size() != kFieldCount)
        return;
    boost::shared_ptr<ContactData> contact(new ContactData);
    contact->setCompany(fields.at(0));
    contact->setName(fields.at(1));
    contact->setCountryCode(fields.at(2));
    contact->setCityPostal(fields.at(3));
    contact->setCityName(fields.at(4));
    contact->setStreetName(fields.at(5));
    contact->setHouseNumber(fields.at(6));
    contact->setHomeTelephone(fields.at(16));
    contact->setHome2Telephone(fields.at(17));
    contact->setBusinessTelephone(fields.at(18));
    contact->setBusiness2Telephone(fields.at(19));
    contact->setMobileTelephone(fields.at(20));
    m_contacts->push_front(contact);
}

} // namespace ZorivanLorix

/*
 * Sends contacts to the back end as base64 XML inside the command document; the request to get
 * contacts passes only the drive letter.
 */
#include "gui/backend/ContactsCommands.h"

#include <QDomDocument>

namespace ZorivanLorix {

ImportContactsCommand::ImportContactsCommand() {
    m_templateFileName = QStringLiteral("tpl_import_contacts.xml");
}

void ImportContactsCommand::fillCommandElement() {
    setBase64Parameter(QStringLiteral("StorageCardDriveLetter"), m_driveLetter);
    // m_contacts is base64 already, so the plain setter is used; the other would encode it twice.
    setPlainParameter(QStringLiteral("Contacts"), QString::fromLatin1(m_contacts));
}

// A null list still starts a run, with an empty contacts element; null entries are skipped.
bool ImportContactsCommand::ImportContacts(ContactPointerListPtr contacts) {
    m_contacts.clear();
    QDomDocument document;
    document.appendChild(document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    QDomElement root = document.createElement(QStringLiteral("contacts"));
    document.appendChild(root);
    if (contacts) {
        for (const boost::shared_ptr<ContactData>& contact : *contacts) {
            if (!contact)
                continue;
            QDomElement element;
            contact->toXmlElement(element);
            // Importing makes a deep copy owned by this document, as Qt requires for nodes made
            // elsewhere.
            root.appendChild(document.importNode(element, true));
        }
    }
    m_contacts = document.toByteArray(1).toBase64();
    return execute();
}

GetContactsCommand::GetContactsCommand() {
    m_templateFileName = QStringLiteral("tpl_get_contacts.xml");
}

void GetContactsCommand::fillCommandElement() {
    setBase64Parameter(QStringLiteral("StorageCardDriveLetter"), m_driveLetter);
}

bool GetContactsCommand::GetContacts() {
    return execute();
}

} // namespace ZorivanLorix

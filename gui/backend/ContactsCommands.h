/*
 * Declares one command that is handed a contact list and one that is started without arguments;
 * both fill their own command element and answer through the bool of their slot.
 */
#pragma once
// Reading and writing the contacts file of the device.

#include <QByteArray>

#include "gui/backend/Command.h"
#include "gui/core/ContactData.h"

namespace ZorivanLorix {

class ImportContactsCommand : public Command {
    Q_OBJECT
public:
    ImportContactsCommand();
    void fillCommandElement() override;
public Q_SLOTS:
    bool ImportContacts(ContactPointerListPtr contacts);

private:
    QByteArray m_contacts;
};

class GetContactsCommand : public Command {
    Q_OBJECT
public:
    GetContactsCommand();
    void fillCommandElement() override;
public Q_SLOTS:
    bool GetContacts();
};

} // namespace ZorivanLorix

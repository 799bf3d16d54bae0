#pragma once
// The import from the local address book program, through its automation interface: every contact
// folder below the mail store's root (the deleted-items folder's subfolders left out), up to three
// contacts per entry, one per postal address (home, business, other). The automation conversation runs
// on the importer's own worker thread while the GUI thread waits.

#include <QString>
#include <list>

#include "gui/contacts/models/AutomationCalls.h"
#include "gui/contacts/models/CountryTable.h"
#include "gui/contacts/models/IAutomationSystem.h"
#include "gui/contacts/models/IContactImporter.h"
#include "gui/contacts/models/SyncThread.h"

namespace ZorivanLorix {

class ContactImporterOutlook : public IContactImporter, public SyncThread {
public:
    // The settings store is the program's where none is given, the automation runtime the registered
    // one (the program's own) unless the caller names another.
    explicit ContactImporterOutlook(const ProgramPeers& managers = {},
                                    IAutomationSystem& automation = *IAutomationSystem::instance());
    ~ContactImporterOutlook() override;

    ContactPointerListPtr getContacts() override;
    void startImport(boost::shared_ptr<SyncDataModel> model) override;
    int getValidCount() override;
    int getInvalidCount() override;
    QString getUserName() override;

    // Throws the failure that ended the import, as an ApplicationException.
    void checkError();

protected:
    void run() override;

private:
    // The postal address an entry gives one contact from.
    struct AddressKind;

    void initializeCom();
    void connectOutlook();
    void readContacts();
    void collectContactFolders(const AutomationObjectPtr& folder);
    // The contacts of one entry, one per postal address.
    void readEntry(const AutomationObjectPtr& item);
    boost::shared_ptr<ContactData> readHomeAddress(const AutomationObjectPtr& item);
    boost::shared_ptr<ContactData> readBusinessAddress(const AutomationObjectPtr& item);
    boost::shared_ptr<ContactData> readOtherAddress(const AutomationObjectPtr& item);
    boost::shared_ptr<ContactData> readAddress(const AutomationObjectPtr& item, const AddressKind& kind);
    void addIfValid(const boost::shared_ptr<ContactData>& contact);
    void disconnectOutlook();

    AutomationObjectPtr m_application;
    AutomationObjectPtr m_namespace;
    int m_validCount = 0;
    int m_invalidCount = 0;
    QString m_userName;
    ContactPointerListPtr m_contacts;
    bool m_errorFlag = false;
    QString m_errorCode;
    std::list<QString> m_folderIds;
    CountryTable m_countries;
    IAutomationSystem* m_automation;
};

} // namespace ZorivanLorix

/*
 * Reads contacts out of a local address book program through automation calls. An import goes
 * through connecting, listing the ids of the contact folders, opening each folder by its id and
 * turning every entry into up to three contacts, then disconnecting. All of this happens inside
 * run on the worker thread, which leaves its results and at most one error code in the members.
 * The getters are called after startImport has returned; each passes through checkError first, so
 * a failed import gives its error instead of partial results.
 */
#include "gui/contacts/models/ContactImporterOutlook.h"

#include "gui/contacts/models/AddressParser.h"
#include "gui/contacts/models/IAutomationSystem.h"
#include "gui/errors/ExceptionFactories.h"

namespace ZorivanLorix {

namespace {

const char kProgramId[] = "Outlook.Application";
const char kNamespaceName[] = "MAPI";
// In-process server and handler, local and remote server.
const int kClassContext = 23;
// 1028 stands for a thread that could not be initialised as well as for a failed GetNamespace
// call, CG2022 for an application object that could not be created, CG2020 for a call that failed
// while reading, and CG2023 for an import that ended without error but found no valid contact.
const QString kNotInitialised = QStringLiteral("1028");
const QString kNotAccessible = QStringLiteral("CG2022");
const QString kClosed = QStringLiteral("CG2020");
const QString kNoValidContacts = QStringLiteral("CG2023");

// Dispatch identifiers of the address book's object model.
enum DispatchId {
    GetNamespace = 272,
    GetDefaultFolder = 8459,
    GetFolderFromId = 8456,
    CurrentUser = 8449,
    UserName = 12289,
    Parent = 61441,
    Folders = 8451,
    Items = 12544,
    DefaultItemType = 12550,
    EntryId = 61470,
    Count = 80,
    Item = 81,
    FullName = 32791,
    CompanyName = 14870,
    HomeTelephoneNumber = 14857,
    BusinessTelephoneNumber = 14856,
    MobileTelephoneNumber = 14876,
};

const int kContactsFolder = 10;    // where the walk starts: the store holding it
const int kDeletedItemsFolder = 3; // whose subfolders the walk does not enter
const qint32 kContactItemType = 2;

// On the worker thread nothing is logged or reported: checkError raises the failure on the GUI thread.
[[noreturn]] void fail(const QString& code) {
    // The thrown type has to be exactly this shared pointer, because that is what run catches;
    // anything else would leave the thread function.
    throw boost::shared_ptr<ApplicationException>(new ApplicationException(code));
}

} // namespace

// What differs between the three addresses of an entry: the text added to the name and the
// dispatch identifiers of four properties. The instances are filled by position, so the field
// order matters.
struct ContactImporterOutlook::AddressKind {
    const char* nameSuffix;
    int country;
    int city;
    int postalCode;
    int street;
};

// The contact list is created once and then reused by every import. Only the address of the
// automation runtime is kept, so the runtime must outlive the importer.
ContactImporterOutlook::ContactImporterOutlook(const ProgramPeers& managers, IAutomationSystem& automation)
    : m_contacts(new std::list<boost::shared_ptr<ContactData>>), m_countries(managers),
      m_automation(&automation) {}

// Waits first, since a running import still uses the members that are released here.
ContactImporterOutlook::~ContactImporterOutlook() {
    wait();
    m_namespace.reset();
    m_application.reset();
}

void ContactImporterOutlook::startImport(boost::shared_ptr<SyncDataModel>) {
    startAndWait();
}

void ContactImporterOutlook::checkError() {
    if (m_errorFlag)
        throw createApplicationException(m_errorCode, false);
}

// An empty list is an error here but not in the count getters, which can still tell how many
// contacts were rejected. The caller shares the list with the importer, and the next import clears
// it.
ContactPointerListPtr ContactImporterOutlook::getContacts() {
    checkError();
    if (m_contacts->empty())
        throw createApplicationException(kNoValidContacts, false);
    return m_contacts;
}

int ContactImporterOutlook::getValidCount() {
    checkError();
    return m_validCount;
}

int ContactImporterOutlook::getInvalidCount() {
    checkError();
    return m_invalidCount;
}

QString ContactImporterOutlook::getUserName() {
    checkError();
    return m_userName;
}

// Failures while connecting arrive as exceptions and are stored as a code. readContacts stores its
// own failure and returns normally, so disconnectOutlook still runs after it.
void ContactImporterOutlook::run() {
    m_errorFlag = false;
    try {
        connectOutlook();
        readContacts();
        disconnectOutlook();
    } catch (const boost::shared_ptr<ApplicationException>& exception) {
        m_errorFlag = true;
        m_errorCode = exception->getErrorCode()->code;
    }
}

// A thread that was already initialised counts as success. This comes before any other automation
// call on the thread.
void ContactImporterOutlook::initializeCom() {
    const int result = m_automation->initializeThread();
    if (result != IAutomationSystem::kInitialized && result != IAutomationSystem::kAlreadyInitialized)
        fail(kNotInitialised);
}

void ContactImporterOutlook::connectOutlook() {
    initializeCom();
    m_application = m_automation->createObject(QLatin1String(kProgramId), kClassContext);
    if (!m_application)
        fail(kNotAccessible);
    try {
        m_namespace = AutomationCalls::objectOf(m_application, GetNamespace, AutomationCall::Method,
                                                {AutomationValue::fromText(QLatin1String(kNamespaceName))});
    } catch (const AutomationError&) {
        fail(kNotInitialised);
    }
}

void ContactImporterOutlook::readContacts() {
    m_contacts->clear();
    m_validCount = 0;
    m_invalidCount = 0;
    m_folderIds.clear();
    try {
        const AutomationObjectPtr contactsFolder =
            AutomationCalls::objectOf(m_namespace, GetDefaultFolder, AutomationCall::Method,
                                      {AutomationValue::fromInteger(kContactsFolder)});
        // The walk starts at the parent of the default contacts folder, so that folder is itself
        // found as one of the subfolders.
        collectContactFolders(AutomationCalls::objectProperty(contactsFolder, Parent));

        for (const QString& folderId : m_folderIds) {
            const AutomationObjectPtr folder =
                AutomationCalls::objectOf(m_namespace, GetFolderFromId, AutomationCall::Method,
                                          {AutomationValue::fromText(folderId), AutomationValue::missing()});
            if (AutomationCalls::integerProperty(folder, DefaultItemType) != kContactItemType)
                continue;
            const AutomationObjectPtr items = AutomationCalls::objectProperty(folder, Items);
            // The count is read again before each entry: the user may change the folder meanwhile.
            for (qint32 index = 1; index <= AutomationCalls::integerProperty(items, Count); ++index) {
                const AutomationObjectPtr item = AutomationCalls::objectOf(
                    items, Item, AutomationCall::Method, {AutomationValue::fromInteger(index)});
                readEntry(item);
            }
        }

        const AutomationObjectPtr user = AutomationCalls::objectProperty(m_namespace, CurrentUser);
        m_userName = AutomationCalls::textProperty(user, UserName);
    } catch (const AutomationError&) {
        m_errorFlag = true;
        m_errorCode = kClosed;
    }
}

// All three addresses are read before any is added, so an entry that fails halfway adds no contact
// and counts once as invalid. A readable entry counts three times: if only its home address is
// valid, the valid count grows by 1 and the invalid count by 2.
void ContactImporterOutlook::readEntry(const AutomationObjectPtr& item) {
    boost::shared_ptr<ContactData> home;
    boost::shared_ptr<ContactData> business;
    boost::shared_ptr<ContactData> other;
    try {
        home = readHomeAddress(item);
        business = readBusinessAddress(item);
        other = readOtherAddress(item);
    } catch (const AutomationError&) {
        // A distribution list or another entry without the contact properties gives no contact; it
        // must not end the import. A program that has gone fails the next count or fetch instead.
        ++m_invalidCount;
        return;
    }
    addIfValid(home);
    addIfValid(business);
    addIfValid(other);
}

// Descends into folders of every item type, because a contact folder may lie below one of another
// type. The subfolder count is read outside the try, so its failure skips the rest of this folder
// in the caller's loop, or ends the import when it happens at the root.
void ContactImporterOutlook::collectContactFolders(const AutomationObjectPtr& folder) {
    const AutomationObjectPtr subfolders = AutomationCalls::objectProperty(folder, Folders);
    for (qint32 index = 1; index <= AutomationCalls::integerProperty(subfolders, Count); ++index) {
        try {
            const AutomationObjectPtr subfolder = AutomationCalls::objectOf(
                subfolders, Item, AutomationCall::Method, {AutomationValue::fromInteger(index)});
            const QString id = AutomationCalls::textProperty(subfolder, EntryId);
            // The id is stored before the deleted-items check, so a failure in that check does not
            // lose the folder itself.
            if (AutomationCalls::integerProperty(subfolder, DefaultItemType) == kContactItemType)
                m_folderIds.push_back(id);
            const AutomationObjectPtr deletedItems =
                AutomationCalls::objectOf(m_namespace, GetDefaultFolder, AutomationCall::Method,
                                          {AutomationValue::fromInteger(kDeletedItemsFolder)});
            if (AutomationCalls::textProperty(deletedItems, EntryId) != id)
                collectContactFolders(subfolder);
        } catch (const AutomationError&) {
            // A folder that cannot be read costs only itself.
        }
    }
}

boost::shared_ptr<ContactData> ContactImporterOutlook::readHomeAddress(const AutomationObjectPtr& item) {
    static const AddressKind home{" - Home", 14938, 14937, 14939, 14941};
    return readAddress(item, home);
}

boost::shared_ptr<ContactData> ContactImporterOutlook::readBusinessAddress(const AutomationObjectPtr& item) {
    static const AddressKind business{" - Work", 32841, 32838, 32840, 32837};
    return readAddress(item, business);
}

boost::shared_ptr<ContactData> ContactImporterOutlook::readOtherAddress(const AutomationObjectPtr& item) {
    static const AddressKind other{"", 14944, 14943, 14945, 14947};
    return readAddress(item, other);
}

// The name, company and telephone numbers are the same for each address of an entry. A property
// that cannot be read throws out of here, and readEntry then drops the whole entry.
boost::shared_ptr<ContactData> ContactImporterOutlook::readAddress(const AutomationObjectPtr& item,
                                                                   const AddressKind& kind) {
    boost::shared_ptr<ContactData> contact(new ContactData);
    contact->setName(AutomationCalls::textProperty(item, FullName) + QLatin1String(kind.nameSuffix));
    contact->setCompany(AutomationCalls::textProperty(item, CompanyName));
    contact->setHomeTelephone(AutomationCalls::textProperty(item, HomeTelephoneNumber));
    contact->setBusinessTelephone(AutomationCalls::textProperty(item, BusinessTelephoneNumber));
    contact->setMobileTelephone(AutomationCalls::textProperty(item, MobileTelephoneNumber));
    const QString country = AutomationCalls::textProperty(item, kind.country);
    contact->setCountryCode(m_countries.iso3ForName(country));
    contact->setCityName(AutomationCalls::textProperty(item, kind.city));
    contact->setCityPostal(AutomationCalls::textProperty(item, kind.postalCode));
    const QString streetLine = AutomationCalls::textProperty(item, kind.street);
    // The country decides where the house number stands in the street line. Both parser calls get
    // the same position, so number and street are split by the same convention.
    const int numberPosition = m_countries.numberPositionForName(country);
    AddressParser parser = AddressParser::prototype();
    contact->setHouseNumber(parser.houseNumber(streetLine, numberPosition));
    contact->setStreetName(parser.street(streetLine, numberPosition));
    return contact;
}

// Keeps the valid count equal to the length of the list; readContacts resets both together.
void ContactImporterOutlook::addIfValid(const boost::shared_ptr<ContactData>& contact) {
    if (contact->isValid()) {
        m_contacts->push_back(contact);
        ++m_validCount;
    } else {
        ++m_invalidCount;
    }
}

// The objects are released before the thread's automation support is shut down, as COM requires,
// and on the same thread that initialised it.
void ContactImporterOutlook::disconnectOutlook() {
    m_namespace.reset();
    m_application.reset();
    m_automation->uninitializeThread();
}

} // namespace ZorivanLorix

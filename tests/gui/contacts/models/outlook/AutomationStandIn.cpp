/*
 * Answers automation calls out of a parsed XML document, so an import can run against a fixture.
 * createObject hands out the application object, and from there one object's answer creates the
 * next: namespace, folder, collection, entry, down to plain text and integers. The served objects
 * share one AutomationStandIn by reference; it holds the document, the closed flag and the
 * records. Their calls enter through ServedObject::invoke and reach the answer of the concrete
 * class. A call of the wrong shape fails and leaves a refusal, while a failure the fixture brings
 * about just returns false. The document must be loaded before the first call, and the records are
 * read afterwards.
 */
#include "tests/gui/contacts/models/outlook/AutomationStandIn.h"

#include <QFile>
#include <map>

namespace ZorivanLorix {

namespace {

using Arguments = std::vector<AutomationValue>;

// The entry properties of the address book's object model, by the names the fixtures use.
const std::map<int, const char*> kContactProperties = {
    {32791, "name"},           {14870, "company"},         {14857, "homePhone"},    {14856, "businessPhone"},
    {14876, "mobilePhone"},    {14938, "homeCountry"},     {14937, "homeCity"},     {14939, "homePostal"},
    {14941, "homeStreet"},     {32841, "businessCountry"}, {32838, "businessCity"}, {32840, "businessPostal"},
    {32837, "businessStreet"}, {14944, "otherCountry"},    {14943, "otherCity"},    {14945, "otherPostal"},
    {14947, "otherStreet"},
};

bool noArguments(const Arguments& arguments) {
    return arguments.empty();
}

bool oneInteger(const Arguments& arguments) {
    return arguments.size() == 1 && arguments[0].type == AutomationValue::Integer;
}

class ServedObject : public IAutomationObject {
public:
    explicit ServedObject(AutomationStandIn& standIn) : m_standIn(standIn) {}

    bool invoke(int dispatchId, AutomationCall kind, const Arguments& arguments,
                AutomationValue& result) final {
        m_standIn.recordThread();
        // The thread is recorded before this check, so calls made after closing still count in
        // allCallsOnOneThreadOtherThan. They leave no refusal, because the call itself may be well
        // formed, and result stays untouched.
        if (m_standIn.closed())
            return false;
        return answer(dispatchId, kind, arguments, result);
    }

protected:
    virtual bool answer(int dispatchId, AutomationCall kind, const Arguments& arguments,
                        AutomationValue& result) = 0;

    // Accepts only a read without arguments. Anything else is recorded as a refusal under the
    // given name, so callers need only return false.
    bool property(AutomationCall kind, const Arguments& arguments, const char* what) {
        return m_standIn.serve(what, kind == AutomationCall::PropertyGet && noArguments(arguments));
    }
    // The caller judges the arguments beforehand and passes the verdict in; this adds the check
    // that the call is a method call and records a refusal if either fails.
    bool method(AutomationCall kind, bool argumentsFit, const char* what) {
        return m_standIn.serve(what, kind == AutomationCall::Method && argumentsFit);
    }
    // Defined further down, because it constructs FolderObject and EntryObject, which derive from
    // this class and are incomplete here.
    boost::shared_ptr<IAutomationObject> objectFor(const QDomElement& element);

    AutomationStandIn& m_standIn;
};

class FolderObject;
class EntryObject;

// The folders or the entries of a folder.
class CollectionObject : public ServedObject {
public:
    CollectionObject(AutomationStandIn& standIn, const QList<QDomElement>& elements)
        : ServedObject(standIn), m_elements(elements) {}

protected:
    bool answer(int dispatchId, AutomationCall kind, const Arguments& arguments,
                AutomationValue& result) override {
        if (dispatchId == 80) {
            if (!property(kind, arguments, "Count"))
                return false;
            result = AutomationValue::fromInteger(m_elements.size());
            return true;
        }
        // The range test relies on && stopping early: arguments[0] is read only once oneInteger
        // has shown that it exists. With three elements, 1 to 3 are accepted and map to list
        // positions 0 to 2; 0 and 4 are refused.
        if (dispatchId == 81) {
            // Elements are numbered from 1.
            if (!method(kind,
                        oneInteger(arguments) && arguments[0].integer >= 1 &&
                            arguments[0].integer <= m_elements.size(),
                        "Item"))
                return false;
            const QDomElement element = m_elements.at(arguments[0].integer - 1);
            // Closing happens on the fetch, not on Count, so a walk gets through the earlier
            // elements first. Folders reached through Parent, GetDefaultFolder or GetFolderFromID
            // do not pass this check.
            if (element.attribute(QStringLiteral("closes")) == QLatin1String("true")) {
                m_standIn.close();
                return false;
            }
            result = AutomationValue::fromObject(objectFor(element));
            return true;
        }
        return m_standIn.serve("a collection's unknown identifier", false);
    }

private:
    QList<QDomElement> m_elements;
};

// Looks at direct children only and keeps document order, which fixes the numbering that Item
// uses. Text and comments between the elements are skipped.
QList<QDomElement> childrenNamed(const QDomElement& parent, const QStringList& names) {
    QList<QDomElement> children;
    for (QDomElement child = parent.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (names.contains(child.tagName()))
            children << child;
    }
    return children;
}

class FolderObject : public ServedObject {
public:
    FolderObject(AutomationStandIn& standIn, const QDomElement& folder)
        : ServedObject(standIn), m_folder(folder) {}

protected:
    bool answer(int dispatchId, AutomationCall kind, const Arguments& arguments,
                AutomationValue& result) override {
        switch (dispatchId) {
        case 61441: { // Parent
            // The property check comes first in the condition below, so a malformed call is
            // recorded even on a top folder. A well-formed call there fails without a refusal,
            // since the parent element is the document root and not a folder.
            const QDomElement parent = m_folder.parentNode().toElement();
            if (!property(kind, arguments, "Parent") || parent.tagName() != QLatin1String("folder"))
                return false;
            result = AutomationValue::fromObject(objectFor(parent));
            return true;
        }
        case 8451: // Folders
            if (!property(kind, arguments, "Folders"))
                return false;
            result = AutomationValue::fromObject(boost::shared_ptr<IAutomationObject>(
                new CollectionObject(m_standIn, childrenNamed(m_folder, {QStringLiteral("folder")}))));
            return true;
        case 12544: // Items
            if (!property(kind, arguments, "Items"))
                return false;
            // Runs after the shape check, so refused reads do not appear in foldersItemsRead.
            // Reading Items twice on one folder adds its id twice.
            m_standIn.recordItemsRead(m_folder.attribute(QStringLiteral("id")));
            result = AutomationValue::fromObject(boost::shared_ptr<IAutomationObject>(new CollectionObject(
                m_standIn, childrenNamed(m_folder, {QStringLiteral("contact"), QStringLiteral("entry")}))));
            return true;
        case 12550: // DefaultItemType
            if (!property(kind, arguments, "DefaultItemType"))
                return false;
            // A folder without a type attribute reports 0.
            result = AutomationValue::fromInteger(
                m_folder.attribute(QStringLiteral("type"), QStringLiteral("0")).toInt());
            return true;
        case 61470: // EntryID
            if (!property(kind, arguments, "EntryID"))
                return false;
            result = AutomationValue::fromText(m_folder.attribute(QStringLiteral("id")));
            return true;
        default:
            return m_standIn.serve("a folder's unknown identifier", false);
        }
    }

private:
    QDomElement m_folder;
};

class EntryObject : public ServedObject {
public:
    EntryObject(AutomationStandIn& standIn, const QDomElement& entry)
        : ServedObject(standIn), m_entry(entry) {}

protected:
    bool answer(int dispatchId, AutomationCall kind, const Arguments& arguments,
                AutomationValue& result) override {
        // The mapped name serves twice: as the label of a refusal and as the attribute to read.
        // For example, 14937 reads homeCity. An attribute absent from a contact gives empty text
        // and the call still succeeds.
        const auto known = kContactProperties.find(dispatchId);
        if (known == kContactProperties.end())
            return m_standIn.serve("an entry's unknown identifier", false);
        // Entries of another kind (lists, notes) have none of the contact properties.
        if (!property(kind, arguments, known->second) || m_entry.tagName() != QLatin1String("contact"))
            return false;
        result = AutomationValue::fromText(m_entry.attribute(QLatin1String(known->second)));
        return true;
    }

private:
    QDomElement m_entry;
};

// Any tag other than folder becomes an EntryObject, including a null element, so lookups that may
// find nothing must test isNull before calling this.
boost::shared_ptr<IAutomationObject> ServedObject::objectFor(const QDomElement& element) {
    if (element.tagName() == QLatin1String("folder"))
        return boost::shared_ptr<IAutomationObject>(new FolderObject(m_standIn, element));
    return boost::shared_ptr<IAutomationObject>(new EntryObject(m_standIn, element));
}

class UserObject : public ServedObject {
public:
    using ServedObject::ServedObject;

protected:
    bool answer(int dispatchId, AutomationCall kind, const Arguments& arguments,
                AutomationValue& result) override {
        if (dispatchId != 12289 || !property(kind, arguments, "Name"))
            return m_standIn.serve("a user's unknown identifier", false);
        result = AutomationValue::fromText(m_standIn.root().attribute(QStringLiteral("user")));
        return true;
    }
};

class NamespaceObject : public ServedObject {
public:
    using ServedObject::ServedObject;

protected:
    bool answer(int dispatchId, AutomationCall kind, const Arguments& arguments,
                AutomationValue& result) override {
        switch (dispatchId) {
        case 8459: { // GetDefaultFolder
            if (!method(kind, oneInteger(arguments), "GetDefaultFolder"))
                return false;
            // The number is compared as text: an argument of 10 finds the folder with
            // default='10'. If no folder matches, the call fails without a refusal.
            const QDomElement folder = find(QStringLiteral("default"), QString::number(arguments[0].integer));
            if (folder.isNull())
                return false;
            result = AutomationValue::fromObject(objectFor(folder));
            return true;
        }
        case 8456: { // GetFolderFromID: the identifier, then an omitted store identifier
            // The second argument has to be present and marked Missing; passing the identifier
            // alone is refused.
            const bool fit = arguments.size() == 2 && arguments[0].type == AutomationValue::Text &&
                             arguments[1].type == AutomationValue::Missing;
            if (!method(kind, fit, "GetFolderFromID"))
                return false;
            const QDomElement folder = find(QStringLiteral("id"), arguments[0].text);
            if (folder.isNull())
                return false;
            result = AutomationValue::fromObject(objectFor(folder));
            return true;
        }
        case 8449: // CurrentUser
            if (!property(kind, arguments, "CurrentUser"))
                return false;
            result =
                AutomationValue::fromObject(boost::shared_ptr<IAutomationObject>(new UserObject(m_standIn)));
            return true;
        default:
            return m_standIn.serve("the namespace's unknown identifier", false);
        }
    }

private:
    // Searches breadth first: children go to the end of the queue, so a shallower folder wins over
    // a deeper one with the same value. An empty value never matches; otherwise it would find the
    // first folder lacking the attribute, because a missing attribute also reads as empty. Returns
    // a null element if nothing matches.
    QDomElement find(const QString& attribute, const QString& value) const {
        QList<QDomElement> pending = childrenNamed(m_standIn.root(), {QStringLiteral("folder")});
        while (!pending.isEmpty()) {
            const QDomElement folder = pending.takeFirst();
            if (folder.attribute(attribute) == value && !value.isEmpty())
                return folder;
            pending << childrenNamed(folder, {QStringLiteral("folder")});
        }
        return QDomElement();
    }
};

class ApplicationObject : public ServedObject {
public:
    using ServedObject::ServedObject;

protected:
    bool answer(int dispatchId, AutomationCall kind, const Arguments& arguments,
                AutomationValue& result) override {
        const bool fit = arguments.size() == 1 && arguments[0].type == AutomationValue::Text &&
                         arguments[0].text == QLatin1String("MAPI");
        if (dispatchId != 272 || !method(kind, fit, "GetNamespace"))
            return m_standIn.serve("the application's unknown identifier or namespace", false);
        // A program without a mail profile gives no namespace.
        if (m_standIn.root().attribute(QStringLiteral("namespace")) == QLatin1String("none"))
            result = AutomationValue::fromObject(boost::shared_ptr<IAutomationObject>());
        else
            result = AutomationValue::fromObject(
                boost::shared_ptr<IAutomationObject>(new NamespaceObject(m_standIn)));
        return true;
    }
};

} // namespace

bool AutomationStandIn::loadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && loadText(file.readAll());
}

bool AutomationStandIn::loadText(const QByteArray& text) {
    return static_cast<bool>(m_model.setContent(text)) &&
           m_model.documentElement().tagName() == QLatin1String("addressBook");
}

int AutomationStandIn::initializeThread() {
    recordThread();
    record(m_lifecycle, QStringLiteral("initialize"));
    // The fixture sets the result code, 0 by default. In the tests 1 lets the import go on to
    // creation and uninitialize, while -2147467259 ends it after "initialize".
    return root().attribute(QStringLiteral("initialize"), QStringLiteral("0")).toInt();
}

boost::shared_ptr<IAutomationObject> AutomationStandIn::createObject(const QString& programId,
                                                                     int classContext) {
    recordThread();
    // Recorded before the outcome is decided, so a failed creation also shows up in lifecycle.
    record(m_lifecycle, QStringLiteral("create %1 %2").arg(programId).arg(classContext));
    if (programId != QLatin1String("Outlook.Application") ||
        root().attribute(QStringLiteral("application")) == QLatin1String("none"))
        return boost::shared_ptr<IAutomationObject>();
    return boost::shared_ptr<IAutomationObject>(new ApplicationObject(*this));
}

void AutomationStandIn::uninitializeThread() {
    recordThread();
    record(m_lifecycle, QStringLiteral("uninitialize"));
}

// Returns ok unchanged, which lets callers record and decide in one expression.
bool AutomationStandIn::serve(const char* what, bool ok) {
    if (!ok)
        record(m_refusals, QLatin1String(what));
    return ok;
}

// A set, so repeated calls from one thread count once.
void AutomationStandIn::recordThread() {
    QMutexLocker lock(&m_mutex);
    m_threads.insert(QThread::currentThread());
}

void AutomationStandIn::recordItemsRead(const QString& folderId) {
    record(m_itemsRead, folderId);
}

// Takes the mutex itself, and QMutex is not recursive by default, so a caller must not already
// hold it.
void AutomationStandIn::record(QStringList& list, const QString& line) {
    QMutexLocker lock(&m_mutex);
    list << line;
}

QStringList AutomationStandIn::lifecycle() const {
    QMutexLocker lock(&m_mutex);
    return m_lifecycle;
}

QStringList AutomationStandIn::refusals() const {
    QMutexLocker lock(&m_mutex);
    return m_refusals;
}

QStringList AutomationStandIn::foldersItemsRead() const {
    QMutexLocker lock(&m_mutex);
    return m_itemsRead;
}

bool AutomationStandIn::allCallsOnOneThreadOtherThan(QThread* other) const {
    QMutexLocker lock(&m_mutex);
    // False when no call was made at all. The thread pointers are only compared, never
    // dereferenced, so this can be asked after the worker has ended.
    return m_threads.size() == 1 && !m_threads.contains(other);
}

} // namespace ZorivanLorix

/*
 * Turns the registry's text into entries while scanning it, without building a document of the
 * whole. For each followed element the walk gives the role from kChildren, start() resets the
 * state it needs, firstText() stores its value, and end() hands finished values up to the file,
 * XML entry or update they belong to. Finished updates go straight into the caller's list, so
 * readRegistryText() empties that again when the scan fails.
 */
#include "cli/device/UpdatesXmlReading.h"

#include <optional>
#include <string_view>
#include <utility>

#include "cli/core/BackendLogger.h"
#include "cli/core/ConfinedPaths.h"
#include "cli/core/Numbers.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/XmlScan.h"

namespace ZorivanLorix {

namespace {

// What a followed element is to the registry. The values are read as the registry's path queries read
// them: the first child of each name, whose text counts only when the text is its very first node.
enum class Role : unsigned {
    Root,
    Update,
    Company,
    Name,
    Version,
    // The update element inside a registration, which holds a number, not the registration itself.
    UpdateNumber,
    Uninstall,
    File,
    Client,
    XmlEntry,
    EntryFile,
    Key,
    Base,
    Condition,
};

// The last value is false for the elements a parent may repeat (update, file and xmlentry) and
// true for those of which the first child counts. A name gets its role from its parent: file is
// File below an update but EntryFile below an xmlentry.
const XmlChildRule<Role> kChildren[] = {
    {Role::Root, "update", Role::Update, false},        {Role::Update, "company", Role::Company, true},
    {Role::Update, "name", Role::Name, true},           {Role::Update, "version", Role::Version, true},
    {Role::Update, "update", Role::UpdateNumber, true}, {Role::Update, "uninstall", Role::Uninstall, true},
    {Role::Update, "file", Role::File, false},          {Role::Update, "xmlentry", Role::XmlEntry, false},
    {Role::File, "client", Role::Client, true},         {Role::XmlEntry, "file", Role::EntryFile, true},
    {Role::XmlEntry, "key", Role::Key, true},           {Role::Key, "base", Role::Base, true},
    {Role::Key, "condition", Role::Condition, true},
};

// An element without text reads as 0, the same value a header has when the element is missing.
int numberOf(const std::string& text) {
    return text.empty() ? 0 : parseNarrowInt(text);
}

class RegistryVisitor : public XmlScanVisitor {
public:
    explicit RegistryVisitor(std::vector<UpdateEntry>& entries) : m_entries(entries) {}

    bool elementStarts(int /*depth*/, const XmlStartTag& tag) override {
        const std::optional<Role> role = m_walk.enter(tag.name);
        if (role)
            start(*role, tag);
        return role.has_value();
    }

    void firstText(int /*depth*/, std::string_view raw, bool cdata, bool afterComment) override {
        // The text is then not the element's first node, so the value stays empty.
        if (afterComment)
            return;
        if (std::string* target = textOf(m_walk.current()))
            *target = m_values.text(raw, cdata);
    }

    void elementEnds(int /*depth*/) override { end(m_walk.leave()); }

    // Set when the start tag of an update or key gave no element to read attributes from. It is
    // only noted during the scan, so it must be asked for after scanXml().
    bool pieceRefused() const { return m_pieceRefused; }
    // What is told of the dropped paths once the whole text is known to be read: nothing of a text the
    // parser refuses.
    const std::vector<std::wstring>& dropped() const { return m_dropped; }

private:
    void start(Role role, const XmlStartTag& tag) {
        if (role == Role::Update) {
            m_info = UpdateInfo();
            m_files.clear();
            m_xmlEntries.clear();
            m_refusedEntries.clear();
            const tinyxml2::XMLElement* element = m_values.startTag(tag);
            m_pieceRefused = m_pieceRefused || !element;
            // A location that decodes to nothing (it is not UTF-8) reads as a missing one: written back
            // empty it would read as the default the next time, and the registry would change with every
            // rewrite.
            const char* location = element ? element->Attribute("install_location") : nullptr;
            const std::wstring locationText = location != nullptr ? fromUtf8(location) : std::wstring();
            if (!locationText.empty())
                m_info.setInstallLocation(locationText);
        } else if (role == Role::File) {
            // A file without a client element must not take a path left from before.
            m_value.clear();
        } else if (role == Role::XmlEntry) {
            m_entry = XmlEntry();
            m_entryTexts = EntryTexts();
        } else if (role == Role::Key) {
            const tinyxml2::XMLElement* element = m_values.startTag(tag);
            m_pieceRefused = m_pieceRefused || !element;
            const char* flag = element ? element->Attribute("creationflag") : nullptr;
            m_entry.setCreationFlag(flag != nullptr ? parseNarrowInt(flag) : 0);
        }
    }

    // The texts from company to client share m_value, since each is used up before the next is
    // read. The three texts of an XML entry need their own places because all are kept until the
    // entry ends.
    std::string* textOf(Role role) {
        switch (role) {
        case Role::Company:
        case Role::Name:
        case Role::Version:
        case Role::UpdateNumber:
        case Role::Uninstall:
        case Role::Client:
            return &m_value;
        case Role::EntryFile:
            return &m_entryTexts.file;
        case Role::Base:
            return &m_entryTexts.base;
        case Role::Condition:
            return &m_entryTexts.condition;
        default:
            return nullptr;
        }
    }

    void end(Role role) {
        switch (role) {
        case Role::Company:
            m_info.setCompany(fromUtf8(m_value));
            break;
        case Role::Name:
            m_info.setName(fromUtf8(m_value));
            break;
        case Role::Version:
            m_info.setVersion(fromUtf8(m_value));
            break;
        case Role::UpdateNumber:
            m_info.setUpdate(numberOf(m_value));
            break;
        case Role::Uninstall:
            m_info.setUninstall(numberOf(m_value));
            break;
        case Role::File:
            endFile();
            break;
        case Role::XmlEntry:
            endXmlEntry();
            break;
        case Role::Update:
            endUpdate();
            break;
        default:
            // Leaves m_value alone: the text of a client is still needed when its file element
            // ends.
            return;
        }
        // Without this an empty element would take over the value before it: after the name a, an
        // empty version would read as a.
        m_value.clear();
    }

    void endFile() {
        // The file's path as its wide form reads it: up to its first invalid UTF-8 sequence.
        std::string client = m_value.substr(0, validUtf8Length(m_value));
        const std::wstring wide = fromUtf8(client);
        // Only this file is left out; the update and its other files are kept.
        if (!isConfinedClientPath(wide)) {
            m_dropped.push_back(L"Update xml file: the file \"" + wide + L"\" of " + m_info.name() +
                                L" does not lie below the storage root and is skipped!");
            return;
        }
        // Code 0 passes fileEntryIsWritten(), so a file read here is written again by the next
        // save.
        m_files.emplace_back(std::move(client), 0);
    }

    void endXmlEntry() {
        m_entry.setFile(fromUtf8(m_entryTexts.file));
        m_entry.setBase(fromUtf8(m_entryTexts.base));
        m_entry.setCondition(fromUtf8(m_entryTexts.condition));
        if (!isConfinedClientPath(m_entry.file())) {
            // Told after the update's files, as a walk over the files and then the XML entries tells them.
            m_refusedEntries.push_back(m_entry.file());
            return;
        }
        m_xmlEntries.push_back(m_entry);
    }

    void endUpdate() {
        for (const std::wstring& file : m_refusedEntries)
            m_dropped.push_back(L"Update xml file: the XML file \"" + file + L"\" of " + m_info.name() +
                                L" does not lie below the storage root and is skipped!");
        UpdateEntry entry;
        entry.setInfo(m_info);
        entry.setFiles(std::move(m_files));
        entry.setXmlEntries(m_xmlEntries);
        // A moved-from vector has unspecified content, so it is replaced by a fresh one.
        m_files = std::vector<FileEntry>();
        // A nameless update is dropped, as the model takes such an entry for "not found".
        if (entry.hasName())
            m_entries.push_back(std::move(entry));
    }

    struct EntryTexts {
        std::string file;
        std::string base;
        std::string condition;
    };

    std::vector<UpdateEntry>& m_entries;
    XmlElementWalk<Role> m_walk{"updates", Role::Root, kChildren};
    XmlPieceValues m_values;
    bool m_pieceRefused = false;

    std::string m_value;
    UpdateInfo m_info;
    std::vector<FileEntry> m_files;
    std::vector<XmlEntry> m_xmlEntries;
    std::vector<std::wstring> m_refusedEntries;
    std::vector<std::wstring> m_dropped;
    XmlEntry m_entry;
    EntryTexts m_entryTexts;
};

} // namespace

bool readRegistryText(const std::string& text, std::vector<UpdateEntry>& entries) {
    entries.clear();
    RegistryVisitor visitor(entries);
    // The order matters: pieceRefused() is final only once the scan is over. Updates read before a
    // failure are thrown away, so the caller never gets half a registry.
    if (!scanXml(text, visitor) || visitor.pieceRefused()) {
        entries.clear();
        return false;
    }
    for (const std::wstring& line : visitor.dropped())
        logLine(line);
    // The list may be empty here: a registry without named updates still counts as read.
    return true;
}

} // namespace ZorivanLorix

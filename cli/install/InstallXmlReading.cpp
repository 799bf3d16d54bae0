// The reading of an install description into its records in one pass over its text, with the checks of
// every device path it names.

#include "cli/install/InstallXmlReading.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/core/BesideNames.h"
#include "cli/core/ConfinedPaths.h"
#include "cli/core/Constants.h"
#include "cli/core/PathText.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/XmlScan.h"
#include "cli/device/PendingActionFile.h"

namespace ZorivanLorix {

namespace {

// The names no description may list: the run's record and the installations' beside names.
bool namesProgramsOwnName(const std::wstring& client) {
    return namesPendingActionFile(client) || namesBesideName(client);
}

// The leading decimal number of a text; 0 when there is none.
std::int64_t leadingInt64(const char* text) {
    if (!text)
        return 0;
    errno = 0;
    long long value = std::strtoll(text, nullptr, 10);
    return static_cast<std::int64_t>(value);
}

std::int32_t leadingInt32(const char* text) {
    std::int64_t value = leadingInt64(text);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// A text as its wide form reads it: up to its first invalid UTF-8 sequence.
std::string_view validUtf8(const std::string& text) {
    return std::string_view(text).substr(0, validUtf8Length(text));
}

std::string attributeText(const tinyxml2::XMLElement* element, const char* name) {
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? std::string(value) : std::string();
}

// What a followed element is to the description. Of the children read as one value, only the first of
// each name counts, as the parsed document's first child of that name did.
enum class Role : unsigned {
    Install,
    ExtraSoftware,
    ExtraContent,
    Update,
    Company,
    Name,
    Version,
    UpdateNumber,
    Uninstall,
    File,
    Client,
    Local,
    XmlEntry,
    EntryFile,
    Key,
    Base,
    Condition,
    Alter,
};

const XmlChildRule<Role> kChildren[] = {
    {Role::Install, "update", Role::Update, false},
    {Role::Install, "extraSpaceSoftware", Role::ExtraSoftware, true},
    {Role::Install, "extraSpaceContent", Role::ExtraContent, true},
    {Role::Update, "company", Role::Company, true},
    {Role::Update, "name", Role::Name, true},
    {Role::Update, "version", Role::Version, true},
    {Role::Update, "update", Role::UpdateNumber, true},
    {Role::Update, "uninstall", Role::Uninstall, true},
    {Role::Update, "file", Role::File, false},
    {Role::Update, "xmlentry", Role::XmlEntry, false},
    {Role::File, "client", Role::Client, true},
    {Role::File, "local", Role::Local, true},
    {Role::XmlEntry, "file", Role::EntryFile, true},
    {Role::XmlEntry, "key", Role::Key, true},
    {Role::Key, "base", Role::Base, true},
    {Role::Key, "condition", Role::Condition, true},
    {Role::Key, "alter", Role::Alter, false},
};

// The elements a walk over a description follows: the first `install` of the document, each of its
// updates, and within them the children the records are made of.
XmlElementWalk<Role> descriptionWalk() {
    return XmlElementWalk<Role>("install", Role::Install, kChildren);
}

// The number of files of each update, counted before the reading: each update's list is then made at
// its size at once. A list that grows holds its old and its new room at once, half as much again as
// the list itself, and a description may list a million files.
class FileCount : public XmlScanVisitor {
public:
    bool elementStarts(int /*depth*/, const XmlStartTag& tag) override {
        const std::optional<Role> role = m_walk.enter(tag.name);
        if (role == Role::Update)
            counts.push_back(0);
        if (role != Role::File)
            return role.has_value();
        ++counts.back();
        m_walk.leave();
        return false;
    }
    void firstText(int, std::string_view, bool, bool) override {}
    void elementEnds(int /*depth*/) override { m_walk.leave(); }

    std::vector<std::size_t> counts;

private:
    XmlElementWalk<Role> m_walk = descriptionWalk();
};

// The texts of one `file` element while it is read.
struct FileTexts {
    std::string local;
    std::string client;
    std::string fileSize;
    std::string hashKey;
    std::string updateFlag;
    std::string platform;
};

// The texts of one `xmlentry` element while it is read.
struct EntryTexts {
    std::string file;
    bool hasKey = false;
    std::string creationFlag;
    std::string base;
    std::string condition;
    std::vector<std::string> alters;
};

class InstallDescriptionScan : public XmlScanVisitor {
public:
    InstallDescriptionScan(InstallDescriptionRecords& records, std::vector<std::size_t> fileCounts)
        : m_records(records), m_fileCounts(std::move(fileCounts)) {}

    bool elementStarts(int /*depth*/, const XmlStartTag& tag) override {
        // Nothing after a refused path counts: the description is refused.
        if (!m_refused.empty())
            return false;
        const std::optional<Role> role = m_walk.enter(tag.name);
        if (role)
            start(*role, tag);
        return role.has_value();
    }

    void firstText(int /*depth*/, std::string_view raw, bool cdata, bool /*afterComment*/) override {
        if (std::string* target = textOf(m_walk.current()))
            *target = m_values.text(raw, cdata);
    }

    void elementEnds(int /*depth*/) override { end(m_walk.leave()); }

    bool sawInstall() const { return m_walk.sawRoot(); }
    bool pieceRefused() const { return m_pieceRefused; }
    const std::wstring& refused() const { return m_refused; }

private:
    const tinyxml2::XMLElement* attributesOf(const XmlStartTag& tag) {
        const tinyxml2::XMLElement* element = m_values.startTag(tag);
        if (!element)
            m_pieceRefused = true;
        return element;
    }

    void start(Role role, const XmlStartTag& tag) {
        switch (role) {
        case Role::Install:
            if (const tinyxml2::XMLElement* element = attributesOf(tag))
                if (const char* version = element->Attribute("version"))
                    m_records.version = fromUtf8(version);
            break;
        case Role::Update:
            startUpdate(attributesOf(tag));
            break;
        case Role::File: {
            const tinyxml2::XMLElement* element = attributesOf(tag);
            m_file = FileTexts();
            m_file.fileSize = attributeText(element, "file_size");
            m_file.hashKey = attributeText(element, "hash_key");
            break;
        }
        case Role::Client: {
            const tinyxml2::XMLElement* element = attributesOf(tag);
            m_file.updateFlag = attributeText(element, "updateflag");
            m_file.platform = attributeText(element, "platform");
            break;
        }
        case Role::XmlEntry:
            m_entry = EntryTexts();
            break;
        case Role::Key:
            m_entry.hasKey = true;
            m_entry.creationFlag = attributeText(attributesOf(tag), "creationflag");
            break;
        case Role::Alter:
            m_entry.alters.emplace_back();
            break;
        default:
            break;
        }
    }

    std::string* textOf(Role role) {
        switch (role) {
        case Role::ExtraSoftware:
        case Role::ExtraContent:
        case Role::Company:
        case Role::Name:
        case Role::Version:
        case Role::UpdateNumber:
        case Role::Uninstall:
            return &m_value;
        case Role::Client:
            return &m_file.client;
        case Role::Local:
            return &m_file.local;
        case Role::EntryFile:
            return &m_entry.file;
        case Role::Base:
            return &m_entry.base;
        case Role::Condition:
            return &m_entry.condition;
        case Role::Alter:
            return &m_entry.alters.back();
        default:
            return nullptr;
        }
    }

    void end(Role role) {
        switch (role) {
        case Role::ExtraSoftware:
            m_records.extraSpaceSoftware = leadingInt64(m_value.c_str());
            break;
        case Role::ExtraContent:
            m_records.extraSpaceContent = leadingInt64(m_value.c_str());
            break;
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
            m_info.setUpdate(leadingInt32(m_value.c_str()));
            break;
        case Role::Uninstall:
            m_info.setUninstall(leadingInt32(m_value.c_str()));
            break;
        case Role::File:
            endFile();
            break;
        case Role::XmlEntry:
            endEntry();
            break;
        case Role::Update:
            endUpdate();
            break;
        default:
            break;
        }
        m_value.clear();
    }

    void startUpdate(const tinyxml2::XMLElement* element) {
        m_info = InstallUpdateInfo();
        m_update = InstallUpdate();
        m_entries.clear();
        m_refusedFile.clear();
        m_refusedEntry.clear();
        if (const char* location = element ? element->Attribute("install_location") : nullptr) {
            const std::string text = location;
            if (text == "storage_for_content") {
                m_info.setToContentStorage(true);
                m_records.needsStorageCard = true;
            } else if (fromUtf8(text) == storageForSoftware) {
                m_info.setToSoftwareStorage(true);
            } else {
                m_info.setToAnyStorage(true);
            }
        }
        m_info.setUpdateSize(leadingInt64(element ? element->Attribute("update_size") : nullptr));
        if (m_updatesStarted < m_fileCounts.size())
            m_update.fileList().reserve(m_fileCounts[m_updatesStarted]);
        ++m_updatesStarted;
        if (attributeText(element, "temporary") == "true") {
            if (m_info.toSoftwareStorage())
                m_records.temporarySoftwareSize += m_info.updateSize();
            else if (m_info.toContentStorage())
                m_records.temporaryContentSize += m_info.updateSize();
        }
    }

    void endFile() {
        const std::wstring client = fromUtf8(m_file.client);
        if (client.empty())
            return;
        InstallFile file;
        file.setUpdateFlag(leadingInt32(m_file.updateFlag.c_str()));
        file.setPlatform(leadingInt32(m_file.platform.c_str()));
        file.setFileSize(leadingInt64(m_file.fileSize.c_str()));
        // Device paths from outside stay below their storage root and are kept in the one form every
        // later decision about them takes; a folder removal must name a folder, never the root itself
        // (whose form is "/": removing it would remove the storage's whole content). The run's
        // pending-action file and the beside names are the program's alone, whatever the code would do to
        // them.
        std::wstring form = clientPathForm(client);
        const bool removesFolder = file.updateFlag() == updateFlagRemoveEmptyFolder ||
                                   file.updateFlag() == updateFlagRemoveFolderTree;
        if (!isConfinedRelativePath(client) || (removesFolder && form == L"/") ||
            namesProgramsOwnName(client)) {
            if (m_refusedFile.empty())
                m_refusedFile = client;
            return;
        }
        // The registry records the path as the package spells its separators: a package written with "\"
        // alone stays so on the device, the form's steps otherwise unchanged.
        if (client.find(L'/') == std::wstring::npos)
            toBackslashes(form);
        file.setTexts(validUtf8(m_file.local), toUtf8(form), validUtf8(m_file.hashKey));
        m_update.fileList().push_back(std::move(file));
    }

    void endEntry() {
        const std::wstring filePath = fromUtf8(m_entry.file);
        if (filePath.empty())
            return;
        if (!isConfinedRelativePath(filePath) || namesProgramsOwnName(filePath)) {
            if (m_refusedEntry.empty())
                m_refusedEntry = filePath;
            return;
        }
        InstallXmlEntry entry;
        entry.setFile(filePath);
        if (m_entry.hasKey) {
            entry.setCreationFlag(leadingInt32(m_entry.creationFlag.c_str()));
            entry.setBase(fromUtf8(m_entry.base));
            if (!entry.base().empty()) {
                entry.setCondition(fromUtf8(m_entry.condition));
                if (!entry.condition().empty()) {
                    std::vector<std::wstring> alters;
                    for (const std::string& alter : m_entry.alters)
                        alters.push_back(fromUtf8(alter));
                    entry.setAlters(alters);
                }
            }
        }
        m_entries.push_back(entry);
    }

    void endUpdate() {
        if (!m_refusedFile.empty() || !m_refusedEntry.empty()) {
            m_refused = m_refusedFile.empty() ? m_refusedEntry : m_refusedFile;
            return;
        }
        m_update.setInfo(m_info);
        m_update.setXmlEntries(m_entries);
        if (m_update.isComplete())
            m_records.updates.push_back(std::move(m_update));
    }

    InstallDescriptionRecords& m_records;
    const std::vector<std::size_t> m_fileCounts;
    std::size_t m_updatesStarted = 0;
    XmlElementWalk<Role> m_walk = descriptionWalk();
    XmlPieceValues m_values;
    bool m_pieceRefused = false;
    std::wstring m_refused;

    std::string m_value;
    InstallUpdateInfo m_info;
    InstallUpdate m_update;
    std::vector<InstallXmlEntry> m_entries;
    FileTexts m_file;
    EntryTexts m_entry;
    std::wstring m_refusedFile;
    std::wstring m_refusedEntry;
};

} // namespace

DescriptionReading readInstallDescription(const std::string& text, InstallDescriptionRecords& records,
                                          std::wstring& refusedPath) {
    records = InstallDescriptionRecords();
    FileCount count;
    const bool counted = scanXml(text, count);
    InstallDescriptionScan visitor(records, std::move(count.counts));
    const bool scanned = counted && scanXml(text, visitor);
    DescriptionReading result = DescriptionReading::Read;
    if (!scanned || visitor.pieceRefused())
        result = DescriptionReading::Unparsable;
    else if (!visitor.sawInstall())
        result = DescriptionReading::NoInstall;
    else if (!visitor.refused().empty())
        result = DescriptionReading::RefusedPath;
    if (result == DescriptionReading::RefusedPath)
        refusedPath = visitor.refused();
    if (result != DescriptionReading::Read)
        records.updates.clear();
    return result;
}

} // namespace ZorivanLorix

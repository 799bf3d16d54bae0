#include "cli/install/InstallXmlReading.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/core/Constants.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/XmlScan.h"
#include "cli/install/ZipExtraction.h"

namespace ZorivanLorix {

namespace {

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

// A folder target that names nothing below the storage root (empty, ".", "/", "./"): removing it would
// remove the storage's whole content.
bool namesStorageRoot(const std::wstring& path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of(L"/\\", start);
        if (end == std::wstring::npos)
            end = path.size();
        std::wstring part = path.substr(start, end - start);
        if (!part.empty() && part != L".")
            return false;
        start = end + 1;
    }
    return true;
}

// What a followed element is to the description. Of the children read as one value, only the first of
// each name counts, as the parsed document's first child of that name did.
enum class Part : unsigned {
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

const XmlChildRule<Part> kChildren[] = {
    {Part::Install, "update", Part::Update, false},
    {Part::Install, "extraSpaceSoftware", Part::ExtraSoftware, true},
    {Part::Install, "extraSpaceContent", Part::ExtraContent, true},
    {Part::Update, "company", Part::Company, true},
    {Part::Update, "name", Part::Name, true},
    {Part::Update, "version", Part::Version, true},
    {Part::Update, "update", Part::UpdateNumber, true},
    {Part::Update, "uninstall", Part::Uninstall, true},
    {Part::Update, "file", Part::File, false},
    {Part::Update, "xmlentry", Part::XmlEntry, false},
    {Part::File, "client", Part::Client, true},
    {Part::File, "local", Part::Local, true},
    {Part::XmlEntry, "file", Part::EntryFile, true},
    {Part::XmlEntry, "key", Part::Key, true},
    {Part::Key, "base", Part::Base, true},
    {Part::Key, "condition", Part::Condition, true},
    {Part::Key, "alter", Part::Alter, false},
};

// The elements a walk over a description follows: the first `install` of the document, each of its
// updates, and within them the children the records are made of.
XmlPartWalk<Part> descriptionWalk() {
    return XmlPartWalk<Part>("install", Part::Install, kChildren);
}

// The number of files of each update, counted before the reading: each update's list is then made at
// its size at once. A list that grows holds its old and its new room at once, half as much again as
// the list itself, and a description may list a million files.
class FileCount : public XmlScanVisitor {
public:
    bool elementStarts(int /*depth*/, const XmlStartTag& tag) override {
        const std::optional<Part> part = m_parts.enter(tag.name);
        if (part == Part::Update)
            counts.push_back(0);
        if (part != Part::File)
            return part.has_value();
        ++counts.back();
        m_parts.leave();
        return false;
    }
    void firstText(int, std::string_view, bool, bool) override {}
    void elementEnds(int /*depth*/) override { m_parts.leave(); }

    std::vector<std::size_t> counts;

private:
    XmlPartWalk<Part> m_parts = descriptionWalk();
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

class DescriptionVisitor : public XmlScanVisitor {
public:
    DescriptionVisitor(InstallDescriptionRecords& records, std::vector<std::size_t> fileCounts)
        : m_records(records), m_fileCounts(std::move(fileCounts)) {}

    bool elementStarts(int /*depth*/, const XmlStartTag& tag) override {
        // Nothing after a refused path counts: the description is refused.
        if (!m_refused.empty())
            return false;
        const std::optional<Part> part = m_parts.enter(tag.name);
        if (part)
            start(*part, tag);
        return part.has_value();
    }

    void firstText(int /*depth*/, std::string_view raw, bool cdata, bool /*afterComment*/) override {
        if (std::string* target = textOf(m_parts.current()))
            *target = m_values.text(raw, cdata);
    }

    void elementEnds(int /*depth*/) override { end(m_parts.leave()); }

    bool sawInstall() const { return m_parts.sawRoot(); }
    bool pieceRefused() const { return m_pieceRefused; }
    const std::wstring& refused() const { return m_refused; }

private:
    const tinyxml2::XMLElement* attributesOf(const XmlStartTag& tag) {
        const tinyxml2::XMLElement* element = m_values.startTag(tag);
        if (!element)
            m_pieceRefused = true;
        return element;
    }

    void start(Part part, const XmlStartTag& tag) {
        switch (part) {
        case Part::Install:
            if (const tinyxml2::XMLElement* element = attributesOf(tag))
                if (const char* version = element->Attribute("version"))
                    m_records.version = fromUtf8(version);
            break;
        case Part::Update:
            startUpdate(attributesOf(tag));
            break;
        case Part::File: {
            const tinyxml2::XMLElement* element = attributesOf(tag);
            m_file = FileTexts();
            m_file.fileSize = attributeText(element, "file_size");
            m_file.hashKey = attributeText(element, "hash_key");
            break;
        }
        case Part::Client: {
            const tinyxml2::XMLElement* element = attributesOf(tag);
            m_file.updateFlag = attributeText(element, "updateflag");
            m_file.platform = attributeText(element, "platform");
            break;
        }
        case Part::XmlEntry:
            m_entry = EntryTexts();
            break;
        case Part::Key:
            m_entry.hasKey = true;
            m_entry.creationFlag = attributeText(attributesOf(tag), "creationflag");
            break;
        case Part::Alter:
            m_entry.alters.emplace_back();
            break;
        default:
            break;
        }
    }

    std::string* textOf(Part part) {
        switch (part) {
        case Part::ExtraSoftware:
        case Part::ExtraContent:
        case Part::Company:
        case Part::Name:
        case Part::Version:
        case Part::UpdateNumber:
        case Part::Uninstall:
            return &m_value;
        case Part::Client:
            return &m_file.client;
        case Part::Local:
            return &m_file.local;
        case Part::EntryFile:
            return &m_entry.file;
        case Part::Base:
            return &m_entry.base;
        case Part::Condition:
            return &m_entry.condition;
        case Part::Alter:
            return &m_entry.alters.back();
        default:
            return nullptr;
        }
    }

    void end(Part part) {
        switch (part) {
        case Part::ExtraSoftware:
            m_records.extraSpaceSoftware = leadingInt64(m_value.c_str());
            break;
        case Part::ExtraContent:
            m_records.extraSpaceContent = leadingInt64(m_value.c_str());
            break;
        case Part::Company:
            m_info.setCompany(fromUtf8(m_value));
            break;
        case Part::Name:
            m_info.setName(fromUtf8(m_value));
            break;
        case Part::Version:
            m_info.setVersion(fromUtf8(m_value));
            break;
        case Part::UpdateNumber:
            m_info.setUpdate(leadingInt32(m_value.c_str()));
            break;
        case Part::Uninstall:
            m_info.setUninstall(leadingInt32(m_value.c_str()));
            break;
        case Part::File:
            endFile();
            break;
        case Part::XmlEntry:
            endEntry();
            break;
        case Part::Update:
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
        // Device paths from outside stay below their storage root; a folder removal must name a folder,
        // never the root itself.
        const bool removesFolder = file.updateFlag() == updateFlagRemoveEmptyFolder ||
                                   file.updateFlag() == updateFlagRemoveFolderTree;
        if (!isConfinedRelativePath(client) || (removesFolder && namesStorageRoot(client))) {
            if (m_refusedFile.empty())
                m_refusedFile = client;
            return;
        }
        file.setTexts(validUtf8(m_file.local), validUtf8(m_file.client), validUtf8(m_file.hashKey));
        m_update.fileList().push_back(std::move(file));
    }

    void endEntry() {
        const std::wstring filePath = fromUtf8(m_entry.file);
        if (filePath.empty())
            return;
        if (!isConfinedRelativePath(filePath)) {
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
    XmlPartWalk<Part> m_parts = descriptionWalk();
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
    DescriptionVisitor visitor(records, std::move(count.counts));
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

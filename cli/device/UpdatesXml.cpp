#include "cli/device/UpdatesXml.h"
#include "cli/core/Constants.h"
#include "cli/core/ResultCodes.h"

#include <algorithm>
#include <tinyxml2.h>

#include "cli/core/BackendLogger.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/Numbers.h"
#include "cli/core/StatusXml.h"
#include "cli/core/TextEdits.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/XmlPath.h"
#include "cli/device/DevicePaths.h"

namespace ZorivanLorix {

namespace {

// The root element is named after the file ("updates.xml" up to its first ".").
const char* const kRootName = "updates";

std::wstring queryWide(tinyxml2::XMLNode* context, const std::string& path) {
    std::string text;
    queryXmlText(context, path, text);
    return fromUtf8(text);
}

int queryNumber(tinyxml2::XMLNode* context, const std::string& path) {
    int value = 0;
    queryXmlInt(context, path, value);
    return value;
}

tinyxml2::XMLElement* addTextElement(tinyxml2::XMLDocument& document, tinyxml2::XMLElement* parent,
                                     const char* name, const std::wstring& text) {
    tinyxml2::XMLElement* element = document.NewElement(name);
    if (!text.empty())
        element->SetText(toUtf8(text).c_str());
    parent->InsertEndChild(element);
    return element;
}

// Operation codes whose files are gone again, or were never the package's own, once it is installed.
bool fileEntryIsWritten(const FileEntry& entry) {
    const int flag = entry.updateFlag();
    return flag != 4 && flag != 6 && flag != 7 && flag != 8;
}

bool xmlEntryIsWritten(const XmlEntry& entry) {
    const int flag = entry.creationFlag();
    return flag != 1 && flag != 5;
}

UpdateEntry readEntry(tinyxml2::XMLElement* update) {
    UpdateInfo info;
    info.setCompany(queryWide(update, "/update/company"));
    info.setName(queryWide(update, "/update/name"));
    info.setVersion(queryWide(update, "/update/version"));
    info.setUpdate(queryNumber(update, "/update/update"));
    info.setUninstall(queryNumber(update, "/update/uninstall"));
    // A location that decodes to nothing (it is not UTF-8) reads as a missing one: written back empty it
    // would read as the default the next time, and the registry would change with every rewrite.
    const char* location = update->Attribute("install_location");
    const std::wstring locationText = location != nullptr ? fromUtf8(location) : std::wstring();
    if (!locationText.empty())
        info.setInstallLocation(locationText);

    std::vector<FileEntry> files;
    for (tinyxml2::XMLElement* file = update->FirstChildElement("file"); file != nullptr;
         file = file->NextSiblingElement("file")) {
        const std::wstring client = queryWide(file, "/file/client");
        if (!isConfinedClientPath(client)) {
            logLine(L"Update xml file: the file \"" + client + L"\" of " + info.name() +
                    L" does not lie below the storage root and is skipped!");
            continue;
        }
        files.emplace_back(client, 0);
    }

    std::vector<XmlEntry> xmlEntries;
    for (tinyxml2::XMLElement* xmlEntry = update->FirstChildElement("xmlentry"); xmlEntry != nullptr;
         xmlEntry = xmlEntry->NextSiblingElement("xmlentry")) {
        XmlEntry entry;
        entry.setFile(queryWide(xmlEntry, "/xmlentry/file"));
        entry.setBase(queryWide(xmlEntry, "/xmlentry/key/base"));
        entry.setCondition(queryWide(xmlEntry, "/xmlentry/key/condition"));
        if (tinyxml2::XMLElement* key = xmlEntry->FirstChildElement("key")) {
            const char* flag = key->Attribute("creationflag");
            entry.setCreationFlag(flag != nullptr ? parseNarrowInt(flag) : 0);
        }
        if (!isConfinedClientPath(entry.file())) {
            logLine(L"Update xml file: the XML file \"" + entry.file() + L"\" of " + info.name() +
                    L" does not lie below the storage root and is skipped!");
            continue;
        }
        xmlEntries.push_back(entry);
    }

    UpdateEntry entry;
    entry.setInfo(info);
    entry.setFiles(files);
    entry.setXmlEntries(xmlEntries);
    return entry;
}

} // namespace

UpdatesXml::UpdatesXml(IUpdatesXmlFile* file) : m_file(file) {
    m_loaded = load();
}

UpdatesXml::UpdatesXml(const std::shared_ptr<IUpdatesXmlFile>& file) : m_holder(file), m_file(file.get()) {
    m_loaded = load();
}

UpdatesXml::~UpdatesXml() {
    save();
}

bool UpdatesXml::load() {
    m_entries.clear();
    entriesChanged();
    if (m_file == nullptr)
        return false;
    const std::wstring path = m_file->getFilePath();
    if (path.empty())
        return false;
    // In the mode the file is parsed in: the registry's entries are not copied over from another document.
    tinyxml2::XMLDocument document(true, tinyxml2::COLLAPSE_WHITESPACE);
    if (!loadXmlFile(document, path))
        return false;
    m_entries = readDocument(document);
    entriesChanged();
    m_modified = false;
    return true;
}

std::vector<UpdateEntry> UpdatesXml::readDocument(tinyxml2::XMLDocument& document) {
    std::vector<UpdateEntry> entries;
    tinyxml2::XMLElement* root = document.FirstChildElement(kRootName);
    if (root == nullptr)
        return entries;
    for (tinyxml2::XMLElement* update = root->FirstChildElement("update"); update != nullptr;
         update = update->NextSiblingElement("update")) {
        UpdateEntry entry = readEntry(update);
        if (entry.hasName())
            entries.push_back(entry);
    }
    return entries;
}

void UpdatesXml::xmlEntryKeyTexts(const XmlEntry& entry, std::wstring& base, std::wstring& condition) {
    base = entry.base();
    condition = entry.condition();
    if (entry.creationFlag() == 4)
        return;
    std::vector<std::wstring> parts;
    if (splitString(base, L'/', parts) >= 2)
        return;
    // A base of one step takes the condition's leading steps, so that the condition names one element.
    const std::wstring part = parts.empty() ? std::wstring() : parts.front();
    const std::wstring storedCondition = entry.condition();
    const std::size_t cut = storedCondition.rfind(L'/');
    if (cut == std::wstring::npos) {
        base = part + L"/" + storedCondition;
        condition = storedCondition;
    } else {
        // The stored form is read with its blanks at either end dropped, so the split pieces are
        // written without them: a registry then reads back as it was written.
        std::wstring leading = storedCondition.substr(0, cut);
        condition = storedCondition.substr(cut + 1);
        trimWhitespace(leading);
        trimWhitespace(condition);
        base = part + L"/" + leading;
    }
}

void UpdatesXml::buildDocument(const std::vector<UpdateEntry>& entries, tinyxml2::XMLDocument& document) {
    document.Clear();
    document.InsertEndChild(document.NewDeclaration("xml version=\"1.0\""));
    tinyxml2::XMLElement* root = document.NewElement(kRootName);
    document.InsertEndChild(root);
    for (const UpdateEntry& entry : entries) {
        const UpdateInfo info = entry.info();
        tinyxml2::XMLElement* update = document.NewElement("update");
        update->SetAttribute("install_location", toUtf8(info.installLocation()).c_str());
        root->InsertEndChild(update);
        addTextElement(document, update, "company", info.company());
        addTextElement(document, update, "name", info.name());
        addTextElement(document, update, "version", info.version());
        addTextElement(document, update, "update", formatInt(info.update()));
        addTextElement(document, update, "uninstall", formatInt(info.uninstall()));
        for (const FileEntry& file : entry.files()) {
            if (!fileEntryIsWritten(file))
                continue;
            tinyxml2::XMLElement* fileElement = document.NewElement("file");
            update->InsertEndChild(fileElement);
            addTextElement(document, fileElement, "client", file.client());
        }
        for (const XmlEntry& xmlEntry : entry.xmlEntries()) {
            if (!xmlEntryIsWritten(xmlEntry))
                continue;
            std::wstring base, condition;
            xmlEntryKeyTexts(xmlEntry, base, condition);
            tinyxml2::XMLElement* entryElement = document.NewElement("xmlentry");
            update->InsertEndChild(entryElement);
            addTextElement(document, entryElement, "file", xmlEntry.file());
            tinyxml2::XMLElement* key = document.NewElement("key");
            key->SetAttribute("creationflag", xmlEntry.creationFlag());
            entryElement->InsertEndChild(key);
            addTextElement(document, key, "base", base);
            addTextElement(document, key, "condition", condition);
        }
    }
}

bool UpdatesXml::save() {
    if (!m_modified)
        return true;
    if (m_file == nullptr)
        return false;
    const std::wstring path = m_file->getFilePath();
    if (path.empty())
        return false;
    tinyxml2::XMLDocument document;
    buildDocument(m_entries, document);
    // Written beside the file and renamed over it, so a failed write never leaves half a registry.
    const std::wstring staging = workNameBeside(path);
    if (!saveXmlFile(document, staging)) {
        File_platformIndependent stagingFile(staging, false);
        if (stagingFile.exists())
            stagingFile.remove();
        return false;
    }
    // A work copy needs no flush: the device's file is replaced from it, flushed, at the end.
    if (!replaceFileByRename(staging, path,
                             m_file->isWorkCopy() ? OldTarget::KeptWorkCopy : OldTarget::KeptOnFailure)) {
        File_platformIndependent(staging, false).remove();
        return false;
    }
    m_modified = false;
    return true;
}

void UpdatesXml::setEntries(const std::vector<UpdateEntry>& entries) {
    // Nameless entries are never kept.
    m_entries.clear();
    for (const UpdateEntry& entry : entries)
        if (entry.hasName())
            m_entries.push_back(entry);
    entriesChanged();
    m_modified = true;
}

const std::unordered_map<std::wstring, std::vector<std::size_t>>& UpdatesXml::positionsByName() const {
    if (!m_positionsValid) {
        m_positionsByName.clear();
        for (std::size_t position = 0; position < m_entries.size(); ++position)
            m_positionsByName[m_entries[position].info().name()].push_back(position);
        m_positionsValid = true;
    }
    return m_positionsByName;
}

UpdateEntry UpdatesXml::findEntry(const UpdateInfo& key) const {
    const auto& positions = positionsByName();
    const auto named = positions.find(key.name());
    if (named == positions.end())
        return UpdateEntry();
    for (const std::size_t position : named->second) {
        const UpdateEntry& entry = m_entries[position];
        const UpdateInfo info = entry.info();
        if (!key.company().empty() && info.company() != key.company())
            continue;
        if (!key.version().empty() && info.version() != key.version())
            continue;
        return entry;
    }
    return UpdateEntry();
}

UpdateEntry UpdatesXml::findByCompanyAndName(const UpdateInfo& key) const {
    for (const UpdateEntry& entry : m_entries) {
        const UpdateInfo info = entry.info();
        if (info.company() == key.company() && info.name() == key.name())
            return entry;
    }
    return UpdateEntry();
}

bool UpdatesXml::removeByCompanyAndName(const UpdateInfo& key) {
    const auto matches = [&key](const UpdateEntry& entry) {
        const UpdateInfo info = entry.info();
        return info.company() == key.company() && info.name() == key.name();
    };
    const auto end = std::remove_if(m_entries.begin(), m_entries.end(), matches);
    if (end == m_entries.end())
        return false;
    m_entries.erase(end, m_entries.end());
    entriesChanged();
    m_modified = true;
    return true;
}

void UpdatesXml::addEntry(const UpdateEntry& entry) {
    if (!entry.hasName())
        return;
    const UpdateInfo info = entry.info();
    if (info.update() == 1 && findByCompanyAndName(info).hasName())
        removeByCompanyAndName(info);
    m_entries.push_back(entry);
    entriesChanged();
    m_modified = true;
}

bool UpdatesXml::removeEntry(const UpdateEntry& entry) {
    const auto end = std::remove(m_entries.begin(), m_entries.end(), entry);
    if (end == m_entries.end())
        return false;
    m_entries.erase(end, m_entries.end());
    entriesChanged();
    m_modified = true;
    return true;
}

bool UpdatesXml::uninstallPackage(const UpdateInfo& key,
                                  const std::vector<IUpdateUninstaller*>& uninstallers) {
    const UpdateEntry found = findEntry(key);
    if (!found.hasName())
        return false;
    const std::wstring rootPath = m_file != nullptr ? m_file->getRootPath() : std::wstring();
    const bool onCard = found.info().installLocation() == storageForContent;
    for (IUpdateUninstaller* uninstaller : uninstallers) {
        if (uninstaller == nullptr)
            continue;
        if (onCard && key.cardRoot().empty()) {
            StatusXml::instance().reportFailure(
                {100, L"Storage card cannot be accessed. Was it ejected or is it write protected?"},
                exitCodeUninstallCardNotAccessible);
            return false;
        }
        uninstaller->uninstall(found, onCard ? key.cardRoot() : rootPath, rootPath);
    }
    return removeEntry(found);
}

} // namespace ZorivanLorix

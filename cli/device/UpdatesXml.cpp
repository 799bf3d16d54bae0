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
#include "cli/device/UpdatesXmlReading.h"

namespace ZorivanLorix {

namespace {

// The root element is named after the file ("updates.xml" up to its first ".").
const char* const kRootName = "updates";

// An element with its text; without one it is written as an empty element.
void printTextElement(tinyxml2::XMLPrinter& printer, const char* name, const std::string& text,
                      bool hasText) {
    printer.OpenElement(name);
    if (hasText)
        printer.PushText(text.c_str());
    printer.CloseElement();
}

void printTextElement(tinyxml2::XMLPrinter& printer, const char* name, const std::string& text) {
    printTextElement(printer, name, text, !text.empty());
}

void printTextElement(tinyxml2::XMLPrinter& printer, const char* name, const std::wstring& text) {
    printTextElement(printer, name, toUtf8(text), !text.empty());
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
    std::string text;
    if (!readXmlFileText(path, text) || !readRegistryText(text, m_entries))
        return false;
    entriesChanged();
    m_modified = false;
    return true;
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

void UpdatesXml::printDocument(const std::vector<UpdateEntry>& entries, tinyxml2::XMLPrinter& printer) {
    printer.PushDeclaration("xml version=\"1.0\"");
    printer.OpenElement(kRootName);
    for (const UpdateEntry& entry : entries) {
        const UpdateInfo info = entry.info();
        printer.OpenElement("update");
        printer.PushAttribute("install_location", toUtf8(info.installLocation()).c_str());
        printTextElement(printer, "company", info.company());
        printTextElement(printer, "name", info.name());
        printTextElement(printer, "version", info.version());
        printTextElement(printer, "update", formatInt(info.update()));
        printTextElement(printer, "uninstall", formatInt(info.uninstall()));
        for (const FileEntry& file : entry.fileList()) {
            if (!fileEntryIsWritten(file))
                continue;
            printer.OpenElement("file");
            printTextElement(printer, "client", file.clientUtf8());
            printer.CloseElement();
        }
        for (const XmlEntry& xmlEntry : entry.xmlEntries()) {
            if (!xmlEntryIsWritten(xmlEntry))
                continue;
            std::wstring base, condition;
            xmlEntryKeyTexts(xmlEntry, base, condition);
            printer.OpenElement("xmlentry");
            printTextElement(printer, "file", xmlEntry.file());
            printer.OpenElement("key");
            printer.PushAttribute("creationflag", xmlEntry.creationFlag());
            printTextElement(printer, "base", base);
            printTextElement(printer, "condition", condition);
            printer.CloseElement();
            printer.CloseElement();
        }
        printer.CloseElement();
    }
    printer.CloseElement();
}

bool UpdatesXml::save() {
    if (!m_modified)
        return true;
    if (m_file == nullptr)
        return false;
    const std::wstring path = m_file->getFilePath();
    if (path.empty())
        return false;
    // Written beside the file and renamed over it, so a failed write never leaves half a registry.
    const std::wstring staging = workNameBeside(path);
    if (!saveStreamedXml(staging,
                         [this](tinyxml2::XMLPrinter& printer) { printDocument(m_entries, printer); })) {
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
    setEntries(std::vector<UpdateEntry>(entries));
}

void UpdatesXml::setEntries(std::vector<UpdateEntry>&& entries) {
    // Nameless entries are never kept.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const UpdateEntry& entry) { return !entry.hasName(); }),
                  entries.end());
    m_entries = std::move(entries);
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

void UpdatesXml::addEntry(UpdateEntry entry) {
    if (!entry.hasName())
        return;
    const UpdateInfo info = entry.info();
    // An update replaces the registration of the same name (which is left alone when there is none).
    if (info.update() == 1)
        removeByCompanyAndName(info);
    m_entries.push_back(std::move(entry));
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

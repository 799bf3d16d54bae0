/*
 * Keeps the update registry as a list in memory between reading it and a staged write. The
 * constructors load the list, look-ups and edits work on m_entries, and save(), called at the
 * latest by the destructor, prints it through printDocument() to a work file that replaces the
 * registry. An edit of the list must call entriesChanged(), or positionsByName() serves stale
 * positions, and set m_modified, or save() writes nothing. A nameless entry means "not found", so
 * none is kept in the list.
 */
#include "cli/device/UpdatesXml.h"
#include "cli/core/Constants.h"
#include "cli/core/ResultCodes.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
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
    // Files read back from the registry carry code 0 and so pass, which keeps them when the
    // registry is written again.
    return flag != 4 && flag != 6 && flag != 7 && flag != 8;
}

// Creation flags 1 and 5 keep an entry out of the file. Other flags are written with their entry,
// unlike a file's operation code.
bool xmlEntryIsWritten(const XmlEntry& entry) {
    const int flag = entry.creationFlag();
    return flag != 1 && flag != 5;
}

// Whether two lists give the same elements once written: the items written, in order, alike.
template <typename Item, typename Written, typename Alike>
bool sameAsWritten(const std::vector<Item>& a, const std::vector<Item>& b, Written written, Alike alike) {
    // Skips to the first item that would be written. With files x (code 4) and y (code 0) in one
    // list and only y in the other, both sides start at y and the lists count as alike.
    auto left = std::find_if(a.begin(), a.end(), written);
    auto right = std::find_if(b.begin(), b.end(), written);
    while (left != a.end() && right != b.end()) {
        if (!alike(*left, *right))
            return false;
        left = std::find_if(left + 1, a.end(), written);
        right = std::find_if(right + 1, b.end(), written);
    }
    return left == a.end() && right == b.end();
}

bool sameWrittenXmlEntry(const XmlEntry& a, const XmlEntry& b) {
    if (a.file() != b.file() || a.creationFlag() != b.creationFlag())
        return false;
    // The texts are compared as printed, not as stored: base a with condition b/c is written as
    // a/b and c, so it matches an entry read back with those texts.
    std::wstring baseA, conditionA, baseB, conditionB;
    UpdatesXml::xmlEntryKeyTexts(a, baseA, conditionA);
    UpdatesXml::xmlEntryKeyTexts(b, baseB, conditionB);
    return baseA == baseB && conditionA == conditionB;
}

// Two entries that the file would hold alike. Entries read back carry no operation codes, so the files
// are compared as written, by their paths.
bool writtenAlike(const UpdateEntry& a, const UpdateEntry& b) {
    const UpdateInfo infoA = a.info();
    const UpdateInfo infoB = b.info();
    return infoA == infoB && infoA.installLocation() == infoB.installLocation() &&
           sameAsWritten(
               a.fileList(), b.fileList(), fileEntryIsWritten,
               [](const FileEntry& x, const FileEntry& y) { return x.clientUtf8() == y.clientUtf8(); }) &&
           sameAsWritten(a.xmlEntries(), b.xmlEntries(), xmlEntryIsWritten, sameWrittenXmlEntry);
}

// Counts the bytes it is given to print instead of keeping them.
class CountingPrinter : public tinyxml2::XMLPrinter {
public:
    std::uint64_t count() const { return m_count; }

protected:
    void Write(const char*, std::size_t size) override { m_count += size; }
    void Putc(char) override { ++m_count; }
    void Print(const char* format, ...) override {
        va_list arguments;
        va_start(arguments, format);
        // With no buffer and size 0, vsnprintf only reports the length the text would have,
        // without the terminator. A negative result means an error and adds nothing.
        const int length = std::vsnprintf(nullptr, 0, format, arguments);
        va_end(arguments);
        if (length > 0)
            m_count += static_cast<std::uint64_t>(length);
    }

private:
    std::uint64_t m_count = 0;
};

} // namespace

UpdatesXml::UpdatesXml(IUpdatesXmlFile* file) : m_file(file) {
    m_loaded = load();
}

// m_holder is destroyed only after the destructor's body has run, so m_file is still valid for the
// save() there.
UpdatesXml::UpdatesXml(const std::shared_ptr<IUpdatesXmlFile>& file) : m_holder(file), m_file(file.get()) {
    m_loaded = load();
}

UpdatesXml::~UpdatesXml() {
    // The result is lost here, so a caller that must know whether the registry was written calls
    // save() itself first. After a success this call does nothing.
    save();
}

bool UpdatesXml::load() {
    m_entries.clear();
    entriesChanged();
    m_unreadable = false;
    if (m_file == nullptr)
        return false;
    const std::wstring path = m_file->getFilePath();
    if (path.empty())
        return false;
    std::string text;
    if (!readXmlFileText(path, text)) {
        // Separates a file with content that could not be read from one with none: only the first
        // blocks save(), while in the other case a later change can still write a registry.
        m_unreadable = File_platformIndependent(path, false).size() > 0;
        if (m_unreadable)
            logLine(L"Update xml file: " + path + L" cannot be read whole and is kept as it is!");
        return false;
    }
    if (!readRegistryText(text, m_entries))
        return false;
    entriesChanged();
    m_modified = false;
    return true;
}

void UpdatesXml::dropChanges() {
    // Cleared before the reload, because load() resets it only on success. After a failed one the
    // emptied list would otherwise still count as a change and could be written over the file.
    m_modified = false;
    m_loaded = load();
}

std::uint64_t UpdatesXml::printedSize() const {
    CountingPrinter printer;
    printDocument(m_entries, printer);
    return printer.count();
}

// Gives the texts as stored when the creation flag is 4 or the base has two or more steps;
// otherwise the base is extended from the condition. Base a with condition b, which has no slash,
// becomes base a/b and keeps condition b.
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
    // The last slash is the cut, so only the final step stays in the condition: base a with
    // condition b/c/d becomes base a/b/c with condition d.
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

// Prints the whole registry in one pass, for save() and printedSize() alike. Element names and
// nesting must match the rules by which readRegistryText() follows them, or what is written here
// is not read back.
void UpdatesXml::printDocument(const std::vector<UpdateEntry>& entries, tinyxml2::XMLPrinter& printer) {
    printer.PushDeclaration("xml version=\"1.0\"");
    printer.OpenElement(kRootName);
    for (const UpdateEntry& entry : entries) {
        const UpdateInfo info = entry.info();
        printer.OpenElement("update");
        // Attributes must be pushed directly after OpenElement(), before a text or child closes
        // the start tag.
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
    if (m_file == nullptr || m_unreadable)
        return false;
    const std::wstring path = m_file->getFilePath();
    if (path.empty())
        return false;
    // Written beside the file and renamed over it, so a failed write never leaves half a registry.
    const WorkFile work = createWorkFile(path);
    if (work.fd < 0)
        return false;
    const std::wstring& staging = work.path;
    // A registry that the back end could not read back whole would be lost to every later reader.
    const bool written = saveStreamedXmlTo(
        work.fd, [this](tinyxml2::XMLPrinter& printer) { printDocument(m_entries, printer); });
    File_platformIndependent stagingFile(staging, false);
    if (!written || stagingFile.size() > static_cast<std::int64_t>(kMaxXmlFileBytes)) {
        if (written)
            logLine(L"Update xml file: " + path +
                    L" would be too large to be read back and is kept as it is!");
        if (stagingFile.exists())
            stagingFile.remove();
        return false;
    }
    // A work copy needs no flush: the device's file is replaced from it, flushed, at the end.
    if (!replaceFileByRename(staging, path,
                             m_file->isWorkCopy() ? OldTarget::KeptWorkCopy : OldTarget::KeptOnFailure)) {
        // m_modified stays set on this and the earlier failures, so a later save() or the
        // destructor tries again.
        File_platformIndependent(staging, false).remove();
        return false;
    }
    m_modified = false;
    return true;
}

void UpdatesXml::setEntries(const std::vector<UpdateEntry>& entries) {
    // The explicit copy is a temporary, which selects the overload that takes the list over.
    // Passing entries itself would call this function again.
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

// Builds the index on demand. The positions hold only until the list next changes, so they must
// not be kept across an edit.
const std::unordered_map<std::wstring, std::vector<std::size_t>>& UpdatesXml::positionsByName() const {
    if (!m_positionsValid) {
        m_positionsByName.clear();
        // Walking the list in order keeps each name's positions ascending, which is what makes
        // findEntry() return the first match.
        for (std::size_t position = 0; position < m_entries.size(); ++position)
            m_positionsByName[m_entries[position].info().name()].push_back(position);
        m_positionsValid = true;
    }
    return m_positionsByName;
}

// With entries (A, map, 1) and (B, map, 2), a key of name map and version 2 skips the first and
// returns the second; without a version it takes the first. The result is a copy, nameless when
// nothing matches.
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

// Unlike in findEntry(), an empty company is not a wildcard here: it matches only entries whose
// company is empty too.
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
    // Without a match m_modified is left alone, so the file is not rewritten for nothing.
    if (end == m_entries.end())
        return false;
    m_entries.erase(end, m_entries.end());
    entriesChanged();
    m_modified = true;
    return true;
}

bool UpdatesXml::holdsAsWritten(const UpdateEntry& entry) const {
    const auto& positions = positionsByName();
    const auto named = positions.find(entry.info().name());
    if (named == positions.end())
        return false;
    for (const std::size_t position : named->second)
        if (writtenAlike(m_entries[position], entry))
            return true;
    return false;
}

void UpdatesXml::addEntry(UpdateEntry entry) {
    // A nameless entry would be taken for a failed look-up.
    if (!entry.hasName())
        return;
    const UpdateInfo info = entry.info();
    // An update replaces the registration of the same name (which is left alone when there is none);
    // any other entry is added unless the list holds it already, so that installing a package again
    // does not register it again.
    if (info.update() == 1)
        removeByCompanyAndName(info);
    else if (holdsAsWritten(entry))
        return;
    m_entries.push_back(std::move(entry));
    entriesChanged();
    m_modified = true;
}

// Removes every entry equal to the given one. The reference must not point into the list itself,
// because std::remove shifts elements while it still compares with it.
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
        // Neither value changes in the loop, so a missing card root stops the run before the first
        // uninstaller is called.
        if (onCard && key.cardRoot().empty()) {
            StatusXml::instance().reportFailure(
                {100, L"Storage card cannot be accessed. Was it ejected or is it write protected?"},
                exitCodeUninstallCardNotAccessible);
            return false;
        }
        // The second argument is the card root for a card package and the locator's root for any
        // other; the third is the locator's root in both cases.
        uninstaller->uninstall(found, onCard ? key.cardRoot() : rootPath, rootPath);
    }
    return removeEntry(found);
}

} // namespace ZorivanLorix

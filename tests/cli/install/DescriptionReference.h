/*
 * Parses an install description with tinyxml2 and fills the records from it, one update element
 * after another: first its header, then its files, then its XML changes. Small readers turn absent
 * elements and attributes into zero or empty text, so the steps above them need few checks of
 * their own. A path that may not be used travels up through the string `refused`, which must be
 * empty on entry, because any text in it ends the reading at the first update. A second step turns
 * finished records into plain text, so that two readings can be compared as strings.
 */
#pragma once
// An install description read from its parsed document, the way the back end read descriptions before
// it went through their text without a document: the measure of what the reading must give. Also a
// digest of the records, for comparing two readings at a glance.

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include <tinyxml2.h>

#include "cli/core/ConfinedPaths.h"
#include "cli/core/Constants.h"
#include "cli/core/PathText.h"
#include "cli/core/Utf8Text.h"
#include "cli/install/InstallXmlReading.h"

namespace packagetest {

using namespace ZorivanLorix;

// Reading stops at the first character that is no digit: "12abc" gives 12 and "abc" gives 0. A
// number too large for 64 bits becomes the nearest limit, and a null text gives 0.
inline std::int64_t referenceInt64(const char* text) {
    return text ? static_cast<std::int64_t>(std::strtoll(text, nullptr, 10)) : 0;
}

// Out-of-range values are clamped, not cut: "4294967297" gives INT32_MAX, where a plain cast would
// give 1.
inline std::int32_t referenceInt32(const char* text) {
    const std::int64_t value = referenceInt64(text);
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(value);
}

inline std::wstring referenceWide(const char* text) {
    return text ? fromUtf8(text) : std::wstring();
}

// A missing parent, a missing child and a child without text all give the empty string, so callers
// cannot tell them apart.
inline std::wstring referenceChild(const tinyxml2::XMLElement* parent, const char* name) {
    const tinyxml2::XMLElement* child = parent ? parent->FirstChildElement(name) : nullptr;
    return child ? referenceWide(child->GetText()) : std::wstring();
}

// Stops at the first refused path. The files added before it stay in `update`, which the caller
// then drops.
inline void referenceFiles(const tinyxml2::XMLElement* element, InstallUpdate& update,
                           std::wstring& refused) {
    for (const tinyxml2::XMLElement* fileElement = element->FirstChildElement("file"); fileElement;
         fileElement = fileElement->NextSiblingElement("file")) {
        const tinyxml2::XMLElement* client = fileElement->FirstChildElement("client");
        const std::wstring clientPath = client ? referenceWide(client->GetText()) : std::wstring();
        // A file without a client path is passed over before the path check, so it never refuses
        // the description.
        if (clientPath.empty())
            continue;
        InstallFile file;
        std::wstring form = clientPathForm(clientPath);
        // The test looks at the path as written, not at its converted form: a single forward slash
        // anywhere keeps the form as clientPathForm gave it.
        if (clientPath.find(L'/') == std::wstring::npos)
            toBackslashes(form);
        file.setClient(form);
        file.setUpdateFlag(referenceInt32(client->Attribute("updateflag")));
        file.setPlatform(referenceInt32(client->Attribute("platform")));
        file.setLocal(referenceChild(fileElement, "local"));
        file.setFileSize(referenceInt64(fileElement->Attribute("file_size")));
        file.setHashKey(referenceWide(fileElement->Attribute("hash_key")));
        // For flags 7 and 8 a path whose form is just "/" is refused as well, even if it passes
        // the confinement check; other flags rely on that check alone.
        const bool removesFolder = file.updateFlag() == 7 || file.updateFlag() == 8;
        if (!isConfinedRelativePath(clientPath) || (removesFolder && clientPathForm(clientPath) == L"/")) {
            // The path is handed back as the description wrote it, not in its converted form.
            refused = clientPath;
            return;
        }
        update.fileList().push_back(file);
    }
}

inline void referenceEntries(const tinyxml2::XMLElement* element, std::vector<InstallXmlEntry>& entries,
                             std::wstring& refused) {
    for (const tinyxml2::XMLElement* xmlElement = element->FirstChildElement("xmlentry"); xmlElement;
         xmlElement = xmlElement->NextSiblingElement("xmlentry")) {
        const std::wstring filePath = referenceChild(xmlElement, "file");
        if (filePath.empty())
            continue;
        // An empty path was skipped above; one that is present but not confined ends the whole
        // reading.
        if (!isConfinedRelativePath(filePath)) {
            refused = filePath;
            return;
        }
        InstallXmlEntry entry;
        entry.setFile(filePath);
        // Only the first key counts. Its parts depend on each other: without a base the condition
        // is not read, and without a condition the alters are not read. An entry without a key is
        // still added, with its default values.
        if (const tinyxml2::XMLElement* key = xmlElement->FirstChildElement("key")) {
            entry.setCreationFlag(referenceInt32(key->Attribute("creationflag")));
            entry.setBase(referenceChild(key, "base"));
            if (!entry.base().empty()) {
                entry.setCondition(referenceChild(key, "condition"));
                if (!entry.condition().empty()) {
                    // An alter without text is kept as an empty string, so the later ones keep
                    // their positions.
                    std::vector<std::wstring> alters;
                    for (const tinyxml2::XMLElement* alter = key->FirstChildElement("alter"); alter;
                         alter = alter->NextSiblingElement("alter"))
                        alters.push_back(referenceWide(alter->GetText()));
                    entry.setAlters(alters);
                }
            }
        }
        entries.push_back(entry);
    }
}

// Fills the header of one update and adds to the totals in `records`. Those totals also count an
// update that is later left out as incomplete.
inline void referenceUpdateHeader(const tinyxml2::XMLElement* element, InstallDescriptionRecords& records,
                                  InstallUpdateInfo& info) {
    info.setCompany(referenceChild(element, "company"));
    info.setName(referenceChild(element, "name"));
    info.setVersion(referenceChild(element, "version"));
    // An absent element leaves the default of `info` in place, while one that is present without
    // text sets 0.
    if (const tinyxml2::XMLElement* child = element->FirstChildElement("update"))
        info.setUpdate(referenceInt32(child->GetText()));
    if (const tinyxml2::XMLElement* child = element->FirstChildElement("uninstall"))
        info.setUninstall(referenceInt32(child->GetText()));
    // Without this attribute none of the three storage flags is set; any value other than the two
    // known ones, even an empty one, sets toAnyStorage.
    if (const char* location = element->Attribute("install_location")) {
        const std::string text = location;
        if (text == "storage_for_content") {
            info.setToContentStorage(true);
            records.needsStorageCard = true;
        } else if (fromUtf8(text) == storageForSoftware) {
            info.setToSoftwareStorage(true);
        } else {
            info.setToAnyStorage(true);
        }
    }
    // The size and the storage flags must be set before the sums below, which read them back from
    // `info`.
    info.setUpdateSize(referenceInt64(element->Attribute("update_size")));
    const char* temporary = element->Attribute("temporary");
    // Only the exact text "true" counts. Two temporary updates for software storage of 100 and 50
    // bytes add 150 to temporarySoftwareSize; one for any storage adds to neither sum.
    if (temporary && std::string(temporary) == "true") {
        if (info.toSoftwareStorage())
            records.temporarySoftwareSize += info.updateSize();
        else if (info.toContentStorage())
            records.temporaryContentSize += info.updateSize();
    }
}

inline DescriptionReading referenceReading(const std::string& text, InstallDescriptionRecords& records,
                                           std::wstring& refused) {
    // The records are cleared first, so a reading that fails early leaves nothing from an earlier
    // one.
    records = InstallDescriptionRecords();
    // Entities are decoded, and white space in element text is trimmed and collapsed: "  a   b "
    // is read as "a b".
    tinyxml2::XMLDocument document(true, tinyxml2::COLLAPSE_WHITESPACE);
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
        return DescriptionReading::Unparsable;
    const tinyxml2::XMLElement* install = document.FirstChildElement("install");
    if (!install)
        return DescriptionReading::NoInstall;
    if (const char* version = install->Attribute("version"))
        records.version = fromUtf8(version);
    if (const tinyxml2::XMLElement* extra = install->FirstChildElement("extraSpaceSoftware"))
        records.extraSpaceSoftware = referenceInt64(extra->GetText());
    if (const tinyxml2::XMLElement* extra = install->FirstChildElement("extraSpaceContent"))
        records.extraSpaceContent = referenceInt64(extra->GetText());
    for (const tinyxml2::XMLElement* element = install->FirstChildElement("update"); element;
         element = element->NextSiblingElement("update")) {
        InstallUpdateInfo info;
        referenceUpdateHeader(element, records, info);
        InstallUpdate update;
        referenceFiles(element, update, refused);
        std::vector<InstallXmlEntry> entries;
        // The changes are read only if the files passed, so `refused` keeps the first bad path.
        if (refused.empty())
            referenceEntries(element, entries, refused);
        if (!refused.empty()) {
            // One refused path drops the updates already gathered too. The version, the extra
            // space and the temporary sums stay as read so far.
            records.updates.clear();
            return DescriptionReading::RefusedPath;
        }
        update.setInfo(info);
        update.setXmlEntries(entries);
        // An incomplete update is left out silently, and the reading still ends as Read.
        if (update.isComplete())
            records.updates.push_back(update);
    }
    return DescriptionReading::Read;
}

// Every field of the records, one line each.
inline std::string describe(const InstallDescriptionRecords& records) {
    std::wstring text = L"version " + records.version + L", extra " +
                        std::to_wstring(records.extraSpaceSoftware) + L"/" +
                        std::to_wstring(records.extraSpaceContent) + L", temporary " +
                        std::to_wstring(records.temporarySoftwareSize) + L"/" +
                        std::to_wstring(records.temporaryContentSize) + L", card " +
                        (records.needsStorageCard ? L"yes" : L"no") + L"\n";
    for (const InstallUpdate& update : records.updates) {
        const InstallUpdateInfo info = update.info();
        // The three storage flags stand side by side as digits in the order software, content,
        // any: 010 means content storage.
        text += L"update " + info.company() + L"|" + info.name() + L"|" + info.version() + L"|" +
                std::to_wstring(info.update()) + L"|" + std::to_wstring(info.uninstall()) + L"|" +
                std::to_wstring(info.updateSize()) + L"|" + std::to_wstring(info.toSoftwareStorage()) +
                std::to_wstring(info.toContentStorage()) + std::to_wstring(info.toAnyStorage()) + L"\n";
        for (const InstallFile& file : update.fileList())
            text += L"  file " + file.local() + L"|" + file.client() + L"|" +
                    std::to_wstring(file.updateFlag()) + L"|" + std::to_wstring(file.platform()) + L"|" +
                    std::to_wstring(file.fileSize()) + L"|" + file.hashKey() + L"\n";
        for (const InstallXmlEntry& entry : update.xmlEntries()) {
            text += L"  xml " + entry.file() + L"|" + std::to_wstring(entry.creationFlag()) + L"|" +
                    entry.base() + L"|" + entry.condition();
            // Each alter brings its own bar, so an entry with one empty alter differs from an
            // entry with none.
            for (const std::wstring& alter : entry.alters())
                text += L"|" + alter;
            text += L"\n";
        }
    }
    return toUtf8(text);
}

} // namespace packagetest

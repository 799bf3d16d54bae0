#include "cli/install/UpdatesCleanup.h"
#include "cli/core/Constants.h"

#include <tinyxml2.h>

#include "cli/core/BackendLogger.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/TextEdits.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/XmlPath.h"
#include "cli/device/DevicePaths.h"

namespace ZorivanLorix {

namespace {

const wchar_t* const kVersionXmlName = L"version.xml";

// The path of a recorded XML change's file: always on the primary storage. Empty for a path that
// would leave the storage.
std::wstring changedFilePath(const std::wstring& primaryRoot, const XmlEntry& change) {
    if (!isConfinedClientPath(change.file()))
        return std::wstring();
    return joinDevicePath(primaryRoot, change.file());
}

// The element a recorded change added: below the document's first element, down the base's inner
// parts (a part that is missing is stepped over), the first child named like the base's last part whose
// text at the condition's path equals the condition's value.
tinyxml2::XMLElement* locateRecordedElement(tinyxml2::XMLDocument& document, const XmlEntry& change) {
    tinyxml2::XMLElement* current = document.FirstChildElement();
    if (current == nullptr)
        return nullptr;
    std::vector<std::wstring> parts;
    splitString(change.base(), L'/', parts);
    if (parts.empty() || parts.back().empty())
        return nullptr;
    // A base of one part names the candidates directly below the first element.
    for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
        if (tinyxml2::XMLElement* child = current->FirstChildElement(toUtf8(parts[i]).c_str()))
            current = child;
    }

    const std::wstring condition = change.condition();
    const std::size_t slash = condition.rfind(L'/');
    const std::wstring value = slash == std::wstring::npos ? condition : condition.substr(slash + 1);
    std::string selector = "/" + toUtf8(parts.back());
    if (slash != std::wstring::npos)
        selector += "/" + toUtf8(condition.substr(0, slash));

    const std::string last = toUtf8(parts.back());
    const std::string wanted = toUtf8(value);
    for (tinyxml2::XMLElement* candidate = current->FirstChildElement(last.c_str()); candidate != nullptr;
         candidate = candidate->NextSiblingElement(last.c_str())) {
        std::string text;
        queryXmlText(candidate, selector, text);
        if (text == wanted)
            return candidate;
    }
    return nullptr;
}

bool onlyVersionXmlChanges(const std::vector<XmlEntry>& changes) {
    for (const XmlEntry& change : changes)
        if (change.file().find(kVersionXmlName) == std::wstring::npos)
            return false;
    return true;
}

} // namespace

UpdatesCleanup::UpdatesCleanup() = default;

UpdatesCleanup::~UpdatesCleanup() {
    m_model.reset();
    m_file.reset();
}

int UpdatesCleanup::init(const std::shared_ptr<IUpdatesXmlFile>& file, const std::wstring& primaryRoot,
                         const std::wstring& cardRoot) {
    m_primaryRoot = primaryRoot;
    m_cardRoot = cardRoot;
    if (!file)
        return -1;
    m_file = file;
    // A registry that does not parse gives an empty model, which the clean-up leaves empty; one that
    // cannot be read whole is not cleaned up at all, for its entries would be lost.
    m_model = std::make_unique<UpdatesXml>(m_file);
    if (m_model->isUnreadable()) {
        m_model.reset();
        return -1;
    }
    m_initialized = true;
    return 0;
}

int UpdatesCleanup::run() {
    if (!m_initialized || !m_model)
        return -1;
    // The kept entries are made beside the registry's own, one at a time, and replace them only when
    // every entry was decided.
    std::vector<UpdateEntry> kept;
    for (const UpdateEntry& entry : m_model->entryList()) {
        UpdateEntry reduced;
        if (keepEntry(entry, reduced)) {
            kept.push_back(std::move(reduced));
            continue;
        }
        if (!removeVersionXmlChanges(entry)) {
            logLine(L"Clean-up: the version description could not be changed for " + entry.info().name());
            return -1;
        }
        logLine(L"Clean-up: the obsolete registration of " + entry.info().name() + L" is removed");
    }
    m_model->setEntries(std::move(kept));
    return 0;
}

bool UpdatesCleanup::save() {
    return m_initialized && m_model && m_model->save();
}

bool UpdatesCleanup::keepEntry(const UpdateEntry& entry, UpdateEntry& kept) const {
    const std::wstring root =
        entry.info().installLocation() == storageForContent ? m_cardRoot : m_primaryRoot;
    // Without its storage nothing can be said about the entry's files: an unplugged card must not cost
    // the registrations of what it holds.
    if (root.empty() || !Directory_new(root).exists()) {
        kept = entry;
        return true;
    }

    std::vector<FileEntry> existing;
    existing.reserve(entry.fileList().size());
    for (const FileEntry& file : entry.fileList()) {
        if (isConfinedClientPath(file.client()) &&
            File_platformIndependent(joinDevicePath(root, file.client())).exists())
            existing.push_back(file);
    }
    std::vector<XmlEntry> present;
    for (const XmlEntry& change : entry.xmlEntries())
        if (isXmlChangePresent(change))
            present.push_back(change);

    if (existing.empty() && (present.empty() || onlyVersionXmlChanges(present)))
        return false;
    kept.setInfo(entry.info());
    kept.setFiles(std::move(existing));
    kept.setXmlEntries(present);
    return true;
}

bool UpdatesCleanup::isXmlChangePresent(const XmlEntry& change) const {
    const std::wstring path = changedFilePath(m_primaryRoot, change);
    if (path.empty())
        return false;
    tinyxml2::XMLDocument document;
    if (!loadXmlFile(document, path))
        return false;
    return locateRecordedElement(document, change) != nullptr;
}

bool UpdatesCleanup::removeVersionXmlChanges(const UpdateEntry& entry) const {
    for (const XmlEntry& change : entry.xmlEntries()) {
        const std::wstring path = changedFilePath(m_primaryRoot, change);
        if (path.find(kVersionXmlName) == std::wstring::npos)
            continue;
        tinyxml2::XMLDocument document;
        if (!loadXmlFile(document, path) || document.FirstChildElement() == nullptr)
            return false;
        tinyxml2::XMLElement* recorded = locateRecordedElement(document, change);
        if (recorded == nullptr)
            continue;
        recorded->Parent()->DeleteChild(recorded);
        if (!saveXmlFile(document, path))
            return false;
    }
    return true;
}

} // namespace ZorivanLorix

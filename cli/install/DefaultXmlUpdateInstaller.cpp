/*
 * Applies XML entries one at a time to a temporary copy of their target file. install stores an
 * entry's fields in members, lets commitOnNewTarget settle the previous file, and has
 * ensureWorkingCopy reuse or make the copy before an apply method loads, edits and saves it. That
 * order matters, since these helpers read the target, base, condition and alters from the members,
 * not from arguments. Consecutive entries for one file add up in one copy, which commitWorkingCopy
 * writes to the device on a change of target, in commitPending or in the destructor.
 */
#include "cli/install/DefaultXmlUpdateInstaller.h"

#include <tinyxml2.h>

#include "cli/core/BackendLogger.h"
#include "cli/core/ConfinedPaths.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/Numbers.h"
#include "cli/core/PathText.h"
#include "cli/core/TextEdits.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/core/XmlPath.h"
#include "cli/device/DevicePaths.h"
#include "cli/device/PendingActionFile.h"
#include "cli/install/InstallRun.h"

namespace ZorivanLorix {

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// A condition or alter text: an element path, "/", and a text. Without "/" both are the whole text.
std::wstring pathPart(const std::wstring& text) {
    // The last slash divides, so a path may have several steps but the text can hold no slash:
    // a/b/5 gives a/b here and 5 from textPart.
    const std::size_t slash = text.rfind(L'/');
    return slash == std::wstring::npos ? text : text.substr(0, slash);
}

std::wstring textPart(const std::wstring& text) {
    const std::size_t slash = text.rfind(L'/');
    return slash == std::wstring::npos ? text : text.substr(slash + 1);
}

std::vector<std::wstring> splitAtSlash(const std::wstring& text) {
    std::vector<std::wstring> parts;
    splitString(text, L'/', parts);
    return parts;
}

// An empty list counts as having an empty part, so after a false result front() and back() may be
// used.
bool anyEmpty(const std::vector<std::wstring>& parts) {
    for (const std::wstring& part : parts)
        if (part.empty())
            return true;
    return parts.empty();
}

bool isRegularFile(const std::wstring& path) {
    return !path.empty() && File_platformIndependent(path, false).exists();
}

bool rootNamed(XMLDocument& document, const std::wstring& name) {
    XMLElement* root = document.RootElement();
    return root && root->Name() && toUtf8(name) == root->Name();
}

// The first child element of that name, appended when there is none.
XMLElement* childOrNew(XMLDocument& document, XMLElement* parent, const std::wstring& name) {
    const std::string narrow = toUtf8(name);
    if (XMLElement* child = parent->FirstChildElement(narrow.c_str()))
        return child;
    XMLElement* made = document.NewElement(narrow.c_str());
    // The document that made the node owns and frees it, so parent must belong to the same
    // document.
    parent->InsertEndChild(made);
    return made;
}

XMLElement* appendNew(XMLDocument& document, XMLElement* parent, const std::wstring& name) {
    XMLElement* made = document.NewElement(toUtf8(name).c_str());
    parent->InsertEndChild(made);
    return made;
}

std::string queryText(tinyxml2::XMLNode* context, const std::wstring& path) {
    std::string text;
    queryXmlText(context, toUtf8(path), text);
    return text;
}

// The index (from 0) of the first element that `base` names whose `path(condition)` text equals
// `text(condition)`; false when the walk reaches an element without that text.
bool findMatch(XMLDocument& document, const std::wstring& base, const std::wstring& condition, int& index) {
    const std::string wanted = toUtf8(textPart(condition));
    // The loop has no upper bound and relies on the query failing past the last element. With base
    // Root/Item and condition Name/Foo it asks for /Root/Item[0]/Name, then /Root/Item[1]/Name,
    // and gives index 1 if Foo first appears in the second.
    for (int i = 0;; ++i) {
        std::string text;
        if (!queryXmlText(&document, toUtf8(L"/" + base + L"[" + formatInt(i) + L"]/" + pathPart(condition)),
                          text))
            return false;
        if (text == wanted) {
            index = i;
            return true;
        }
    }
}

} // namespace

DefaultXmlUpdateInstaller::DefaultXmlUpdateInstaller(InstallRun& run) : m_run(&run) {}

DefaultXmlUpdateInstaller::DefaultXmlUpdateInstaller(const DefaultXmlUpdateInstaller& other) = default;

DefaultXmlUpdateInstaller::~DefaultXmlUpdateInstaller() {
    // commitPending leaves the working copy path empty, so a change it handled is not written
    // again here. The commit must come before the loop below, which deletes the file it reads
    // from.
    if (!m_workingCopy.empty() && !m_targetFile.empty()) {
        commitWorkingCopy(m_workingCopy, m_targetFile);
        m_workingCopy.clear();
        m_run->lastXmlTarget.clear();
    }
    for (const std::wstring& path : m_tempFiles) {
        File_platformIndependent file(path, false);
        if (file.exists())
            file.remove();
    }
}

std::unique_ptr<IUpdateInstaller> DefaultXmlUpdateInstaller::clone() const {
    return std::make_unique<DefaultXmlUpdateInstaller>(*this);
}

bool DefaultXmlUpdateInstaller::commitPending(std::wstring& unwritten) {
    if (!m_workingCopy.empty() && !m_targetFile.empty()) {
        if (!commitWorkingCopy(m_workingCopy, m_targetFile))
            m_run->unwrittenXmlTarget = m_targetFile;
        // Clearing both the copy and lastXmlTarget makes a later entry for the same file start
        // from a fresh copy of what the device then holds.
        m_workingCopy.clear();
        m_run->lastXmlTarget.clear();
    }
    unwritten = m_run->unwrittenXmlTarget;
    return unwritten.empty();
}

void DefaultXmlUpdateInstaller::commitOnNewTarget() {
    std::wstring& lastXmlTarget = m_run->lastXmlTarget;
    // Same file as before: the copy is kept so that this entry builds on the edits already in it.
    if (m_targetFile == lastXmlTarget)
        return;
    // m_targetFile already names the new file here, so the old copy has to go to lastXmlTarget,
    // before both are replaced below.
    if (!m_workingCopy.empty() && !commitWorkingCopy(m_workingCopy, lastXmlTarget))
        m_run->unwrittenXmlTarget = lastXmlTarget;
    m_workingCopy.clear();
    lastXmlTarget = m_targetFile;
}

bool DefaultXmlUpdateInstaller::install(const InstallUpdate& update, const std::wstring& /*archivePath*/,
                                        const std::wstring& /*targetRoot*/, const std::wstring& primaryRoot,
                                        const std::wstring& /*otherRoot*/, ProgressObserver* /*observer*/) {
    for (const InstallXmlEntry& entry : update.xmlEntries()) {
        if (!isConfinedRelativePath(entry.file())) {
            logLine(L"Xml update installer: refused device path " + entry.file());
            continue;
        }
        m_targetFile = joinDevicePath(primaryRoot, entry.file());
        m_creationFlag = entry.creationFlag();
        m_base = entry.base();
        m_condition = entry.condition();
        m_alters = entry.alters();
        // Needs m_targetFile set, and must run before ensureWorkingCopy, which would otherwise
        // take the previous file's copy for this one.
        commitOnNewTarget();

        switch (m_creationFlag) {
        case 1:
            if (ensureWorkingCopy(true))
                applyCreate(m_workingCopy);
            break;
        // Flag 2 edits nothing, but the call above has still put the previous file's copy in place
        // if the target changed.
        case 2:
            break;
        case 3:
            if (ensureWorkingCopy(true))
                applyAlterOrAdd(m_workingCopy);
            break;
        // Flag 5 and the default case pass false: without a device file they start no new
        // document, and the entry has no effect unless an earlier one left a working copy.
        case 5:
            if (ensureWorkingCopy(false))
                applySetText(m_workingCopy);
            break;
        case 6:
            if (ensureWorkingCopy(true))
                applyRemove(m_workingCopy);
            break;
        default:
            if (ensureWorkingCopy(false))
                applyAlter(m_workingCopy);
            break;
        }
    }
    return true;
}

bool DefaultXmlUpdateInstaller::ensureWorkingCopy(bool mayCreate) {
    if (!isRegularFile(m_workingCopy))
        m_workingCopy = makeWorkingCopy(mayCreate);
    return isRegularFile(m_workingCopy);
}

std::wstring DefaultXmlUpdateInstaller::makeWorkingCopy(bool mayCreate) {
    if (File_platformIndependent(m_targetFile).exists()) {
        const std::wstring copy = uniqueTempFilePath();
        if (copyFileBuffered(m_targetFile, copy) == 0) {
            m_tempFiles.push_back(copy);
            return copy;
        }
        // Starting from an empty document here would replace the device file's content with it.
        logLine(L"Xml update installer: could not copy " + m_targetFile + L" to " + copy + L"!");
        return std::wstring();
    }
    if (!mayCreate)
        return std::wstring();
    // A new document needs a root, taken from the first step of the base: Settings/Item gives
    // Settings. A base that starts with a slash gives an empty name and therefore no copy.
    const std::wstring rootName = m_base.substr(0, m_base.find(L'/'));
    if (rootName.empty())
        return std::wstring();
    const std::wstring copy = uniqueTempFilePath();
    XMLDocument document;
    document.InsertEndChild(document.NewElement(toUtf8(rootName).c_str()));
    if (!saveXmlFile(document, copy))
        return std::wstring();
    // Also a working copy of this installer: removed at the end like the copied ones.
    m_tempFiles.push_back(copy);
    return copy;
}

bool DefaultXmlUpdateInstaller::commitWorkingCopy(const std::wstring& copy, const std::wstring& device) {
    // beginDeviceChange comes last, so it is called only when there is a copy to write and a place
    // for it. If it answers false, the device file is not touched.
    if (device.empty() || !isRegularFile(copy) || !beginDeviceChange())
        return false;
    // The copy is staged beside the device file and renamed over it once complete: the device file is
    // either the old one or the whole new one, never removed first.
    if (copyFileBuffered(copy, device) != 0) {
        logLine(L"Xml update installer: rename from " + copy + L" to " + device + L" fail!");
        return false;
    }
    // Read back: a device that took the rename may still not hold the bytes.
    if (!sameFileContent(copy, device)) {
        logLine(L"Xml update installer: " + device + L" does not hold what was written!");
        return false;
    }
    return true;
}

bool DefaultXmlUpdateInstaller::applySetText(const std::wstring& path) {
    XMLDocument document;
    if (!loadXmlFile(document, path))
        return false;
    // A base for another root would make the path create a second root element.
    const std::vector<std::wstring> parts = splitAtSlash(m_base);
    if (anyEmpty(parts) || !rootNamed(document, parts.front()))
        return false;
    // The whole condition is the new text here; unlike in the other editors it is not split, so it
    // may contain a slash.
    if (!setXmlText(&document, toUtf8(m_base), toUtf8(m_condition)))
        return false;
    return saveXmlFile(document, path);
}

bool DefaultXmlUpdateInstaller::applyAlter(const std::wstring& path) {
    XMLDocument document;
    if (!loadXmlFile(document, path))
        return false;
    bool ok = true;
    int index = 0;
    // An index inside the base would collide with the one added here; such a base selects nothing.
    if (m_base.find(L'[') == std::wstring::npos && findMatch(document, m_base, m_condition, index)) {
        for (const std::wstring& alter : m_alters) {
            // findMatch counts from 0 and this path takes index + 1: with base Root/Item, match 1
            // and alter Value/5, the text 5 goes to /Root/Item[2]/Value.
            const std::wstring target = L"/" + m_base + L"[" + formatInt(index + 1) + L"]/" + pathPart(alter);
            if (!setXmlText(&document, toUtf8(target), toUtf8(textPart(alter))))
                ok = false;
        }
    }
    return saveXmlFile(document, path) && ok;
}

bool DefaultXmlUpdateInstaller::applyAlterOrAdd(const std::wstring& path) {
    XMLDocument document;
    if (!loadXmlFile(document, path))
        return false;
    // The add branch below uses the steps of the base as element names, so a bracket must not get
    // that far.
    if (m_base.find(L'[') != std::wstring::npos)
        return false;
    int index = 0;
    if (findMatch(document, m_base, m_condition, index)) {
        bool ok = true;
        for (const std::wstring& alter : m_alters) {
            const std::wstring target = L"/" + m_base + L"[" + formatInt(index + 1) + L"]/" + pathPart(alter);
            if (!setXmlText(&document, toUtf8(target), toUtf8(textPart(alter))))
                ok = false;
        }
        return saveXmlFile(document, path) && ok;
    }

    // Nothing matched, so the element is added. The edits stay in memory until the final save, and
    // an early return leaves the working copy as it was.
    const std::vector<std::wstring> parts = splitAtSlash(m_base);
    if (anyEmpty(parts) || !rootNamed(document, parts.front()))
        return false;
    XMLElement* element = document.RootElement();
    if (parts.size() >= 2) {
        // Steps between the root and the last are reused, but the last is always new: for
        // Root/List/Item an existing List gets a further Item. A base of one step works on the
        // root itself.
        for (std::size_t k = 1; k + 1 < parts.size(); ++k)
            element = childOrNew(document, element, parts[k]);
        element = appendNew(document, element, parts.back());
    }
    const std::wstring name = fromUtf8Chars(element->Name());
    // The condition is written into the element as well, so that it carries the text findMatch
    // looks for. The path starts with the element's own name: Item/Name for condition Name/Foo.
    if (!setXmlText(element, toUtf8(name + L"/" + pathPart(m_condition)), toUtf8(textPart(m_condition))))
        return false;
    bool ok = true;
    for (const std::wstring& alter : m_alters) {
        if (!setXmlText(element, toUtf8(name + L"/" + pathPart(alter)), toUtf8(textPart(alter))))
            ok = false;
    }
    return saveXmlFile(document, path) && ok;
}

bool DefaultXmlUpdateInstaller::applyCreate(const std::wstring& path) {
    XMLDocument document;
    if (!loadXmlFile(document, path))
        return false;
    const std::vector<std::wstring> parts = splitAtSlash(m_base);
    if (anyEmpty(parts) || !rootNamed(document, parts.front()))
        return false;
    // Every part of the condition becomes an element; an empty one would be an element without a name.
    const std::vector<std::wstring> chain = splitAtSlash(m_condition);
    if (m_condition.empty() || anyEmpty(chain)) {
        logLine(L"Xml update installer: no element to create for " + m_targetFile);
        return false;
    }
    XMLElement* element = document.RootElement();
    // Unlike in applyAlterOrAdd, the last step of the base is reused too, and only the condition's
    // steps are always new. Base Root/List with condition Item/Sub puts a new Item holding a new
    // Sub into List.
    for (std::size_t k = 1; k < parts.size(); ++k)
        element = childOrNew(document, element, parts[k]);
    for (const std::wstring& part : chain)
        element = appendNew(document, element, part);
    XMLElement* created = element;
    for (const std::wstring& alter : m_alters) {
        const std::vector<std::wstring> alterParts = splitAtSlash(alter);
        // Each alter starts again at the created element, so A/x and A/y give two A elements, one
        // with each text. An alter without a slash becomes text of the created element itself.
        XMLElement* inner = created;
        for (std::size_t k = 0; k + 1 < alterParts.size(); ++k) {
            if (alterParts[k].empty())
                continue;
            inner = appendNew(document, inner, alterParts[k]);
        }
        const std::wstring text = alterParts.empty() ? std::wstring() : alterParts.back();
        inner->InsertEndChild(document.NewText(toUtf8(text).c_str()));
    }
    return saveXmlFile(document, path);
}

bool DefaultXmlUpdateInstaller::applyRemove(const std::wstring& path) {
    XMLDocument document;
    if (!loadXmlFile(document, path))
        return false;
    XMLElement* root = document.RootElement();
    if (!root)
        return false;
    const std::vector<std::wstring> parts = splitAtSlash(m_base);
    const std::wstring conditionPath = pathPart(m_condition);
    const std::string wanted = toUtf8(textPart(m_condition));
    // A base of one step stands for the root, which is not deleted itself: base Root with
    // condition Name/Foo deletes the root's first Name child once the query has found Foo.
    if (parts.size() < 2) {
        // An empty wanted text removes nothing, because queryText cannot tell an absent element
        // from an empty one.
        if (wanted.empty() || queryText(&document, L"/" + m_base + L"/" + conditionPath) != wanted)
            return true;
        if (XMLElement* child = root->FirstChildElement(toUtf8(conditionPath).c_str()))
            root->DeleteChild(child);
        return saveXmlFile(document, path);
    }
    XMLElement* element = root;
    for (std::size_t k = 1; k + 1 < parts.size(); ++k) {
        if (XMLElement* child = element->FirstChildElement(toUtf8(parts[k]).c_str()))
            element = child;
    }
    const std::string last = toUtf8(parts.back());
    for (XMLElement* child = element->FirstChildElement(last.c_str()); child;
         child = child->NextSiblingElement(last.c_str())) {
        if (queryText(child, L"/" + parts.back() + L"/" + conditionPath) == wanted) {
            // DeleteChild frees the child, so the loop must not step on from it. Returning here
            // also means that only the first match is removed.
            element->DeleteChild(child);
            return saveXmlFile(document, path);
        }
    }
    // No match means there is nothing to remove, which counts as success and needs no save.
    return true;
}

} // namespace ZorivanLorix
